#pragma once

#include "statementtext.h"

#include <QList>
#include <QString>

#include <sql.h>

namespace odbc {

// What the diagnostics of a handle say after a failed call.
struct Diagnostics
{
    QString sqlState; // of the first record; empty when there is none
    QString message;  // every record's text, in order, each told once
};

Diagnostics readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, TextPath path);

// One diagnostic record: its SQLSTATE and its text, less trailing white space.
struct DiagnosticRecord
{
    QString sqlState;
    QString text;
};

// Every diagnostic record of a handle, in order.
QList<DiagnosticRecord> readRecords(SQLSMALLINT handleType, SQLHANDLE handle, TextPath path);

// The database's own number for the first record's condition (MariaDB's 1064, say); 0 where
// there is none.
SQLINTEGER firstNativeError(SQLSMALLINT handleType, SQLHANDLE handle);

// Whether the SQLSTATE says that the database has dropped the connection: class 08
// (connection exception) or PostgreSQL's "terminating connection" states.
bool isConnectionLost(const QString &sqlState);

} // namespace odbc
