#pragma once

#include <QString>

// The database used when none is configured: an SQLite file in the user's data
// directory, reached through sqliteodbc.
namespace embeddeddatabase {

// $XDG_DATA_HOME/testtool/testtool.sqlite
QString path();
// The ODBC connection string for path(). Throws odbc::Error where the path holds ";":
// the SQLite driver reads Database= up to the first ";", braces or not, and would open
// another file.
QString connectionString();
// Creates the directory, the file and both tables where they are missing; throws odbc::Error.
void create();

} // namespace embeddeddatabase
