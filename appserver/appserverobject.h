#pragma once

#include "replytypes.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <optional>

class CallQueue;
class CallerWatch;
class ServerDatabase;
namespace odbc {
class Error;
}

// The object the bus calls: its provider "DataSetProvider1" runs client command text
// as one statement on the server's database. Each call is answered from the call queue,
// so that other clients are served while one waits for its database. It may live on the
// bus's own thread, as nothing it does on a call waits.
class AppServerObject : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    // How much of the callers' text the server takes: one statement, in UTF-8 as sent, and
    // all the calls being run or waiting, as the server holds them.
    struct Limits
    {
        qint64 statementBytes;
        qint64 inFlightBytes;
    };

    // A settingsRefusal that is not empty is every call's answer: the server's settings
    // were refused, so it has no database to run anything on. Each caller is handed to
    // callers, and the calls of one that leaves the bus are dropped once it is told.
    AppServerObject(CallQueue *calls, CallerWatch *callers, Limits limits, QString settingsRefusal,
                    QObject *parent = nullptr);

public Q_SLOTS:
    // Called through the generated adaptor; the reply, or the error reply, is sent when
    // the statement has run.
    QVariantList Execute(const QString &ProviderName, const QString &CommandText, const QVariantList &Params,
                         const QVariantList &OwnerData, QVariantList &OwnerDataOut, QStringList &Warnings);
    // Runs a query on the provider's connection, as Execute runs a statement, and answers
    // with its rows.
    QueryRows Query(const QString &ProviderName, const QString &CommandText);
    // What this server and its provider's connection are.
    ServerDescription Describe(const QString &ProviderName);

private:
    // What a call does on its database once it may run: its reply, or an odbc::Error thrown.
    using Work = std::function<QDBusMessage(const QDBusMessage &call, ServerDatabase &database)>;
    // Queues work for the current call behind its caller's earlier calls, and answers it when
    // done; a call of commandText, which may be refused by its size at once, or none.
    void answerLater(const QString &providerName, const std::optional<QString> &commandText, Work work);
    // The reply to call: work done, or the error that says why not.
    QDBusMessage answer(const QDBusMessage &call, ServerDatabase &database, const QString &providerName,
                        const std::optional<QString> &commandText, const Work &work) const;

    // The error that refuses statement, which the server holds in bytes, at once; none when
    // it may run, its bytes then counted in flight.
    std::optional<QDBusMessage> refusalOfSize(const QDBusMessage &call, const QString &statement, qint64 bytes);

    // The error reply that says why call failed, told to the server's log as well.
    static QDBusMessage refusal(const QDBusMessage &call, const char *errorName, const odbc::Error &error);

    // On this object's thread, so behind every call of caller that arrived before it: they
    // are all queued by then, and dropped with the rest.
    void callerLeft(const QString &caller);

    CallQueue *m_calls;
    CallerWatch *m_callers;
    const Limits m_limits;
    const QString m_settingsRefusal;
    std::atomic<qint64> m_inFlightBytes = 0;
};
