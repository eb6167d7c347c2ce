#pragma once

#include "odbcerror.h"
#include "sessionrules.h"
#include "statementtext.h"

#include <QString>
#include <QStringList>

#include <sql.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace odbc {

// How to find out, on a new connection, whether a statement whose answer was lost took
// effect: query gives one number, the rows that only that statement could have stored, and
// stored says what such rows mean ("TEST_P holds part number 'P0001'").
struct EffectCheck
{
    QString query;
    QString stored;
};

// One ODBC connection, opened on the first statement and kept. Each statement runs by
// direct execution, committed by the database itself (autocommit), so that it costs one
// exchange with the server. Text reaches the driver unchanged whatever the process's
// locale (see TextPath). Every failure is thrown as an Error.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Used for the next opening; a connection already open stays as it is.
    void setConnectionString(const QString &connectionString);
    const QString &connectionString() const { return m_connectionString; }
    bool isOpen() const { return m_dbc != nullptr; }

    // Bounds each opening: the driver is asked to give up after timeout
    // (SQL_ATTR_LOGIN_TIMEOUT), and where it does not, the layer stops waiting a moment
    // later and says so in words of its own. Zero: no bound, as ODBC has it.
    void setLoginTimeout(std::chrono::seconds timeout) { m_loginTimeout = timeout; }
    std::chrono::seconds loginTimeout() const { return m_loginTimeout; }

    // Opens the connection if none is open; throws odbc::Error. Connections of several
    // threads open at once.
    void open();
    // Runs statement once and returns the rows it affected; throws odbc::Error with the
    // database's message. A connection that turns out to be gone (the server restarted, the
    // database file moved or unlinked) is opened afresh, and the statement run once more
    // only where it certainly took no effect: it never reached the database, or the session
    // that ran it has ended (the layer waits for that, up to the login timeout) and check,
    // asked on the new connection, finds nothing of it. Where that session still runs, its
    // database cannot be asked, or there is no check, a statement whose answer was lost is
    // not run again, and the error says what is known of it. After a failure on a database
    // file the connection is closed: the next statement opens it again.
    qint64 execute(const QString &statement, const std::optional<EffectCheck> &check = std::nullopt);
    // What the database said beside success about the last statement that execute() ran,
    // each thing in its words, passwords masked; empty for a plain success.
    const QStringList &warnings() const { return m_warnings; }
    // Runs a query (opening the connection if none is open) and returns its rows, each
    // column as the database holds it, character for character; a NULL is a null QString.
    // Autocommitted, it keeps nothing locked. Throws odbc::Error.
    QList<QStringList> query(const QString &statement);
    // The columns of table as the driver's catalogue has them (SQLColumns); throws odbc::Error.
    struct Column
    {
        QString name;
        int size; // in characters for text
    };
    QList<Column> columns(const QString &table);
    void close();
    // What the driver tells of the open connection under SQLGetInfo's infoType, a text item
    // (SQL_DBMS_VER, SQL_DRIVER_NAME, ...); empty where it tells nothing or none is open.
    QString info(SQLUSMALLINT infoType) const;

    // Told, from the thread of execute(), what a statement waits for once it waits for more
    // than its own answer: a lost connection's session.
    void setWaitNotice(std::function<void(const QString &waitingFor)> notice) { m_waitNotice = std::move(notice); }

    // From any thread, while open() or execute() runs on another: a running statement is
    // cancelled, which the database undoes as a whole: through the driver (SQLCancel), or
    // where that does not interrupt it, from another connection as the database's own
    // client does; an opening still under way is given up. The call then fails with the database's message,
    // or ours where no statement ran. A statement that ran to its end before the cancel
    // reached it is stored, and a warning says so. May wait for the driver to send
    // the cancel request, so not from a thread that must not block.
    void cancel();

private:
    struct Outcome;
    void connectHandles();
    void awaitConnected(SQLHDBC dbc);
    bool cancelRequested();
    void turnAutocommitOn();
    // Where the database's warnings about a statement come from: its driver says them itself,
    // they are asked for in one more exchange, or they come in the statement's own answer.
    enum class Warnings { Said, AskedAfter, InTheAnswer };
    Outcome runOnce(const QString &statement);
    Outcome runText(const QString &text, Warnings warnings);
    Outcome afterLostAnswer(const QString &statement, const Outcome &lost, const std::optional<EffectCheck> &check);
    Outcome afterSessionEnded(const QString &statement, const Outcome &lost, const std::optional<EffectCheck> &check);
    Error failure(SQLSMALLINT handleType, SQLHANDLE handle) const;
    // Throws failure(handleType, handle) where result is not a success.
    void check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle) const;
    bool databaseFileReplaced() const;
    void setUpSession();
    QString dbmsName() const;
    void rememberDatabaseFile();

    QString m_connectionString;
    std::chrono::seconds m_loginTimeout{0};
    SQLHDBC m_dbc = nullptr;
    TextPath m_path = TextPath::Wide;
    bool m_askForWarnings = false;
    bool m_askWithinStatement = false;
    SessionRules m_rules;
    QStringList m_warnings;
    std::function<void(const QString &)> m_waitNotice;
    struct FileIdentity
    {
        QString path;
        dev_t device;
        ino_t inode;
    };
    std::optional<FileIdentity> m_databaseFile;

    // What cancel() reaches: the statement running or the opening under way, never freed
    // while cancel() holds the mutex.
    std::mutex m_cancelMutex;
    bool m_cancelRequested = false;
    SQLHSTMT m_running = nullptr;
    // Held while a stop is sent from another session.
    std::mutex m_stopInFlight;
    // The id the database knows the open connection's session by, where it can be asked.
    std::optional<qint64> m_sessionId;
    std::shared_ptr<class ConnectAttempt> m_opening;
};

} // namespace odbc
