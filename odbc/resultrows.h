#pragma once

#include "odbcerror.h"
#include "statementtext.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <sql.h>

namespace odbc {

// A statement handle of one connection, freed however its scope is left. Throws odbc::Error
// with the driver's message when none can be allocated.
class Statement
{
public:
    Statement(SQLHDBC dbc, TextPath path);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    SQLHSTMT handle() const { return m_handle; }
    TextPath path() const { return m_path; }
    // The error of the last call on the handle, in the driver's words.
    Error failure() const;

private:
    SQLHSTMT m_handle = nullptr;
    TextPath m_path;
};

// The rows of the result of the statement last executed on statement, each column as text
// as the driver takes it on the statement's path, whole whatever its length; a NULL is a
// null QString. Throws odbc::Error.
QList<QStringList> fetchRows(const Statement &statement);
// The same for a handle of the caller's own.
QList<QStringList> fetchRows(SQLHSTMT handle, TextPath path);

} // namespace odbc
