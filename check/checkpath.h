#pragma once

#include "checkanswer.h"

#include <QString>

class TADOQuery;
class ServerChannel;

// What the direct channel reaches, for the first line: "on testdb at 127.0.0.1:5432",
// "on /var/lib/x.sqlite", "on DSN orders"; empty for a connection string that names none.
QString directPathTarget(const QString &connectionString);
// "through org.testtool.AppServer.Class.…".
QString appServerTarget(const ServerChannel &server);

// What -v tells of each channel's path (with -vv, where its settings came from).
QList<PathFact> directPath(TADOQuery &query, int verbosity);
// The server's part is what it tells of itself (its process, version and connection), or
// "not told" for a server without that call.
QList<PathFact> appServerPath(ServerChannel &server, int verbosity);
