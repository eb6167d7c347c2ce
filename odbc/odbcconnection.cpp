#include "odbcconnection.h"

#include "connectionstring.h"
#include "diagnostics.h"
#include "driverlibrary.h"
#include "odbcerror.h"
#include "odbcsecrets.h"

#include <QFile>

#include <mutex>

#include <sqlext.h>
#include <sqlucode.h>
#include <sys/stat.h>

namespace odbc {

// What one attempt gave. certainlyNotRun holds when the statement cannot have taken
// effect: it ran inside a transaction that was never committed, or never started.
struct Connection::Outcome
{
    bool succeeded = false;
    qint64 rowsAffected = 0;
    Error error{QString()};
    bool connectionLost = false;
    bool certainlyNotRun = false;
};

namespace {

const SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::setConnectionString(const QString &connectionString)
{
    m_connectionString = connectionString;
}

Error Connection::failure(SQLSMALLINT handleType, SQLHANDLE handle) const
{
    const Diagnostics diagnostics = readDiagnostics(handleType, handle, m_path);
    return Error(withoutSecrets(diagnostics.message, m_connectionString), diagnostics.sqlState);
}

void Connection::open()
{
    if (isOpen())
        return;
    // The driver manager's configuration lookups and the loader's error state are not safe
    // from several threads at once (the server's workers open theirs together): connections
    // open one at a time, which is rare enough to cost nothing.
    static std::mutex opening;
    const std::lock_guard lock(opening);
    const std::optional<bool> takesWide = driverTakesWideText(m_connectionString);
    m_path = !takesWide ? TextPath::AsciiOnly : *takesWide ? TextPath::Wide : TextPath::Narrow;
    if (const QString refusal = untransmittable(m_connectionString, m_path); !refusal.isEmpty())
        throw Error(withoutSecrets(refusal, m_connectionString));

    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
    SQLRETURN r;
    if (m_path == TextPath::Narrow) {
        QByteArray text = narrowText(m_connectionString);
        r = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR *>(text.data()), SQLSMALLINT(text.size()),
                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    } else {
        r = SQLDriverConnectW(m_dbc, nullptr, const_cast<SQLWCHAR *>(wide(m_connectionString)),
                              SQLSMALLINT(m_connectionString.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    if (!SQL_SUCCEEDED(r)) {
        const Error error = failure(SQL_HANDLE_DBC, m_dbc);
        close();
        throw error;
    }
    // The driver manager loaded the driver: one found only now tells its kind too.
    if (m_path == TextPath::AsciiOnly) {
        if (const std::optional<bool> loaded = driverTakesWideText(m_connectionString))
            m_path = *loaded ? TextPath::Wide : TextPath::Narrow;
    }
    SQLUSMALLINT transactions = SQL_TC_NONE;
    SQLGetInfo(m_dbc, SQL_TXN_CAPABLE, &transactions, sizeof transactions, nullptr);
    m_transactions = transactions != SQL_TC_NONE
        && SQL_SUCCEEDED(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    rememberDatabaseFile();
}

qint64 Connection::execute(const QString &statement)
{
    const bool kept = isOpen();
    open();
    if (const QString refusal = untransmittable(statement, m_path); !refusal.isEmpty())
        throw Error(refusal);
    Outcome outcome = runOnce(statement);
    if (outcome.connectionLost) {
        close();
        if (kept && outcome.certainlyNotRun) {
            open();
            outcome = runOnce(statement);
            if (outcome.connectionLost)
                close();
        }
    }
    if (!outcome.succeeded)
        throw outcome.error;
    return outcome.rowsAffected;
}

Connection::Outcome Connection::runOnce(const QString &statement)
{
    Outcome outcome;
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) {
        outcome.error = failure(SQL_HANDLE_DBC, m_dbc);
        outcome.connectionLost = isConnectionLost(outcome.error.sqlState());
        outcome.certainlyNotRun = true;
        return outcome;
    }
    SQLRETURN r;
    if (m_path == TextPath::Narrow) {
        QByteArray text = narrowText(statement);
        r = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(text.data()), SQLINTEGER(text.size()));
    } else {
        r = SQLExecDirectW(stmt, const_cast<SQLWCHAR *>(wide(statement)), SQLINTEGER(statement.size()));
    }
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        outcome.error = failure(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        outcome.connectionLost = isConnectionLost(outcome.error.sqlState()) || databaseFileReplaced();
        outcome.certainlyNotRun = m_transactions;
        if (m_transactions)
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        return outcome;
    }
    SQLLEN rows = 0;
    SQLRowCount(stmt, &rows);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    outcome.rowsAffected = rows;
    if (m_transactions && !SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT))) {
        outcome.error = failure(SQL_HANDLE_DBC, m_dbc);
        outcome.connectionLost = isConnectionLost(outcome.error.sqlState());
        SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        return outcome;
    }
    outcome.succeeded = true;
    return outcome;
}

void Connection::rememberDatabaseFile()
{
    m_databaseFile.reset();
    // A file database (SQLite) can be moved or unlinked under an open connection, which
    // then fails every write as read-only.
    const QString path = attributeValue(m_connectionString, QStringLiteral("Database"));
    struct stat status{};
    if (!path.isEmpty() && stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
        m_databaseFile = FileIdentity{path, status.st_dev, status.st_ino};
}

bool Connection::databaseFileReplaced() const
{
    if (!m_databaseFile)
        return false;
    struct stat status{};
    if (stat(QFile::encodeName(m_databaseFile->path).constData(), &status) != 0)
        return true;
    return status.st_dev != m_databaseFile->device || status.st_ino != m_databaseFile->inode;
}

void Connection::close()
{
    if (m_dbc) {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
    }
    if (m_env) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = nullptr;
    }
    m_databaseFile.reset();
}

} // namespace odbc
