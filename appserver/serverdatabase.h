#pragma once

#include "odbcconnection.h"
#include "pathdescription.h"

#include <QString>
#include <QStringList>

#include <chrono>

// One of the server's database connections, opened on the first statement and kept. An empty
// connection string means the embedded SQLite database, created with both test tables on
// first use.
class ServerDatabase
{
public:
    ServerDatabase(QString connectionString, std::chrono::seconds loginTimeout);

    // Runs statement as one statement and returns what the database said beside success;
    // throws odbc::Error with the driver's or the database's message (never with a
    // password in either).
    QStringList execute(const QString &statement);
    // Runs query and returns its rows (see odbc::Connection::query); throws as execute does.
    QList<QStringList> query(const QString &query);
    // The connection's path, opened first where it is not open (see odbc::describePath).
    odbc::PathDescription describe();
    // From another thread: stops the statement or opening under way (see odbc::Connection).
    void cancel() { m_connection.cancel(); }
    // The file whose ConnectionString every connection uses, named where a failure is
    // explained; set once, before the first statement.
    static void setSettingsPath(const QString &path);

private:
    // Points the connection at its database, making the embedded one first where it is that.
    void chooseDatabase();
    // The connection, pointed at its database if it is not open.
    odbc::Connection &connection();

    QString m_connectionString;
    odbc::Connection m_connection;
};
