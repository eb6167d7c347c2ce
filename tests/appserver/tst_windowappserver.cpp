#include "busnames.h"
#include "databasekinds.h"
#include "errorbox.h"
#include "errordisplay.h"
#include "killduringstatement.h"
#include "lostanswers.h"
#include "secondservers.h"
#include "testdatabase.h"
#include "testservers.h"
#include "tform1.h"
#include "windowtestmain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// "ClientDataSet  ADD" in the real window, on SQLite and on PostgreSQL, through the
// reference server that the suite's bus starts from the window's stored settings, and
// through the second server, written from the interface page alone: the same rows and
// the same boxes from both.
class tst_WindowAppServer : public QObject
{
    Q_OBJECT

private slots:
    void firstClickStartsServerAndSecondReusesIt_data() { addCases(); }
    void firstClickStartsServerAndSecondReusesIt();
    void insertsTheFreeStatementWithItsLineBreak_data() { addCases(); }
    void insertsTheFreeStatementWithItsLineBreak();
    void showsTheDuplicateKeyMessage_data() { addCases(); }
    void showsTheDuplicateKeyMessage();
    void showsTheBusMessageForAnUnregisteredClass_data() { addCases(); }
    void showsTheBusMessageForAnUnregisteredClass();
    void worksAgainAfterTheServerWasKilled_data() { addCases(); }
    void worksAgainAfterTheServerWasKilled();
    void worksAgainAfterTheServerDiedDuringAClick_data() { addCases(); }
    void worksAgainAfterTheServerDiedDuringAClick();
    void showsTheServersMessageForAnEmptyStatement_data() { addCases(); }
    void showsTheServersMessageForAnEmptyStatement();
    void aStatementStillRunningAfterAResetIsWaitedFor_data() { addLostSessionKindRows(); }
    void aStatementStillRunningAfterAResetIsWaitedFor();

private:
    static void addCases();
};

namespace {

// Sets the part number and clicks "ClientDataSet  ADD"; the error box's text, empty when none showed.
QString addPart(TForm1 &form, const QString &number)
{
    form.Edit1->setText(number);
    const ErrorBox box = clickAndReadErrorBox(form.Button1);
    return box.shown ? box.text : QString();
}

} // namespace

// The case's server, reading the settings that point it at the case's database: the
// reference server as the window's stored settings reach it, or the second server, to
// which the window is pointed.
#define START_CASE(db, server, form)                                                                         \
    QFETCH(QString, kind);                                                                                  \
    QFETCH(bool, reference);                                                                                \
    TestDatabase db(kind);                                                                                  \
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));                                       \
    TestServer server(reference ? referenceServer() : secondServer(QStringLiteral("plain")).identity);     \
    QVERIFY(server.configure(db.connectionString()));                                                      \
    TForm1 form;                                                                                            \
    if (!reference) {                                                                                       \
        form.DCOMConnection1.ServerGUID = server.identity().classId;                                        \
        form.DCOMConnection1.ServerName = server.identity().progId;                                         \
    }                                                                                                       \
    form.show();                                                                                            \
    QVERIFY(QTest::qWaitForWindowExposed(&form))

void tst_WindowAppServer::addCases()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<QString>("kind");
    for (const bool reference : {true, false}) {
        for (const QString &kind : testDatabaseKinds())
            QTest::addRow("%s/%s", reference ? "reference" : "second", qPrintable(kind)) << reference << kind;
    }
}

void tst_WindowAppServer::firstClickStartsServerAndSecondReusesIt()
{
    START_CASE(db, server, form);
    QCOMPARE(server.ownerPid(), 0u);
    QCOMPARE(addPart(form, QStringLiteral("P0002")), QString());
    const uint firstServer = server.ownerPid();
    QVERIFY(firstServer != 0);
    QCOMPARE(addPart(form, QStringLiteral("P0003")), QString());
    QCOMPARE(server.ownerPid(), firstServer);
    QCOMPARE(db.partNumbers(), QStringList({QStringLiteral("P0002"), QStringLiteral("P0003")}));
}

void tst_WindowAppServer::insertsTheFreeStatementWithItsLineBreak()
{
    START_CASE(db, server, form);
    form.RadioButton2->setChecked(true);
    // REQUIRE is a reserved word there: quoted as the README tells the user.
    if (kind == QLatin1String("mariadb"))
        form.Memo6->setPlainText(form.Memo6->toPlainText().replace(QLatin1String("into REQUIRE"), QLatin1String("into `REQUIRE`")));
    QCOMPARE(clickAndReadErrorBox(form.Button1).text, QString());
    QCOMPARE(db.column(QStringLiteral("REQUIRE"), QStringLiteral("PNAME"), QStringLiteral("RENUMBER")),
             QStringList{QStringLiteral("SGP6445\r\n白碳鋼鋼管 6.1M 1\"")});
}

void tst_WindowAppServer::showsTheDuplicateKeyMessage()
{
    START_CASE(db, server, form);
    QCOMPARE(addPart(form, QStringLiteral("P0002")), QString());
    const QString statement = form.ClientDataSet1.CommandText;
    QSqlQuery reader(db.reader());
    QVERIFY(!reader.exec(statement));
    const QString duplicateKey = databaseMessage(reader.lastError(), db.connectionString());

    // The server's own message, unchanged; whatever a server adds, the database's text is in it.
    const QString shown = addPart(form, QStringLiteral("P0002"));
    QCOMPARE(shown, withFullStop(server.execute(statement)));
    QVERIFY2(shown.contains(duplicateKey), qPrintable(shown));
    QCOMPARE(form.Memo2->toPlainText(), statement + QLatin1Char('\n'));
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("P0002")});
}

