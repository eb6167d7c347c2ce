#include "composition.h"
#include "directexecute.h"
#include "freshreader.h"
#include "lostanswers.h"
#include "odbcerror.h"
#include "tadoquery.h"
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <thread>

// The direct channel's answers where the database is still at a statement when the user
// stops waiting, or when the connection is reset while another session's lock holds it.
class tst_DirectStops : public QObject
{
    Q_OBJECT

private slots:
    void stopInterruptsASlowInsert_data();
    void stopInterruptsASlowInsert();
    void resetUnderALockAgreesWithTheTable_data();
    void resetUnderALockAgreesWithTheTable();
    void unendedStatementIsNotSentAgain_data();
    void unendedStatementIsNotSentAgain();
};

namespace {

} // namespace

void tst_DirectStops::stopInterruptsASlowInsert_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("interruption");
    QTest::newRow("postgresql") << QStringLiteral("postgresql") << QStringLiteral("canceling statement due to user request");
    // Its driver's SQLCancel lets the statement run on: only a stop from another session ends it.
    QTest::newRow("mariadb") << QStringLiteral("mariadb") << QStringLiteral("Query execution was interrupted");
}

void tst_DirectStops::stopInterruptsASlowInsert()
{
    QFETCH(QString, kind);
    QFETCH(QString, interruption);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    TADOQuery query;
    query.ConnectionString = db.connectionString();
    QCOMPARE(execute(query, composeDirectStatement(QStringLiteral("P0000"), QStringLiteral("x"))), QString());
    QCOMPARE(slowInserts(db), QString());

    QString message;
    std::thread click([&] { message = execute(query, composeDirectStatement(QStringLiteral("P0001"), QStringLiteral("x"))); });
    // Well inside the trigger's sleep.
    QTest::qSleep(500);
    query.canceller()();
    click.join();
    QVERIFY2(message.contains(interruption), qPrintable(message));
    QVERIFY2(!partNumbersThroughNewConnection(db.connectionString()).contains(QStringLiteral("P0001")),
             qPrintable(message));
}

void tst_DirectStops::resetUnderALockAgreesWithTheTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("lockerCommits");
    for (const char *kind : {"postgresql", "mariadb"}) {
        // The click's insert goes on once the lock is gone, and stores the row.
        QTest::addRow("%s-locker-rolls-back", kind) << QString::fromLatin1(kind) << false;
        // The click's insert is refused as a duplicate: the row is the locker's.
        QTest::addRow("%s-locker-commits", kind) << QString::fromLatin1(kind) << true;
    }
}

// Another session holds P0001 uncommitted while the click inserts it and the connection is
// reset; the lock goes a second later. Either way TEST_P then holds P0001 once, and the box
// must say that it does, never that the row was refused.
void tst_DirectStops::resetUnderALockAgreesWithTheTable()
{
    QFETCH(QString, kind);
    QFETCH(bool, lockerCommits);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    const RelayedDatabase relayed = relayTo(db);
    QVERIFY2(relayed.error.isEmpty(), qPrintable(relayed.error));
    TADOQuery query;
    query.ConnectionString = relayed.connectionString;
    QCOMPARE(execute(query, composeDirectStatement(QStringLiteral("P0000"), QStringLiteral("x"))), QString());

    const QString lockerName = QUuid::createUuid().toString();
    {
        QSqlDatabase locker = QSqlDatabase::cloneDatabase(db.reader(), lockerName);
        QVERIFY2(locker.open(), qPrintable(locker.lastError().text()));
        QVERIFY(locker.transaction());
        QSqlQuery hold(locker);
        QVERIFY2(hold.exec(QStringLiteral("insert into %1 (PNUMBER, PNAME) values ('P0001', 'locker')")
                               .arg(db.table(QStringLiteral("TEST_P")))),
                 qPrintable(hold.lastError().text()));

        relayed.relay->cutNextRequest(HoldingProxy::Cut::WhileRunning);
        QString message;
        std::thread click([&] { message = execute(query, composeDirectStatement(QStringLiteral("P0001"), QStringLiteral("x"))); });
        QTest::qSleep(1000);
        QVERIFY(lockerCommits ? locker.commit() : locker.rollback());
        click.join();
        QCOMPARE(relayed.relay->cuts(), 1);
        QVERIFY2(message.contains(QLatin1String("TEST_P holds part number 'P0001'")), qPrintable(message));
        QCOMPARE(partNumbersThroughNewConnection(db.connectionString()).count(QStringLiteral("P0001")), 1);
    }
    QSqlDatabase::removeDatabase(lockerName);
}

void tst_DirectStops::unendedStatementIsNotSentAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
    QTest::newRow("mariadb") << QStringLiteral("mariadb");
}

// The database is still at the insert when the wait for it ends (the login timeout, 1 s, is
// shorter than the insert): the box cannot tell, says so, and nothing is sent again; the
// insert then stores its row once.
void tst_DirectStops::unendedStatementIsNotSentAgain()
{
    QFETCH(QString, kind);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    const RelayedDatabase relayed = relayTo(db);
    QVERIFY2(relayed.error.isEmpty(), qPrintable(relayed.error));
    TADOQuery query;
    query.ConnectionString = relayed.connectionString;
    query.LoginTimeout = std::chrono::seconds(1);
    QCOMPARE(execute(query, composeDirectStatement(QStringLiteral("P0000"), QStringLiteral("x"))), QString());
    QCOMPARE(slowInserts(db), QString());

    relayed.relay->cutNextRequest(HoldingProxy::Cut::WhileRunning);
    const QString message = execute(query, composeDirectStatement(QStringLiteral("P0001"), QStringLiteral("x")));
    QCOMPARE(relayed.relay->cuts(), 1);
    QVERIFY2(message.contains(QLatin1String("it may yet be stored, and it was not sent again")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("look whether TEST_P holds part number 'P0001'")), qPrintable(message));
    QTRY_COMPARE_WITH_TIMEOUT(partNumbersThroughNewConnection(db.connectionString()).count(QStringLiteral("P0001")), 1,
                              5000);
}

QTEST_GUILESS_MAIN(tst_DirectStops)
#include "tst_directstops.moc"
