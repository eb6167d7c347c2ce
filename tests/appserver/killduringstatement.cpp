#include "killduringstatement.h"

#include "testdatabase.h"
#include "testserver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <csignal>

namespace {

// Called from the killer's thread: a plain message, as the bus interface object lives
// in the main thread.
uint ownerPid(const QString &busName)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionUnixProcessID"));
    call << busName;
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().call(call);
    return pid.isValid() ? pid.value() : 0;
}

QString sqliteFile(const QString &connectionString)
{
    const QRegularExpression database(QStringLiteral("Database=([^;]*)"));
    return database.match(connectionString).captured(1);
}

// A fresh server opens its SQLite file only inside its first statement.
bool hasFileOpen(uint pid, const QString &file)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QString wanted = QFileInfo(file).canonicalFilePath();
    for (const QFileInfo &fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == wanted)
            return true;
    }
    return false;
}

// Who waits for a lock in the connection string's database, as its server tells. On
// MariaDB, any statement of another connection that runs there, sent as text or as a
// prepared statement: the key it needs is held.
QString lockWaitersQuery(const QString &connectionString)
{
    if (connectionString.startsWith(QLatin1String("Driver={MariaDB")))
        return QStringLiteral("select count(*) from information_schema.processlist"
                              " where db = database() and command in ('Query', 'Execute') and id <> connection_id()");
    return QStringLiteral("select count(*) from pg_stat_activity"
                          " where datname = current_database() and wait_event_type = 'Lock'");
}

bool someoneWaitsOnLock(const QString &connectionString)
{
    const QString name = QUuid::createUuid().toString();
    bool waiting = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connectionString);
        QSqlQuery query(db);
        waiting = db.open() && query.exec(lockWaitersQuery(connectionString)) && query.next()
            && query.value(0).toInt() > 0;
    }
    QSqlDatabase::removeDatabase(name);
    return waiting;
}

} // namespace

KillDuringStatement::KillDuringStatement(const TestServer &server, const TestDatabase &database)
    : m_thread(&KillDuringStatement::run, this, server.classBusName(), database.connectionString())
{
}

KillDuringStatement::~KillDuringStatement()
{
    join();
}

void KillDuringStatement::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void KillDuringStatement::run(QString busName, QString connectionString)
{
    const QString file = sqliteFile(connectionString);
    const bool sqlite = connectionString.startsWith(QLatin1String("Driver=SQLite3"));
    // Not at once: a click whose call ends within a moment ends inside the click, before the
    // window's loop runs again, and the test could not act during the call.
    QThread::msleep(500);
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const uint pid = ownerPid(busName);
        if (pid && (sqlite ? hasFileOpen(pid, file) : someoneWaitsOnLock(connectionString))) {
            m_killed = ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
            return;
        }
        QThread::msleep(20);
    }
}