void tst_WindowAppServer::showsTheBusMessageForAnUnregisteredClass()
{
    START_CASE(db, server, form);
    const QString storedClass = form.DCOMConnection1.ServerGUID;
    form.DCOMConnection1.ServerGUID = QStringLiteral("{DEADBEEF-0000-4000-8000-000000000000}");
    const QString busMessage = QDBusConnection::sessionBus()
                                   .interface()
                                   ->startService(busnames::forClassId(form.DCOMConnection1.ServerGUID))
                                   .error()
                                   .message();
    QVERIFY(!busMessage.isEmpty());
    // Each click tries again, and each failure reaches the box: the bus's words, then the
    // tool's, which name the bus name that no .service file provides.
    const QString explained = withFullStop(busMessage)
        + QStringLiteral("\n\nFailed: the bus, starting the application server, at the layer: activation.\nTo change: "
                         "No .service file of the bus names %1:")
              .arg(busnames::forClassId(form.DCOMConnection1.ServerGUID));
    for (int click = 0; click < 2; ++click) {
        const QString box = addPart(form, QStringLiteral("P0002"));
        QVERIFY2(box.startsWith(explained), qPrintable(box));
    }

    form.DCOMConnection1.ServerGUID = storedClass;
    QCOMPARE(addPart(form, QStringLiteral("P0002")), QString());
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("P0002")});
}

void tst_WindowAppServer::worksAgainAfterTheServerWasKilled()
{
    START_CASE(db, server, form);
    QCOMPARE(addPart(form, QStringLiteral("P0002")), QString());
    const uint killedPid = server.ownerPid();
    QVERIFY(server.kill());
    QCOMPARE(addPart(form, QStringLiteral("P0003")), QString());
    QVERIFY(server.ownerPid() != killedPid);
    QCOMPARE(db.partNumbers(), QStringList({QStringLiteral("P0002"), QStringLiteral("P0003")}));
}

void tst_WindowAppServer::worksAgainAfterTheServerDiedDuringAClick()
{
    START_CASE(db, server, form);
    // The reader's open transaction holds the key, so the server's insert waits for it.
    QSqlDatabase reader = db.reader();
    QVERIFY(reader.transaction());
    QCOMPARE(db.exec(QStringLiteral("insert into %1 (PNUMBER) values ('P0002')").arg(db.table(QStringLiteral("TEST_P")))),
             QString());
    // The window's loop runs during the call, and a click meanwhile starts no second call.
    bool ranDuringTheCall = false;
    QTimer::singleShot(0, &form, [&] {
        ranDuringTheCall = form.callRunning() && QApplication::activeModalWidget() == nullptr;
        form.Button1->click();
    });
    {
        KillDuringStatement killer(server, db);
        QVERIFY(!addPart(form, QStringLiteral("P0002")).isEmpty());
        killer.join();
        QVERIFY(killer.killed());
    }
    QVERIFY(ranDuringTheCall);
    const ErrorBox second = waitAndReadErrorBox(500);
    QVERIFY2(!second.shown, qPrintable(second.text));
    QVERIFY(reader.rollback());
    QVERIFY(server.waitUntilGone());

    QCOMPARE(addPart(form, QStringLiteral("P0003")), QString());
    QVERIFY(db.partNumbers().contains(QStringLiteral("P0003")));
}

void tst_WindowAppServer::showsTheServersMessageForAnEmptyStatement()
{
    START_CASE(db, server, form);
    form.RadioButton2->setChecked(true);
    form.Memo6->setPlainText(QStringLiteral("  \n "));
    QCOMPARE(clickAndReadErrorBox(form.Button1).text, QStringLiteral("The command text is empty."));
    QCOMPARE(form.ClientDataSet1.CommandText, QString());
}

// The reference server's connection is reset while the database is still at the insert: the
// server waits for the statement to end, and the box tells that the row is there, stored once.
void tst_WindowAppServer::aStatementStillRunningAfterAResetIsWaitedFor()
{
    QFETCH(QString, kind);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    const RelayedDatabase relayed = relayTo(db);
    QVERIFY2(relayed.error.isEmpty(), qPrintable(relayed.error));
    TestServer server(referenceServer());
    QVERIFY(server.configure(relayed.connectionString));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(addPart(form, QStringLiteral("P0000")), QString());
    QCOMPARE(slowInserts(db, 2), QString());

    relayed.relay->cutNextRequest(HoldingProxy::Cut::WhileRunning);
    const QString box = addPart(form, QStringLiteral("P0001"));
    QCOMPARE(relayed.relay->cuts(), 1);
    QVERIFY2(box.contains(QLatin1String("TEST_P holds part number 'P0001'")), qPrintable(box));
    QCOMPARE(db.partNumbers(), (QStringList{QStringLiteral("P0000"), QStringLiteral("P0001")}));
}

TESTTOOL_WINDOW_TEST_MAIN(tst_WindowAppServer)
#include "tst_windowappserver.moc"
