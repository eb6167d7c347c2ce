#pragma once

#include "explainer.h"
#include "odbcconnection.h"
#include "pathdescription.h"
#include "settingsrefusal.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// Runs its SQL lines directly on a database through ODBC.
class TADOQuery
{
public:
    TADOQuery();
    ~TADOQuery();
    TADOQuery(const TADOQuery &) = delete;
    TADOQuery &operator=(const TADOQuery &) = delete;

    // The query is never open as a data set, so this has nothing to close; the
    // connection stays.
    void Close();
    // Replaces SQL with the lines of text, split at CR LF; a break at the very end starts
    // no further line. A lone CR or LF stays inside its line: it may belong to a value
    // typed into a literal, which must reach the database as it was typed.
    void setSQLText(const QString &text);
    // Every line of SQL followed by CR LF.
    QString CommandText() const;
    // Executes CommandText once, on the connection kept from an earlier execution or
    // on one opened from ConnectionString. Throws odbc::Error with the driver's or
    // the database's message when that fails, and without trying anything when the
    // command text holds a NUL, at which ODBC drivers cut it. Returns the affected rows
    // and sets Warnings.
    int ExecSQL();
    // ExecSQL in two steps: the checks that need nothing but the query throw here; what is
    // returned runs the statement on any thread, holding all it needs, so that the query
    // may change or go while it runs.
    // Its result: the rows affected, and what the database said beside success.
    struct ExecutionResult
    {
        int rows;
        QStringList warnings;
    };
    using Execution = std::function<ExecutionResult()>;
    Execution preparedExecution();
    // From any thread, while a prepared execution runs: stops it (odbc::Connection::cancel).
    // May block while the driver sends the cancel request.
    std::function<void()> canceller() const;
    // Sets, for the statements of the present connection, what is told what a statement waits
    // for once it waits for more than its answer (odbc::Connection::setWaitNotice).
    std::function<void(std::function<void(const QString &)>)> waitNoticeSetter() const;
    // Leaves the connection to an execution that was stopped waiting for: it is closed when
    // that ends, and the next execution opens one of its own.
    void dropConnection();
    // Opens the connection now, as an execution would; throws odbc::Error as ExecSQL does.
    void Open();
    // Runs a query on the connection (opened first if need be) and returns its rows, each
    // column as the database holds it; throws odbc::Error as ExecSQL does.
    QList<QStringList> Query(const QString &statement);
    // What the connection's path is (odbc::describePath), opened first if need be; throws
    // odbc::Error as ExecSQL does.
    odbc::PathDescription Describe();
    // The database product of the connection kept, as its driver names it (SQL_DBMS_NAME);
    // empty when none is.
    QString DatabaseProduct() const { return m_connection->info(SQL_DBMS_NAME); }
    // Whether a connection is kept from an earlier execution.
    bool connectionOpen() const { return m_connection->isOpen(); }

    QString ConnectionString;
    // Why there is no ConnectionString, when the set-up that should have made one said so:
    // every execution then fails with it after the missing connection string's message.
    QString SetupRefusal;
    // The file and key that set ConnectionString, named where a failure is explained;
    // empty where it was set otherwise.
    QString ConnectionStringOrigin;
    // Bounds opening the connection; zero for no bound.
    std::chrono::seconds LoginTimeout{15};
    QStringList SQL;
    // What the database said beside success about the last execution, in its words,
    // passwords masked; empty for a plain success.
    QStringList Warnings;
    // Set when the deployment's settings for this query were refused: every execution
    // then fails with the reason.
    SettingsRefusal settingsRefusal;

private:
    // The checks before any use of the connection, and its settings if it is not open.
    void prepareConnection();
    // Where a failure of the connection is explained from.
    explain::ConnectionPlace connectionPlace() const;

    std::shared_ptr<odbc::Connection> m_connection;
};
