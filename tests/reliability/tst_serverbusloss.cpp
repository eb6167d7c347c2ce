#include "busnames.h"
#include "privatebus.h"
#include "testdatabase.h"
#include "testservers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <climits>
#include <csignal>

// The server ends with its bus: killed while the server runs a statement that waits on a
// lock, the bus takes the server with it, and the statement is cancelled rather than left
// to commit once the lock is gone. This process talks to a bus of its own.
class tst_ServerBusLoss : public QObject
{
    Q_OBJECT

public:
    explicit tst_ServerBusLoss(PrivateBus *bus) : m_bus(bus) {}

private slots:
    void serverEndsWithItsBus_data();
    void serverEndsWithItsBus();

private:
    PrivateBus *m_bus;
};

namespace {

// Gone, or a zombie that nobody reaps now that its parent, the bus, is gone.
bool processGone(uint pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype state = text.lastIndexOf(')') + 2;
    return state < text.size() && text.at(state) == 'Z';
}

// Connections of the database but the holder's that wait for a lock.
QString lockWaitersQuery(const QString &kind)
{
    if (kind == QLatin1String("mariadb"))
        return QStringLiteral("select count(*) from information_schema.processlist where db = database() and "
                              "command in ('Query', 'Execute') and id <> connection_id()");
    return QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and "
                          "wait_event_type = 'Lock'");
}

// Asked on a connection of its own: PostgreSQL's view of its sessions holds still within a
// transaction, such as the holder's.
int lockWaiters(const TestDatabase &db, const QString &kind)
{
    QSqlQuery query(db.reader());
    return query.exec(lockWaitersQuery(kind)) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

void tst_ServerBusLoss::serverEndsWithItsBus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
    QTest::newRow("mariadb") << QStringLiteral("mariadb");
}

void tst_ServerBusLoss::serverEndsWithItsBus()
{
    QFETCH(QString, kind);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    const QString busName = QUuid::createUuid().toString();
    QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), busName);
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
    // Far longer than the test: a server that leaves did so because of its bus.
    TestServer server(mainTestServer());
    QVERIFY(server.configure(db.connectionString(), 600));

    // The holder's uncommitted row: the server's insert of the same part number waits for it.
    const QString holderName = QUuid::createUuid().toString();
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), holderName);
        holder.setDatabaseName(db.connectionString());
        QVERIFY2(holder.open(), qPrintable(holder.lastError().text()));
        QVERIFY(holder.transaction());
        QSqlQuery held(holder);
        QVERIFY2(held.exec(QStringLiteral("insert into %1 (PNUMBER, PNAME) values ('B0001', 'held')")
                               .arg(db.table(QStringLiteral("TEST_P")))),
                 qPrintable(held.lastError().text()));

        QDBusMessage call = QDBusMessage::createMethodCall(busnames::forClassId(server.identity().classId),
                                                           QLatin1String(busnames::objectPath),
                                                           QStringLiteral("org.testtool.IAppServer"),
                                                           QStringLiteral("Execute"));
        call << QStringLiteral("DataSetProvider1")
             << QStringLiteral("insert into test_P (pnumber, pname) values ('B0001', 'by the server')")
             << QVariantList() << QVariantList();
        const QDBusPendingCall pending = bus.asyncCall(call, INT_MAX);
        QVERIFY(QTest::qWaitFor([&] { return lockWaiters(db, kind) > 0; }, 30000));
        const QDBusReply<uint> pid =
            bus.interface()->servicePid(busnames::forClassId(server.identity().classId));
        QVERIFY2(pid.isValid(), qPrintable(pid.error().message()));

        QElapsedTimer sinceKill;
        m_bus->kill();
        sinceKill.start();
        QVERIFY2(QTest::qWaitFor([&] { return processGone(pid.value()); }, 3000),
                 "the server outlived its bus");
        qInfo("the server left %lld ms after its bus", qint64(sinceKill.elapsed()));
        // A statement that was not cancelled would now wait on; once the lock is gone it
        // would store its row.
        QVERIFY(QTest::qWaitFor([&] { return lockWaiters(db, kind) == 0; }, 10000));
        QVERIFY(holder.rollback());
    }
    QSqlDatabase::removeDatabase(holderName);
    QCOMPARE(db.partNumbers(), QStringList());

    QDBusConnection::disconnectFromBus(busName);
    QString error;
    QVERIFY2(m_bus->start(&error), qPrintable(error));
}

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary directory: %s", qPrintable(dir.errorString()));
    const QString socket = dir.filePath(QStringLiteral("bus"));
    // Every bus connection of the process, and every server the bus starts, uses the test's bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + socket.toLocal8Bit());
    QCoreApplication app(argc, argv);
    PrivateBus bus(socket);
    QString error;
    if (!bus.start(&error))
        qFatal("cannot start the test's bus: %s", qPrintable(error));
    tst_ServerBusLoss test(&bus);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverbusloss.moc"
