#include "errordisplay.h"
#include "freshreader.h"
#include "schema.h"
#include "testdatabase.h"
#include "windowondatabase.h"
#include "windowtestmain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QTest>
#include <QUuid>

// Both buttons of the real window when the database cannot take the statement: its
// server stopped, or its file locked by another connection. The box names the cause,
// and once the fault is gone the next click works, with no row lost or written twice.
class tst_FaultsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void databaseServerStoppedAtTheClick_data();
    void databaseServerStoppedAtTheClick();
    void sqliteFileLockedByAnotherConnection_data();
    void sqliteFileLockedByAnotherConnection();
    void sqliteFileReplacedUnderTheOpenWindow_data();
    void sqliteFileReplacedUnderTheOpenWindow();
};

namespace {

// The server of a test database stopped for one case (with command: "stop", or "kill" as a
// crash would), and started again however the case ends (before the test database is
// dropped: declare it after the database).
class StoppedServer
{
public:
    explicit StoppedServer(const TestDatabase &db) : m_db(db) {}
    bool stop(const QString &command, QString *error) { return m_stopped = m_db.controlServer(command, error); }
    bool start(QString *error)
    {
        m_stopped = !m_db.controlServer(QStringLiteral("start"), error);
        return !m_stopped;
    }
    ~StoppedServer()
    {
        QString error;
        if (m_stopped && !start(&error))
            qWarning("the database server did not start again: %s", qPrintable(error));
    }

private:
    const TestDatabase &m_db;
    bool m_stopped = false;
};

// What the database path says to statement on a connection opened now for this
// question alone: the refusal to connect, or the statement's rejection.
QString newConnectionSays(const QString &connectionString, const QString &statement)
{
    const QString name = QUuid::createUuid().toString();
    QString said;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connectionString);
        QSqlQuery query(db);
        if (!db.open())
            said = databaseMessage(db.lastError(), connectionString);
        else if (!query.exec(statement))
            said = databaseMessage(query.lastError(), connectionString);
    }
    QSqlDatabase::removeDatabase(name);
    return said;
}

void addChannels()
{
    QTest::addColumn<QString>("channel");
    QTest::newRow("appserver") << QStringLiteral("appserver");
    QTest::newRow("direct") << QStringLiteral("direct");
}

} // namespace

void tst_FaultsDatabase::databaseServerStoppedAtTheClick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("connectedBefore");
    // Both sides hear the refusal: a kept connection that was dropped is opened afresh once,
    // and the box says besides that the statement it took may have run.
    for (const auto &[kind, stop] : {std::pair{"postgresql", "stop"}, std::pair{"mariadb", "kill"}}) {
        for (const char *channel : {"appserver", "direct"}) {
            for (const bool connectedBefore : {true, false}) {
                QTest::addRow("%s-%s-%s", kind, channel, connectedBefore ? "connection-kept" : "first-click")
                    << QString::fromLatin1(kind) << QString::fromLatin1(stop) << QString::fromLatin1(channel)
                    << connectedBefore;
            }
        }
    }
}

void tst_FaultsDatabase::databaseServerStoppedAtTheClick()
{
    QFETCH(QString, kind);
    QFETCH(QString, stop);
    QFETCH(QString, channel);
    QFETCH(bool, connectedBefore);
    WindowOnDatabase window(kind);
    QVERIFY2(window.setupError().isEmpty(), qPrintable(window.setupError()));
    QStringList expectedRows;
    if (connectedBefore) {
        QCOMPARE(window.addPart(channel, QStringLiteral("P0001")), QString());
        expectedRows << QStringLiteral("P0001");
    }
    StoppedServer server(window.db);
    QString error;
    QVERIFY2(server.stop(stop, &error), qPrintable(error));

    const QString box = window.addPart(channel, QStringLiteral("P0002"));
    const QString statement = window.lastStatement(channel);
    const QString cause = newConnectionSays(window.connectionString(), statement);
    QVERIFY(!cause.isEmpty());
    if (connectedBefore) {
        // The kept connection took the statement before it failed: whether it ran is not
        // known, and a new connection cannot look while the server is down.
        QVERIFY2(box.startsWith(cause + QLatin1String(". ")), qPrintable(box));
        QVERIFY2(box.contains(QLatin1String("so the statement may have run")), qPrintable(box));
    } else {
        // The driver's words, then the tool's: the path that failed and that nothing listens.
        QVERIFY2(box.startsWith(withFullStop(cause) + QLatin1String("\n\nFailed: ")), qPrintable(box));
        const QString path = channel == QLatin1String("direct")
                                 ? QStringLiteral("the direct connection to the database")
                                 : QStringLiteral("the application server's own connection to its database");
        QVERIFY2(box.contains(path + QLatin1String(", at the layer: TCP connection.")), qPrintable(box));
        QVERIFY2(box.contains(QLatin1String("Nothing listens on ")), qPrintable(box));
    }

    QVERIFY2(server.start(&error), qPrintable(error));
    QCOMPARE(window.addPart(channel, QStringLiteral("P0002")), QString());
    expectedRows << QStringLiteral("P0002");
    QCOMPARE(partNumbersThroughNewConnection(window.connectionString()), expectedRows);
}

