#include "composition.h"
#include "directexecute.h"
#include "freshreader.h"
#include "lostanswers.h"
#include "odbcerror.h"
#include "tadoquery.h"
#include "testdatabase.h"

#include <QTest>

#include <thread>

// The direct channel's answers where the database is still at a statement when the user
// stops waiting, or when the connection is reset while another session's lock holds it.
class tst_DirectStops : public QObject
{
    Q_OBJECT

private slots:
    void stopInterruptsASlowInsert_data();
    void stopInterruptsASlowInsert();
    void resetUnderALockAgreesWithTheTable_data() { addLockedResetRows(); }
    void resetUnderALockAgreesWithTheTable();
    void unendedStatementIsNotSentAgain_data() { addLostSessionKindRows(); }
    void unendedStatementIsNotSentAgain();
};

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

    const LockedReset reset = resetUnderALock(db, *relayed.relay, lockerCommits, [&] {
        return execute(query, composeDirectStatement(QStringLiteral("P0001"), QStringLiteral("x")));
    });
    QVERIFY2(reset.error.isEmpty(), qPrintable(reset.error));
    QCOMPARE(relayed.relay->cuts(), 1);
    QVERIFY2(reset.message.contains(QLatin1String("TEST_P holds part number 'P0001'")), qPrintable(reset.message));
    QCOMPARE(partNumbersThroughNewConnection(db.connectionString()).count(QStringLiteral("P0001")), 1);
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
