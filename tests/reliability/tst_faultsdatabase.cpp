#include "errordisplay.h"
#include "freshreader.h"
#include "testdatabase.h"
#include "pgcluster.h"
#include "windowondatabase.h"
#include "windowtestmain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

// Both buttons of the real window when the database cannot take the statement: its
// server stopped, or its file locked by another connection. The box names the cause,
// and once the fault is gone the next click works, with no row lost or written twice.
class tst_FaultsDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void databaseServerStoppedAtTheClick_data();
    void databaseServerStoppedAtTheClick();
    void sqliteFileLockedByAnotherConnection_data();
    void sqliteFileLockedByAnotherConnection();
};

namespace {

// The suite's PostgreSQL server stopped for one case, and started again however the
// case ends (before the test database is dropped: declare it after the database).
class StoppedPostgres
{
public:
    bool stop(QString *error) { return m_stopped = controlPostgres(QStringLiteral("stop"), error); }
    bool start(QString *error)
    {
        m_stopped = !controlPostgres(QStringLiteral("start"), error);
        return !m_stopped;
    }
    ~StoppedPostgres()
    {
        QString error;
        if (m_stopped && !start(&error))
            qWarning("PostgreSQL did not start again: %s", qPrintable(error));
    }

private:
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
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("connectedBefore");
    // The server reports what its kept connection heard; a channel without one, and the
    // direct channel, which tries once more on a new connection, hear the refusal.
    QTest::addColumn<bool>("judgedOnAKeptConnection");
    QTest::newRow("appserver-connection-kept") << QStringLiteral("appserver") << true << true;
    QTest::newRow("appserver-first-click") << QStringLiteral("appserver") << false << false;
    QTest::newRow("direct-connection-kept") << QStringLiteral("direct") << true << false;
    QTest::newRow("direct-first-click") << QStringLiteral("direct") << false << false;
}

void tst_FaultsDatabase::databaseServerStoppedAtTheClick()
{
    QFETCH(QString, channel);
    QFETCH(bool, connectedBefore);
    QFETCH(bool, judgedOnAKeptConnection);
    WindowOnDatabase window(QStringLiteral("postgresql"));
    QVERIFY2(window.setupError().isEmpty(), qPrintable(window.setupError()));
    QStringList expectedRows;
    if (connectedBefore) {
        QCOMPARE(window.addPart(channel, QStringLiteral("P0001")), QString());
        expectedRows << QStringLiteral("P0001");
    }
    StoppedPostgres postgres;
    QString error;
    QVERIFY2(postgres.stop(&error), qPrintable(error));

    const QString box = window.addPart(channel, QStringLiteral("P0002"));
    const QString statement = window.lastStatement(channel);
    // The fixture's reader was connected before the stop, as a kept connection was.
    QSqlQuery kept(window.db.reader());
    QVERIFY(!kept.exec(statement));
    const QString cause = judgedOnAKeptConnection ? databaseMessage(kept.lastError(), window.connectionString())
                                                  : newConnectionSays(window.connectionString(), statement);
    QVERIFY(!cause.isEmpty());
    QCOMPARE(box, withFullStop(cause));

    QVERIFY2(postgres.start(&error), qPrintable(error));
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

TESTTOOL_WINDOW_TEST_MAIN(tst_FaultsDatabase)
#include "tst_faultsdatabase.moc"
