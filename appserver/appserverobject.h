#pragma once

#include <QDBusContext>
#include <QObject>
#include <QVariantList>

#include <optional>

class ServerDatabase;

// The object the bus calls: its provider "DataSetProvider1" runs client command text
// as one statement on the server's database.
class AppServerObject : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    explicit AppServerObject(ServerDatabase *database, QObject *parent = nullptr);

public Q_SLOTS:
    // Called through the generated adaptor; failures go back as error replies.
    QVariantList Execute(const QString &ProviderName, const QString &CommandText, const QVariantList &Params,
                         const QVariantList &OwnerData, QVariantList &OwnerDataOut);

Q_SIGNALS:
    // After every call, answered or refused.
    void called();

private:
    struct Failure
    {
        QString errorName;
        QString message;
    };
    std::optional<Failure> run(const QString &providerName, const QString &commandText);

    ServerDatabase *m_database;
};
