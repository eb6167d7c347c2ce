#pragma once

#include "odbcconnection.h"

#include <QString>
#include <QStringList>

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
    // on one opened from ConnectionString. Throws OperationError with the driver's or
    // the database's message when that fails, and without trying anything when the
    // command text holds a NUL, at which ODBC drivers cut it. Returns the affected rows.
    int ExecSQL();
    // Whether a connection is kept from an earlier execution.
    bool connectionOpen() const { return m_connection.isOpen(); }
    // Makes every execution fail with message before anything is tried: the
    // deployment's settings for this query were refused.
    void setSettingsError(const QString &message);

    QString ConnectionString;
    QStringList SQL;

private:
    QString m_settingsError;
    odbc::Connection m_connection;
};

// Gives query the deployment's connection string, or the reason it was refused, which
// then reaches the user on the query's first execution.
void applyDirectSettings(TADOQuery &query);
