#include "resultrows.h"

#include "diagnostics.h"
#include "odbcerror.h"

#include <sqlext.h>
#include <sqlucode.h>

#include <iterator>

namespace odbc {

namespace {

// Whether a piece that SQLGetData returned is the value's last: the driver says how much
// was left before this call, or that it cannot tell (SQL_NO_TOTAL), and a piece that filled
// the buffer may have more behind it.
bool lastPiece(SQLRETURN result, SQLLEN length, SQLLEN bufferBytes, SQLLEN terminatorBytes)
{
    return result == SQL_SUCCESS || (length != SQL_NO_TOTAL && length <= bufferBytes - terminatorBytes);
}

// The length of a piece the driver ended with a terminator, within size units.
template <typename Unit>
qsizetype terminated(const Unit *piece, qsizetype size)
{
    qsizetype length = 0;
    while (length < size - 1 && piece[length] != 0)
        ++length;
    return length;
}

Error failureOf(SQLHSTMT handle, TextPath path)
{
    const Diagnostics diagnostics = readDiagnostics(SQL_HANDLE_STMT, handle, path);
    return Error(diagnostics.message, diagnostics.sqlState);
}

QString wideColumn(SQLHSTMT handle, SQLUSMALLINT number)
{
    // Empty, not null: a null QString stands for a NULL.
    QString text = QStringLiteral("");
    SQLWCHAR piece[1024];
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN r = SQLGetData(handle, number, SQL_C_WCHAR, piece, sizeof piece, &length);
        if (r == SQL_NO_DATA)
            return text;
        if (!SQL_SUCCEEDED(r))
            throw failureOf(handle, TextPath::Wide);
        if (length == SQL_NULL_DATA)
            return {};
        const bool last = lastPiece(r, length, sizeof piece, sizeof(SQLWCHAR));
        const qsizetype units = last && length != SQL_NO_TOTAL ? length / qsizetype(sizeof(SQLWCHAR))
                                                               : terminated(piece, std::size(piece));
        // Copied unit by unit: a piece may end inside a surrogate pair, which the next completes.
        text.append(reinterpret_cast<const QChar *>(piece), units);
        if (last)
            return text;
    }
}

QString narrowColumn(SQLHSTMT handle, SQLUSMALLINT number)
{
    QByteArray bytes;
    char piece[2048];
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN r = SQLGetData(handle, number, SQL_C_CHAR, piece, sizeof piece, &length);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            throw failureOf(handle, TextPath::Narrow);
        if (length == SQL_NULL_DATA)
            return {};
        const bool last = lastPiece(r, length, sizeof piece, 1);
        // A piece may end inside a character's bytes: the whole value is decoded at the end.
        bytes.append(piece, last && length != SQL_NO_TOTAL ? qsizetype(length) : terminated(piece, sizeof piece));
        if (last)
            break;
    }
    const QString text = fromNarrowText(bytes.constData(), bytes.size());
    // Empty, not null: a null QString stands for a NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

Statement::Statement(SQLHDBC dbc, TextPath path) : m_path(path)
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_handle))) {
        m_handle = nullptr;
        const Diagnostics diagnostics = readDiagnostics(SQL_HANDLE_DBC, dbc, path);
        throw Error(diagnostics.message, diagnostics.sqlState);
    }
}

Statement::~Statement()
{
    SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
}

Error Statement::failure() const
{
    return failureOf(m_handle, m_path);
}

QList<QStringList> fetchRows(SQLHSTMT handle, TextPath path)
{
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(handle, &columns)))
        throw failureOf(handle, path);
    QList<QStringList> rows;
    SQLRETURN r;
    while (SQL_SUCCEEDED(r = SQLFetch(handle))) {
        QStringList row;
        for (SQLUSMALLINT number = 1; number <= SQLUSMALLINT(columns); ++number)
            row << (path == TextPath::Wide ? wideColumn(handle, number) : narrowColumn(handle, number));
        rows << row;
    }
    if (r != SQL_NO_DATA)
        throw failureOf(handle, path);
    return rows;
}

QList<QStringList> fetchRows(const Statement &statement)
{
    return fetchRows(statement.handle(), statement.path());
}

} // namespace odbc
