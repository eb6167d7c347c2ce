#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QMap>

#include <functional>
#include <optional>

class TDCOMConnection;

// The message for a call whose answer was lost with its connection (the server ended, the
// SSH connection was cut): words, and that the server may have run the statement.
QString answerLostMessage(const QString &words);

// Carries command text to a provider of the application server and executes it there.
class TClientDataSet
{
public:
    explicit TClientDataSet(QString name);

    const QString &Name() const { return m_name; }

    void Close();
    // Runs CommandText on the server's provider; throws odbc::Error with the
    // server's or the bus's message when that fails, and without calling when
    // CommandText holds a NUL, which the bus cannot carry. Sets Warnings.
    void Execute();
    // Execute in two steps: the checks throw here; what is returned makes the call on any
    // thread with the values of now, so that the next click's may not change it, and
    // returns the warnings.
    std::function<QStringList()> preparedExecution() const;

    // Runs statement, a query, on the provider's own database connection and returns its
    // rows, a NULL as a null QString; nothing when the server has no such call (it came later
    // than Execute). Throws odbc::Error with the server's or the bus's message.
    std::optional<QList<QStringList>> Query(const QString &statement) const;
    // What the server and its provider's connection are, by name; nothing when the server
    // does not tell. Throws odbc::Error as Query does.
    std::optional<QMap<QString, QString>> Describe() const;

    QString ProviderName;
    TDCOMConnection *RemoteServer = nullptr;
    QString CommandText;
    QVariantList Params;
    // What the server's database said beside success about the last execution, in its
    // words; empty for a plain success, and for a server that sends none.
    QStringList Warnings;

private:
    QString m_name;
};
