#pragma once

#include "statementtext.h"

#include <QList>
#include <QStringList>

#include <optional>

#include <sql.h>

namespace odbc {

// What the database said beside success, each thing in its own words: the diagnostic
// records of a call that returned SQL_SUCCESS_WITH_INFO, less what a driver says about
// its own settings, which is no word of the database's.
QStringList infoMessages(SQLSMALLINT handleType, SQLHANDLE handle, TextPath path);

// What a MariaDB or MySQL server keeps of the last statement on dbc (SHOW WARNINGS), each
// as its own clients print it: "Warning (Code 1265): Data truncated for column 'PNAME' at
// row 1". Throws odbc::Error when the server cannot be asked.
QStringList serverWarnings(SQLHDBC dbc, TextPath path);

// The rows of SHOW WARNINGS, each as serverWarnings() gives it.
QStringList warningLines(const QList<QStringList> &rows);

// statement and SHOW WARNINGS after it as one block that a MariaDB server runs in one
// exchange: first the warnings' rows, then the statement's count of rows. Only for a lone
// INSERT whose text outside its literals holds nothing that could end the block early or hide
// part of it (";", comments, quoted names) and no RETURNING, literals read as the session
// reads them (NO_BACKSLASH_ESCAPES); nullopt for any other statement.
std::optional<QString> withItsWarnings(const QString &statement);

} // namespace odbc