void tst_FaultsDatabase::sqliteFileLockedByAnotherConnection_data()
{
    addChannels();
}

void tst_FaultsDatabase::sqliteFileLockedByAnotherConnection()
{
    QFETCH(QString, channel);
    // The driver waits this long (ms) for a lock before it reports it.
    WindowOnDatabase window(QStringLiteral("sqlite"), QStringLiteral("Timeout=200;"));
    QVERIFY2(window.setupError().isEmpty(), qPrintable(window.setupError()));
    QCOMPARE(window.addPart(channel, QStringLiteral("P0001")), QString());
    // The second connection's open write transaction holds the file's write lock.
    QSqlDatabase holder = window.db.reader();
    QVERIFY(holder.transaction());
    QCOMPARE(window.db.exec(QStringLiteral("insert into REQUIRE (RENUMBER, SERIAL) values ('R1', 1)")), QString());

    const QString box = window.addPart(channel, QStringLiteral("P0002"));
    const QString locked = newConnectionSays(window.connectionString(), window.lastStatement(channel));
    QVERIFY(!locked.isEmpty());
    QCOMPARE(box, withFullStop(locked));

    QVERIFY(holder.rollback());
    QCOMPARE(window.addPart(channel, QStringLiteral("P0002")), QString());
    QCOMPARE(window.db.column(QStringLiteral("TEST_P"), QStringLiteral("PNUMBER"), QStringLiteral("PNUMBER")),
             QStringList({QStringLiteral("P0001"), QStringLiteral("P0002")}));
    QCOMPARE(window.db.column(QStringLiteral("REQUIRE"), QStringLiteral("RENUMBER"), QStringLiteral("RENUMBER")),
             QStringList());
}

void tst_FaultsDatabase::sqliteFileReplacedUnderTheOpenWindow_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("movedAway"); // else unlinked
    for (const char *channel : {"appserver", "direct"}) {
        QTest::addRow("%s-unlinked", channel) << QString::fromLatin1(channel) << false;
        QTest::addRow("%s-moved-away", channel) << QString::fromLatin1(channel) << true;
    }
}

// A connection kept on a file that was since unlinked or moved writes nowhere: the file
// the connection string names now is opened once, and the row goes there.
void tst_FaultsDatabase::sqliteFileReplacedUnderTheOpenWindow()
{
    QFETCH(QString, channel);
    QFETCH(bool, movedAway);
    WindowOnDatabase window(QStringLiteral("sqlite"));
    QVERIFY2(window.setupError().isEmpty(), qPrintable(window.setupError()));
    QCOMPARE(window.addPart(channel, QStringLiteral("P0001")), QString());
    const QString path = window.db.connectionString().section(QLatin1String("Database="), 1).section(QLatin1Char(';'), 0, 0);
    QVERIFY(movedAway ? QFile::rename(path, path + QLatin1String(".old")) : QFile::remove(path));
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase fresh = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        fresh.setDatabaseName(path);
        QVERIFY(fresh.open());
        QSqlQuery query(fresh);
        for (const QString &statement : schema::statements(schema::Dialect::Sqlite))
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);

    QCOMPARE(window.addPart(channel, QStringLiteral("P0002")), QString());
    QCOMPARE(window.addPart(channel, QStringLiteral("P0003")), QString());

    QCOMPARE(partNumbersThroughNewConnection(window.connectionString()),
             QStringList({QStringLiteral("P0002"), QStringLiteral("P0003")}));
}

TESTTOOL_WINDOW_TEST_MAIN(tst_FaultsDatabase)
#include "tst_faultsdatabase.moc"
