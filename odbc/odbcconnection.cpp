#include "odbcconnection.h"

#include "connectattempt.h"
#include "connectionstring.h"
#include "diagnostics.h"
#include "driverlibrary.h"
#include "drivertext.h"
#include "lostanswer.h"
#include "odbcsecrets.h"
#include "resultrows.h"
#include "sessionstop.h"
#include "warnings.h"

#include <QCoreApplication>
#include <QFile>

#include <mutex>
#include <thread>

#include <sqlext.h>
#include <sqlucode.h>
#include <sys/stat.h>

namespace odbc {

// What one attempt gave. connectionLost: the connection is gone (or its database file is),
// so it must be opened afresh. answerLost: it went after the statement had reached the
// database, so whether the statement took effect is not known; any other failure of an
// autocommitted statement left nothing of it behind.
struct Connection::Outcome
{
    bool succeeded = false;
    qint64 rowsAffected = 0;
    Error error{QString()};
    bool connectionLost = false;
    bool answerLost = false;
    // The database's number for the failure (firstNativeError).
    SQLINTEGER nativeError = 0;
    QStringList warnings;
};

namespace {

TextPath textPathOf(std::optional<bool> takesWide)
{
    return !takesWide ? TextPath::AsciiOnly : *takesWide ? TextPath::Wide : TextPath::Narrow;
}

// How long past the login timeout the layer waits for a driver that does not keep it, so
// that one that does reports first, in its own words.
constexpr std::chrono::seconds ownDeadlineMargin{2};

// One environment for the process. Allocating one reads the driver manager's own settings
// into shared state without a lock, which several threads opening at once would race on;
// the connections of one environment do not wait for each other.
SQLHENV environment()
{
    static const SQLHENV shared = [] {
        SQLHENV env = nullptr;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            return SQLHENV(nullptr);
        if (!SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
            SQLFreeHandle(SQL_HANDLE_ENV, env);
            return SQLHENV(nullptr);
        }
        return env;
    }();
    return shared;
}

// Which driver a connection string names and what its library exports: our own reading of
// odbcinst's files and of the loader, made one at a time; none of it waits on a network.
std::optional<bool> driverTakesWideTextAlone(const QString &connectionString)
{
    static std::mutex lookups;
    const std::lock_guard lock(lookups);
    return driverTakesWideText(connectionString);
}

// MariaDB's refusals of a text it could not parse (1064, 1149) or that a block of statements
// cannot hold (1314): nothing of it ran.
bool refusedUnparsed(SQLINTEGER nativeError)
{
    return nativeError == 1064 || nativeError == 1149 || nativeError == 1314;
}

// The new connection could not say what became of a statement whose answer was lost.
Error unaskable(const Error &error, const QString &saidThen, const QString &connectionString)
{
    // The database's refusal first and whole: it is what the user must act on.
    return Error(QCoreApplication::translate("OdbcConnection",
                                             "%1. The connection before it was lost with the statement on its way, "
                                             "so the statement may have run: look in the database before sending it "
                                             "again. The driver said then: %2")
                     .arg(withoutSecrets(error.message(), connectionString), saidThen),
                 error.sqlState());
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
    return Error(withoutSecrets(diagnostics.message, m_connectionString), diagnostics.sqlState,
                 firstNativeError(handleType, handle));
}

void Connection::check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle) const
{
    if (!SQL_SUCCEEDED(result))
        throw failure(handleType, handle);
}

void Connection::open()
{
    if (isOpen())
        return;
    m_path = textPathOf(driverTakesWideTextAlone(m_connectionString));
    try {
        checkTransmittable(m_connectionString, m_path);
    } catch (const Error &refusal) {
        throw Error(withoutSecrets(refusal.message(), m_connectionString));
    }
    try {
        connectHandles();
    } catch (const Error &) {
        close();
        throw;
    }
    // The driver manager loaded the driver: one found only now tells its kind too.
    if (m_path == TextPath::AsciiOnly)
        m_path = textPathOf(driverTakesWideTextAlone(m_connectionString));
    try {
        turnAutocommitOn();
    } catch (const Error &) {
        close();
        throw;
    }
    rememberDatabaseFile();
    setUpSession();
}

QString Connection::info(SQLUSMALLINT infoType) const
{
    if (!m_dbc)
        return {};
    if (m_path == TextPath::Wide) {
        SQLWCHAR name[128] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc, infoType, name, sizeof name, &length)))
            return {};
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(name),
                                  qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), std::size(name) - 1));
    }
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(m_dbc, infoType, name, sizeof name, &length)))
        return {};
    return fromNarrowText(reinterpret_cast<const char *>(name), qMin<qsizetype>(length, sizeof name - 1));
}

QString Connection::dbmsName() const
{
    return info(SQL_DBMS_NAME);
}

