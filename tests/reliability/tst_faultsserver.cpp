#include "appserverproxy.h"
#include "busnames.h"
#include "databasekinds.h"
#include "errordisplay.h"
#include "killduringstatement.h"
#include "tclientdataset.h"
#include "testdatabase.h"
#include "windowondatabase.h"
#include "windowtestmain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

#include <climits>

// "ClientDataSet  ADD" in the real window when the application server fails it: the
// bus cannot start it, or it dies inside the call. The box shows the bus's message,
// and the next click works without writing a row twice.
class tst_FaultsServer : public QObject
{
    Q_OBJECT

private slots:
    void serverWhoseExecutableIsMissing_data();
    void serverWhoseExecutableIsMissing();
    void serverKilledDuringTheCall_data();
    void serverKilledDuringTheCall();
};

namespace {

const QString appServer = QStringLiteral("appserver");

// The bus's words for a call of this test's own whose server is killed while it runs
// the statement.
QString busMessageForAServerKilledInACall(const TestServer &server, const TestDatabase &db, const QString &statement)
{
    QDBusMessage call = QDBusMessage::createMethodCall(server.classBusName(), QLatin1String(busnames::objectPath),
                                                       AppServerProxy::staticInterfaceName(), QStringLiteral("Execute"));
    call << QStringLiteral("DataSetProvider1") << statement << QVariant::fromValue(QVariantList())
         << QVariant::fromValue(QVariantList());
    KillDuringStatement killer(server, db);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, INT_MAX);
    killer.join();
    return killer.killed() && reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}

} // namespace

void tst_FaultsServer::serverWhoseExecutableIsMissing_data()
{
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("progId");
    QTest::newRow("by-class-identifier") << QStringLiteral(TESTTOOL_MISSING_SERVER_CLASS) << QString();
    QTest::newRow("by-program-identifier") << QString() << QStringLiteral(TESTTOOL_MISSING_SERVER_PROG);
}

void tst_FaultsServer::serverWhoseExecutableIsMissing()
{
    QFETCH(QString, classId);
    QFETCH(QString, progId);
    WindowOnDatabase window(QStringLiteral("sqlite"));
    QVERIFY2(window.setupError().isEmpty(), qPrintable(window.setupError()));
    const QString storedClass = window.form.DCOMConnection1.ServerGUID;
    const QString storedProg = window.form.DCOMConnection1.ServerName;
    window.form.DCOMConnection1.ServerGUID = classId;
    window.form.DCOMConnection1.ServerName = progId;
    const QString busName = classId.isEmpty() ? busnames::forProgId(progId) : busnames::forClassId(classId);
    const QString busMessage = QDBusConnection::sessionBus().interface()->startService(busName).error().message();
    QVERIFY(!busMessage.isEmpty());

    // Each click asks the bus again, and each refusal reaches the box, the bus's words first,
    // then the tool's, which name the bus name.
    for (int click = 0; click < 2; ++click) {
        const QString box = window.addPart(appServer, QStringLiteral("P0002"));
        QVERIFY2(box.startsWith(withFullStop(busMessage) + QLatin1String("\n\nFailed: ")), qPrintable(box));
        QVERIFY2(box.contains(QLatin1String("activation")) && box.mid(busMessage.size()).contains(busName),
                 qPrintable(box));
    }
    QVERIFY(!window.form.DCOMConnection1.Connected());

    window.form.DCOMConnection1.ServerGUID = storedClass;
    window.form.DCOMConnection1.ServerName = storedProg;
    QCOMPARE(window.addPart(appServer, QStringLiteral("P0002")), QString());
    QCOMPARE(window.db.partNumbers(), QStringList{QStringLiteral("P0002")});
}

void tst_FaultsServer::serverKilledDuringTheCall_data()
{
    // The server's statement commits on its own: killed in it, the server takes it with it
    // on SQLite, while a database server finishes and commits it once the lock is free.
    addDatabaseKindRows();
}

void tst_FaultsServer::serverKilledDuringTheCall()
{
    QFETCH(QString, kind);
    WindowOnDatabase window(kind);
    QVERIFY2(window.setupError().isEmpty(), qPrintable(window.setupError()));
    // The reader's open transaction holds the key, so the server's insert waits for it.
    QSqlDatabase reader = window.db.reader();
    QVERIFY(reader.transaction());
    QCOMPARE(window.db.exec(QStringLiteral("insert into %1 (PNUMBER) values ('P0002')")
                                .arg(window.db.table(QStringLiteral("TEST_P")))),
             QString());
    QString box;
    {
        KillDuringStatement killer(window.server, window.db);
        box = window.addPart(appServer, QStringLiteral("P0002"));
        killer.join();
        QVERIFY(killer.killed());
    }
    QVERIFY(window.server.waitUntilGone());
    const QString statement = window.lastStatement(appServer);
    const QString busMessage = busMessageForAServerKilledInACall(window.server, window.db, statement);
    QVERIFY(!busMessage.isEmpty());
    // The bus's words, and that the statement may have run.
    QCOMPARE(box, withFullStop(answerLostMessage(busMessage)));
    QVERIFY(reader.rollback());
    QVERIFY(window.server.waitUntilGone());

    // The same part again. On SQLite the killed server's insert died with it, so the click
    // stores the row; a database server ran it to its end once the lock was free, and
    // committed it, so the click is refused in the database's words. Either way the row is
    // there once.
    const QString again = window.addPart(appServer, QStringLiteral("P0002"));
    QCOMPARE(window.db.partNumbers(), QStringList{QStringLiteral("P0002")});
    if (kind == QLatin1String("sqlite"))
        QCOMPARE(again, QString());
    else
        QVERIFY2(again.contains(QLatin1String(kind == QLatin1String("mariadb") ? "Duplicate entry 'P0002'" : "duplicate key")),
                 qPrintable(again));
}

TESTTOOL_WINDOW_TEST_MAIN(tst_FaultsServer)
#include "tst_faultsserver.moc"
