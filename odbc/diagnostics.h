#pragma once

#include "statementtext.h"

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

// Whether the SQLSTATE says that the database has dropped the connection: class 08
// (connection exception) or PostgreSQL's "terminating connection" states.
bool isConnectionLost(const QString &sqlState);

} // namespace odbc