// Before any statement of the user's; a failure here leaves no connection open.
void Connection::setUpSession()
{
    m_rules = sessionRules(dbmsName(), m_path);
    m_askForWarnings = false;
    m_askWithinStatement = false;
    for (const QString &statement : std::as_const(m_rules.setUp)) {
        const Outcome outcome = runOnce(statement);
        if (!outcome.succeeded) {
            close();
            throw outcome.error;
        }
    }
    std::optional<qint64> id;
    if (!m_rules.sessionId.isEmpty()) {
        try {
            bool isNumber = false;
            const qint64 number = query(m_rules.sessionId).value(0).value(0).toLongLong(&isNumber);
            if (isNumber)
                id = number;
        } catch (const Error &) {
            close();
            throw;
        }
    }
    {
        const std::lock_guard lock(m_cancelMutex);
        m_sessionId = id;
    }
    m_askForWarnings = m_rules.askForWarnings;
    m_askWithinStatement = m_rules.askWithinStatement;
}

void Connection::connectHandles()
{
    SQLHENV env = environment();
    if (!env)
        throw Error(QCoreApplication::translate(
            "OdbcConnection", "The ODBC driver manager cannot allocate an environment (out of memory?)"));
    SQLHDBC dbc = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
        throw failure(SQL_HANDLE_ENV, env);
    if (m_loginTimeout.count() > 0) {
        const auto seconds = static_cast<SQLULEN>(m_loginTimeout.count());
        if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(seconds), 0))) {
            const Error error = failure(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            throw error;
        }
    }
    awaitConnected(dbc);
    m_dbc = dbc;
}

void Connection::awaitConnected(SQLHDBC dbc)
{
    const std::shared_ptr<ConnectAttempt> attempt = ConnectAttempt::start(dbc, m_path, m_connectionString);
    {
        const std::lock_guard lock(m_cancelMutex);
        m_opening = attempt;
        if (m_cancelRequested)
            attempt->abandon();
    }
    const auto timeout = m_loginTimeout.count() > 0 ? m_loginTimeout + ownDeadlineMargin : std::chrono::seconds(0);
    const ConnectAttempt::Ending ending = attempt->wait(timeout);
    {
        const std::lock_guard lock(m_cancelMutex);
        m_opening.reset();
    }
    switch (ending) {
    case ConnectAttempt::Ending::Returned:
        break;
    case ConnectAttempt::Ending::Abandoned: {
        Error stopped(QCoreApplication::translate(
            "OdbcConnection", "Stopped waiting for the connection to the database to open; the attempt was given up"));
        stopped.setStopped();
        throw stopped;
    }
    case ConnectAttempt::Ending::DeadlinePassed:
        throw Error(
            QCoreApplication::translate("OdbcConnection",
                                        "The database did not answer within the login timeout of %1 s; the attempt to "
                                        "connect was given up (the ODBC driver does not keep that timeout itself)")
                .arg(m_loginTimeout.count()));
    }
    if (!SQL_SUCCEEDED(attempt->result())) {
        const Error error = failure(SQL_HANDLE_DBC, dbc);
        // Not connected: there is nothing to disconnect.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        throw error;
    }
}

bool Connection::cancelRequested()
{
    const std::lock_guard lock(m_cancelMutex);
    return m_cancelRequested;
}

void Connection::cancel()
{
    std::optional<qint64> otherwise;
    QString stopSession;
    std::unique_lock<std::mutex> stopping;
    {
        const std::lock_guard lock(m_cancelMutex);
        m_cancelRequested = true;
        if (m_opening)
            m_opening->abandon();
        if (!m_running)
            return;
        // Either way the database answers the statement's own call with its message.
        if (m_rules.driverCancels && SQL_SUCCEEDED(SQLCancel(m_running)))
            return;
        if (m_rules.stopSession.isEmpty())
            return;
        otherwise = m_sessionId;
        // Taken here: a connection opened afresh meanwhile sets the rules anew.
        stopSession = m_rules.stopSession;
        stopping = std::unique_lock(m_stopInFlight);
    }
    // Outside the lock, which the statement's end takes: the stop waits for a connection.
    if (otherwise)
        stopFromAnotherSession(m_connectionString, m_loginTimeout, stopSession, *otherwise);
}

// ODBC opens a connection in autocommit, though a data source may say otherwise. Asking is
// answered by the driver itself; switching costs what the driver sends for it.
void Connection::turnAutocommitOn()
{
    SQLULEN mode = SQL_AUTOCOMMIT_OFF;
    if (SQL_SUCCEEDED(SQLGetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, &mode, sizeof mode, nullptr))
        && mode == SQL_AUTOCOMMIT_ON)
        return;
    check(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          SQL_HANDLE_DBC, m_dbc);
}

