#pragma once

#include "checkanswer.h"

#include <QString>

class TADOQuery;
class TDCOMConnection;

// What the direct channel reaches, for the first line: "on testdb at 127.0.0.1:5432",
// "on /var/lib/x.sqlite", "on DSN orders"; empty for a connection string that names none.
QString directPathTarget(const QString &connectionString);
// "through org.testtool.AppServer.Class.…".
QString appServerTarget();

// The bus the server channel uses: BusAddress, else the session bus's; empty for none.
QString appServerBusAddress(const TDCOMConnection &connection);

// What -v tells of each channel's path (with -vv, where its settings came from).
QList<PathFact> directPath(TADOQuery &query, int verbosity);
// The server's part is what it tells of itself (its process, version and connection), or
// "not told" for a server without that call.
QList<PathFact> appServerPath(TDCOMConnection &connection, int verbosity);
