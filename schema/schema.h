#pragma once

#include <QSqlError>

class QSqlDatabase;

namespace schema {

enum class Dialect { Sqlite, PostgreSql };

// The dialect of an open connection, judged by what its driver reports.
Dialect dialectOf(const QSqlDatabase &db);

// Creates TEST_P and REQUIRE where they do not exist yet; an invalid error on success.
QSqlError create(QSqlDatabase &db, Dialect dialect);

} // namespace schema