qint64 Connection::execute(const QString &statement, const std::optional<EffectCheck> &check)
{
    // A stop sent from another session hits whatever the session runs when it arrives: the
    // next statement waits until it has.
    { const std::lock_guard stopped(m_stopInFlight); }
    m_warnings.clear();
    {
        const std::lock_guard lock(m_cancelMutex);
        m_cancelRequested = false;
    }
    const bool kept = isOpen();
    open();
    checkTransmittable(statement, m_path);
    Outcome outcome = runOnce(statement);
    if (outcome.connectionLost) {
        close();
        if (outcome.answerLost) {
            outcome = afterLostAnswer(statement, outcome, cancelRequested() ? std::nullopt : check);
        } else if (kept && !cancelRequested()) {
            open();
            outcome = runOnce(statement);
            if (outcome.connectionLost)
                close();
            if (outcome.answerLost)
                outcome = afterLostAnswer(statement, outcome, std::nullopt);
        }
    }
    if (!outcome.succeeded) {
        // A database file is opened afresh after any failure: what failed may be the file's
        // mode or its room, which a kept connection goes on seeing as they were at its opening.
        if (m_databaseFile && isOpen())
            close();
        throw outcome.error;
    }
    for (const QString &warning : std::as_const(outcome.warnings))
        m_warnings << withoutSecrets(warning, m_connectionString);
    return outcome.rowsAffected;
}

// The statement reached the database and the connection went before its answer came: the
// database may still be running it in the session that sent it. Only once that session has
// ended can a new connection tell whether it took effect, and only where check says how to look.
Connection::Outcome Connection::afterLostAnswer(const QString &statement, const Outcome &lost,
                                                const std::optional<EffectCheck> &check)
{
    Outcome unknown = lost;
    const QString said = lost.error.message();
    const QString sqlState = lost.error.sqlState();
    const std::optional<qint64> session = m_sessionId;
    const SessionRules rules = m_rules;
    if (!session || rules.sessionRunning.isEmpty()) {
        unknown.error
            = Error(QCoreApplication::translate("OdbcConnection",
                                                "The connection to the database was lost after the statement was sent, "
                                                "so it may have run: look in the database for what it would have "
                                                "changed before sending it again. The driver said: %1")
                        .arg(said),
                    sqlState);
        return unknown;
    }
    const std::chrono::milliseconds bound = m_loginTimeout.count() > 0 ? m_loginTimeout : unboundedLoginWait;
    if (m_waitNotice)
        m_waitNotice(QCoreApplication::translate("OdbcConnection", "the statement sent before the connection was lost"));
    SessionWait wait;
    try {
        wait = awaitSessionEnd(*this, rules, *session, bound, [this] { return cancelRequested(); },
                               [this, &rules, session] {
                                   if (!rules.stopSession.isEmpty())
                                       stopFromAnotherSession(m_connectionString, m_loginTimeout, rules.stopSession,
                                                              *session);
                               });
    } catch (const Error &error) {
        close();
        unknown.error = unaskable(error, said, m_connectionString);
        return unknown;
    }
    if (!wait.ended) {
        const qint64 seconds = (wait.waited.count() + 500) / 1000;
        unknown.error
            = check ? Error(QCoreApplication::translate(
                                "OdbcConnection",
                                "The connection to the database was lost after the statement was sent, and the "
                                "database still runs it in session %1 after %2 s: it may yet be stored, and it was not "
                                "sent again. It goes on until it ends or the database stops it; once the database no "
                                "longer shows session %1 running a statement, look whether %3. The driver said: %4")
                                .arg(*session)
                                .arg(seconds)
                                .arg(check->stored, said),
                            sqlState)
                    : Error(QCoreApplication::translate(
                                "OdbcConnection",
                                "The connection to the database was lost after the statement was sent, and the "
                                "database still runs it in session %1 after %2 s: it may yet take effect, and it was "
                                "not sent again. It goes on until it ends or the database stops it; once the database "
                                "no longer shows session %1 running a statement, look in the database for what it "
                                "would have changed. "
                                "The driver said: %3")
                                .arg(*session)
                                .arg(seconds)
                                .arg(said),
                            sqlState);
        return unknown;
    }
    return afterSessionEnded(statement, lost, check);
}

