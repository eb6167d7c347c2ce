#pragma once

#include <QString>

// The database used when none is configured: an SQLite file in the user's data
// directory, reached through sqliteodbc.
namespace embeddeddatabase {

// $XDG_DATA_HOME/testtool/testtool.sqlite
QString path();
// The ODBC connection string for path().
QString connectionString();

} // namespace embeddeddatabase