// The lost statement is over: stored or undone, whatever the new connection now sees is final.
Connection::Outcome Connection::afterSessionEnded(const QString &statement, const Outcome &lost,
                                                  const std::optional<EffectCheck> &check)
{
    Outcome unknown = lost;
    const QString said = lost.error.message();
    const QString sqlState = lost.error.sqlState();
    if (!check) {
        unknown.error = Error(
            QCoreApplication::translate("OdbcConnection",
                                        "The connection to the database was lost after the statement was sent, so it "
                                        "may have run; the session that ran it has ended, so the database now shows "
                                        "what it changed: look there before sending it again. The driver said: %1")
                .arg(said),
            sqlState);
        return unknown;
    }
    qint64 found = 0;
    try {
        found = query(check->query).value(0).value(0).toLongLong();
    } catch (const Error &error) {
        close();
        unknown.error = unaskable(error, said, m_connectionString);
        return unknown;
    }
    if (found > 0) {
        unknown.error
            = Error(QCoreApplication::translate("OdbcConnection",
                                                "The connection to the database was lost after the statement was sent. "
                                                "On a new connection %1, stored by this statement or before it, so the "
                                                "statement was not sent again. The driver said: %2")
                        .arg(check->stored, said),
                    sqlState);
        return unknown;
    }
    // Certainly not stored: once more, on the new connection.
    Outcome again = runOnce(statement);
    if (again.connectionLost)
        close();
    if (again.answerLost)
        return afterLostAnswer(statement, again, std::nullopt);
    return again;
}

Connection::Outcome Connection::runOnce(const QString &statement)
{
    if (m_askWithinStatement) {
        if (const std::optional<QString> block = withItsWarnings(statement)) {
            Outcome outcome = runText(*block, Warnings::InTheAnswer);
            // Refused before anything ran, in words that may quote the block: the database's
            // own words are those it says to the statement alone.
            if (outcome.succeeded || outcome.connectionLost || !refusedUnparsed(outcome.nativeError))
                return outcome;
        }
    }
    return runText(statement, m_askForWarnings ? Warnings::AskedAfter : Warnings::Said);
}

Connection::Outcome Connection::runText(const QString &text, Warnings warnings)
{
    Outcome outcome;
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) {
        outcome.error = failure(SQL_HANDLE_DBC, m_dbc);
        outcome.connectionLost = isConnectionLost(outcome.error.sqlState());
        return outcome;
    }
    {
        const std::lock_guard lock(m_cancelMutex);
        if (m_cancelRequested) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            outcome.error = Error(QCoreApplication::translate(
                "OdbcConnection", "Stopped before the statement was sent; nothing was run"));
            return outcome;
        }
        m_running = stmt;
    }
    const SQLRETURN executed = withDriverText(m_path, text, ExecDirect{stmt});
    bool cancelled = false;
    {
        const std::lock_guard lock(m_cancelMutex);
        m_running = nullptr;
        cancelled = m_cancelRequested;
    }
    if (!SQL_SUCCEEDED(executed) && executed != SQL_NO_DATA) {
        outcome.error = failure(SQL_HANDLE_STMT, stmt);
        outcome.nativeError = firstNativeError(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        // A database file replaced under the connection refuses the write: nothing ran.
        outcome.answerLost = isConnectionLost(outcome.error.sqlState());
        outcome.connectionLost = outcome.answerLost || databaseFileReplaced();
        return outcome;
    }
    // Before any other call on the handle, which would clear its records.
    if (executed == SQL_SUCCESS_WITH_INFO)
        outcome.warnings = infoMessages(SQL_HANDLE_STMT, stmt, m_path);
    // The statement is committed: whatever happens now, it stays a success.
    QStringList databaseWarnings;
    std::optional<Error> unread;
    if (warnings == Warnings::InTheAnswer) {
        try {
            databaseWarnings = warningLines(fetchRows(stmt, m_path));
        } catch (const Error &error) {
            unread = error;
        }
        // The statement's count comes with the block's end.
        const SQLRETURN more = SQLMoreResults(stmt);
        if (!SQL_SUCCEEDED(more) && more != SQL_NO_DATA && !unread)
            unread = failure(SQL_HANDLE_STMT, stmt);
    }
    SQLLEN rows = 0;
    // Where the driver cannot count them, the rows are unknown (-1), as ODBC has it.
    if (!SQL_SUCCEEDED(SQLRowCount(stmt, &rows)))
        rows = -1;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    outcome.rowsAffected = rows;
    outcome.succeeded = true;
    if (cancelled)
        outcome.warnings << QCoreApplication::translate(
            "OdbcConnection",
            "Stopped too late: the statement had already run to its end, and it is "
            "stored");
    if (warnings == Warnings::AskedAfter) {
        try {
            databaseWarnings = serverWarnings(m_dbc, m_path);
        } catch (const Error &error) {
            unread = error;
        }
    }
    outcome.warnings += databaseWarnings;
    if (unread) {
        outcome.warnings << QCoreApplication::translate(
                                "OdbcConnection",
                                "The statement was stored, but the database's warnings about it could "
                                "not be read: %1")
                                .arg(unread->message());
        if (isConnectionLost(unread->sqlState()))
            close();
    }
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
    // A failed release leaves nothing to be done: the handles are given up either way.
    if (m_dbc) {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
    }
    m_databaseFile.reset();
}

} // namespace odbc
