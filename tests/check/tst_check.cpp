#include "busnames.h"
#include "databasekinds.h"
#include "privatebus.h"
#include "referenceserver.h"
#include "silentlistener.h"
#include "testdatabase.h"
#include "toolinstance.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// The name the check inserts unless told otherwise, as its manual page gives it.
const QString defaultName = QStringLiteral("鋼管  1\"'\\𠀋😀");

struct CheckRun
{
    int status = -1;
    QByteArray output;
    QByteArray errors;
    QJsonObject json;
    QString jsonError;
};

// Both channels' settings in a home of their own, and a private bus whose servers read them.
class CheckHome
{
public:
    CheckHome(const QString &directConnectionString, const QString &serverConnectionString)
    {
        if (!home.configure(directConnectionString, serverConnectionString)) {
            error = QStringLiteral("cannot write the settings");
            return;
        }
        startBus();
    }
    // No settings: what testtool-setup-default makes of an empty home.
    CheckHome() { startBus(); }

    // The check's and its server's environment: the settings and data of this home alone.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        return environment;
    }
    QString dataHome() const { return home.path() + QStringLiteral("/data"); }

    CheckRun run(const QStringList &arguments)
    {
        QProcessEnvironment checkEnvironment = environment();
        checkEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        QProcess process;
        process.setProcessEnvironment(checkEnvironment);
        process.start(QStringLiteral(TESTTOOL_CHECK), arguments);
        CheckRun run;
        if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.status = process.exitCode();
        run.output = process.readAllStandardOutput();
        run.errors = process.readAllStandardError();
        if (arguments.contains(QStringLiteral("--json"))) {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(run.output, &parseError);
            run.jsonError = parseError.error == QJsonParseError::NoError ? QString() : parseError.errorString();
            run.json = document.object();
        }
        return run;
    }

    ToolHome home;
    PrivateBus bus{home.busSocket()};
    QString error;

private:
    void startBus()
    {
        bus.setEnvironment(environment());
        bus.start(&error);
    }
};

// The steps of a JSON answer as "channel step result".
QStringList stepResults(const QJsonObject &answer)
{
    QStringList results;
    for (const QJsonValue &step : answer.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject object = step.toObject();
        results << object.value(QStringLiteral("channel")).toString() + QLatin1Char(' ')
                + object.value(QStringLiteral("step")).toString() + QLatin1Char(' ')
                + object.value(QStringLiteral("result")).toString();
    }
    return results;
}

QJsonObject stepOf(const QJsonObject &answer, const QString &channel, const QString &step)
{
    for (const QJsonValue &value : answer.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject object = value.toObject();
        if (object.value(QStringLiteral("channel")).toString() == channel
            && object.value(QStringLiteral("step")).toString() == step)
            return object;
    }
    return {};
}

// "character sent stored" for every character of name above highest, which the database
// stores as "?".
QStringList questionMarksFor(const QString &name, uint highest)
{
    QStringList expected;
    const QList<uint> codePoints = name.toUcs4();
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        if (codePoints.at(i) > highest)
            expected << QStringLiteral("PNAME %1 U+%2 U+003F")
                            .arg(i + 1)
                            .arg(QString::number(codePoints.at(i), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return expected;
}

QStringList differencesOf(const QJsonObject &step)
{
    QStringList found;
    for (const QJsonValue &value : step.value(QStringLiteral("differences")).toArray()) {
        const QJsonObject difference = value.toObject();
        found << QStringLiteral("%1 %2 %3 %4")
                     .arg(difference.value(QStringLiteral("column")).toString())
                     .arg(difference.value(QStringLiteral("character")).toInt())
                     .arg(difference.value(QStringLiteral("sent")).toString(),
                          difference.value(QStringLiteral("stored")).toString());
    }
    return found;
}

const QStringList bothChannelsExact{
    QStringLiteral("direct open done"),       QStringLiteral("direct insert done"),
    QStringLiteral("direct read stored exactly"), QStringLiteral("direct delete done"),
    QStringLiteral("appserver open done"),    QStringLiteral("appserver insert done"),
    QStringLiteral("appserver read stored exactly"), QStringLiteral("appserver delete done"),
};

// An application server that takes every call and never replies.
class SilentServerObject : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

} // namespace

class tst_Check : public QObject
{
    Q_OBJECT

private slots:
    void embeddedDefaultLeftAsItWas();
    void storedExactlyAndRemoved_data();
    void storedExactlyAndRemoved();
    void keptAndDuplicate_data();
    void keptAndDuplicate();
    void changedByTheDatabase_data();
    void changedByTheDatabase();
    void warnedButExact();
    void differentDatabasesEachVerifiedOnItsOwn();
    void freeStatementKept_data();
    void freeStatementKept();
    void noAnswerEndsAtTheTimeout_data();
    void noAnswerEndsAtTheTimeout();
    void couldNotRun_data();
    void couldNotRun();
};

void tst_Check::embeddedDefaultLeftAsItWas()
{
    CheckHome home;
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    QProcess setup;
    setup.setProcessEnvironment(home.environment());
    setup.start(QStringLiteral(TESTTOOL_SETUP_DEFAULT), {});
    QVERIFY(setup.waitForFinished(60000));
    QCOMPARE(setup.exitCode(), 0);
    const QString database = home.dataHome() + QStringLiteral("/testtool/testtool.sqlite");
    QVERIFY(QFile::exists(database));
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("embedded"));
        reader.setDatabaseName(QStringLiteral("Driver=SQLite3;Database=%1;").arg(database));
        QVERIFY2(reader.open(), qPrintable(reader.lastError().text()));
        QSqlQuery query(reader);
        QVERIFY(query.exec(QStringLiteral("insert into TEST_P (PNUMBER, PNAME) values ('P0001', 'there before')")));

        const CheckRun run = home.run({});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.output.startsWith("TESTTOOL OK - direct stored exactly; appserver stored exactly | "),
                 run.output.constData());
        QVERIFY(query.exec(QStringLiteral("select PNUMBER || '=' || PNAME from TEST_P")));
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString();
        QCOMPARE(rows, QStringList{QStringLiteral("P0001=there before")});
    }
    QSqlDatabase::removeDatabase(QStringLiteral("embedded"));
}

void tst_Check::storedExactlyAndRemoved_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("driver");
    QTest::newRow("sqlite") << QStringLiteral("sqlite") << QString();
    QTest::newRow("postgresql-unicode") << QStringLiteral("postgresql") << QStringLiteral("PostgreSQL Unicode");
    QTest::newRow("postgresql-ansi") << QStringLiteral("postgresql") << QStringLiteral("PostgreSQL ANSI");
    QTest::newRow("mariadb") << QStringLiteral("mariadb") << QString();
}

void tst_Check::storedExactlyAndRemoved()
{
    QFETCH(QString, kind);
    QFETCH(QString, driver);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    QString connectionString = db.connectionString();
    if (!driver.isEmpty())
        connectionString.replace(QLatin1String("PostgreSQL Unicode"), driver);
    CheckHome home(connectionString, connectionString);
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));

    const CheckRun json = home.run({QStringLiteral("--json")});
    QVERIFY2(json.jsonError.isEmpty(), qPrintable(json.jsonError + QLatin1Char('\n') + QString::fromUtf8(json.output)));
    QCOMPARE(stepResults(json.json), bothChannelsExact);
    QCOMPARE(json.json.value(QStringLiteral("status")).toInt(), 0);
    QCOMPARE(json.status, 0);
    QCOMPARE(json.json.value(QStringLiteral("partName")).toString(), defaultName);
    QVERIFY(json.json.value(QStringLiteral("partNumber")).toString().size() <= 10);
    QCOMPARE(db.partNumbers(), QStringList());

    // The same in lines, the first one for a monitor; a new part number every run.
    const CheckRun text = home.run({});
    QCOMPARE(text.status, 0);
    const QList<QByteArray> lines = text.output.split('\n');
    QVERIFY2(lines.first().startsWith("TESTTOOL OK - direct stored exactly; appserver stored exactly | direct_open="),
             lines.first().constData());
    for (const char *label : {"direct_insert=", "direct_read=", "direct_delete=", "appserver_open=", "appserver_insert=",
                              "appserver_read=", "appserver_delete="})
        QVERIFY2(lines.first().contains(label), label);
    QVERIFY(!text.output.contains(json.json.value(QStringLiteral("partNumber")).toString().toUtf8()));
    QCOMPARE(db.partNumbers(), QStringList());
    if (!db.password().isEmpty())
        QVERIFY(!(json.output + text.output + text.errors).contains(db.password().toUtf8()));
}

void tst_Check::keptAndDuplicate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("channel");
    for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
        for (const QString &channel : {QStringLiteral("direct"), QStringLiteral("appserver")})
            QTest::addRow("%s-%s", qPrintable(kind), qPrintable(channel)) << kind << channel;
    }
}

void tst_Check::keptAndDuplicate()
{
    QFETCH(QString, kind);
    QFETCH(QString, channel);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    CheckHome home(db.connectionString(), db.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    const QStringList arguments{QStringLiteral("--") + channel, QStringLiteral("--keep"), QStringLiteral("--json"),
                                QStringLiteral("--number"), QStringLiteral("K0001"), QStringLiteral("--name"),
                                QStringLiteral("kept 'row'")};

    const CheckRun kept = home.run(arguments);
    QCOMPARE(kept.status, 0);
    QCOMPARE(stepResults(kept.json),
             QStringList({channel + QStringLiteral(" open done"), channel + QStringLiteral(" insert done"),
                          channel + QStringLiteral(" read stored exactly")}));
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("K0001")});

    // The same number again: the database refuses it, and the row that was there stays.
    const CheckRun duplicate = home.run(arguments);
    QCOMPARE(duplicate.status, 2);
    QCOMPARE(stepResults(duplicate.json),
             QStringList({channel + QStringLiteral(" open done"), channel + QStringLiteral(" insert failed")}));
    const QJsonObject insert = stepOf(duplicate.json, channel, QStringLiteral("insert"));
    QSqlQuery judge(db.reader());
    QVERIFY(!judge.exec(QStringLiteral("insert into %1 (PNUMBER, PNAME) values ('K0001', 'x')")
                            .arg(db.table(QStringLiteral("TEST_P")))));
    QCOMPARE(insert.value(QStringLiteral("message")).toString(), databaseMessage(judge.lastError(), db.connectionString()));
    QCOMPARE(db.column(QStringLiteral("TEST_P"), QStringLiteral("PNAME"), QStringLiteral("PNUMBER")),
             QStringList{QStringLiteral("kept 'row'")});
    QCOMPARE(duplicate.json.value(QStringLiteral("state")).toString(), QStringLiteral("CRITICAL"));
}

void tst_Check::changedByTheDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("setUp");
    QTest::addColumn<uint>("highestKept");
    QTest::addColumn<QString>("warning");
    // A trigger that keeps printable ASCII and makes every other character "?".
    QTest::newRow("postgresql-trigger")
        << QStringLiteral("postgresql")
        << QStringList{QStringLiteral("create function ascii_only() returns trigger language plpgsql as $$ begin "
                                      "new.pname := regexp_replace(new.pname, '[^ -~]', '?', 'g'); return new; end $$"),
                       QStringLiteral("create trigger rewrite_pname before insert on test_p for each row execute "
                                      "function ascii_only()")}
        << 0x7Eu << QString();
    // Latin-1 columns in a non-strict mode: "?" for what Latin-1 cannot hold, and a warning.
    QTest::newRow("mariadb-latin1-nonstrict") << QStringLiteral("mariadb-latin1-nonstrict") << QStringList()
                                              << 0xFFu << QStringLiteral("(Code 1366)");
}

void tst_Check::changedByTheDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, setUp);
    QFETCH(uint, highestKept);
    QFETCH(QString, warning);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    for (const QString &statement : setUp)
        QCOMPARE(db.exec(statement), QString());
    CheckHome home(db.connectionString(), db.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));

    const CheckRun json = home.run({QStringLiteral("--json")});
    QVERIFY2(json.jsonError.isEmpty(), qPrintable(json.jsonError));
    QCOMPARE(json.status, 1);
    QCOMPARE(json.json.value(QStringLiteral("state")).toString(), QStringLiteral("WARNING"));
    const QStringList expected = questionMarksFor(defaultName, highestKept);
    QVERIFY(!expected.isEmpty());
    for (const QString &channel : {QStringLiteral("direct"), QStringLiteral("appserver")}) {
        const QJsonObject read = stepOf(json.json, channel, QStringLiteral("read"));
        QCOMPARE(read.value(QStringLiteral("result")).toString(), QStringLiteral("stored differently"));
        QCOMPARE(differencesOf(read), expected);
        if (!warning.isEmpty()) {
            const QJsonArray warnings = stepOf(json.json, channel, QStringLiteral("insert"))
                                            .value(QStringLiteral("warnings")).toArray();
            QVERIFY(!warnings.isEmpty());
            QVERIFY2(warnings.first().toString().contains(warning), qPrintable(warnings.first().toString()));
        }
    }
    // Removed all the same.
    QCOMPARE(db.partNumbers(), QStringList());

    const CheckRun text = home.run({QStringLiteral("--direct")});
    QCOMPARE(text.status, 1);
    QVERIFY2(text.output.startsWith("TESTTOOL WARNING - direct stored differently"), text.output.constData());
    QVERIFY2(text.output.contains("PNAME stored differently: character 1 U+92FC 鋼 stored as U+003F ?; character 2 "
                                  "U+7BA1 管 stored as U+003F ?"),
             text.output.constData());
}

void tst_Check::warnedButExact()
{
    TestDatabase db(QStringLiteral("postgresql"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    QCOMPARE(db.exec(QStringLiteral("create function speak() returns trigger language plpgsql as $$ begin "
                                    "raise warning 'part % looked at', new.pnumber; return new; end $$")),
             QString());
    QCOMPARE(db.exec(QStringLiteral("create trigger speak before insert on test_p for each row execute function speak()")),
             QString());
    CheckHome home(db.connectionString(), db.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));

    const CheckRun run = home.run({QStringLiteral("--json"), QStringLiteral("--number"), QStringLiteral("W0001")});
    QVERIFY2(run.jsonError.isEmpty(), qPrintable(run.jsonError));
    QCOMPARE(run.status, 1);
    QVERIFY2(run.json.value(QStringLiteral("summary"))
                 .toString()
                 .startsWith(QStringLiteral("TESTTOOL WARNING - direct stored exactly with warnings; appserver stored "
                                            "exactly with warnings | ")),
             run.output.constData());
    for (const QString &channel : {QStringLiteral("direct"), QStringLiteral("appserver")}) {
        QCOMPARE(stepOf(run.json, channel, QStringLiteral("read")).value(QStringLiteral("result")).toString(),
                 QStringLiteral("stored exactly"));
        const QJsonArray warnings =
            stepOf(run.json, channel, QStringLiteral("insert")).value(QStringLiteral("warnings")).toArray();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().toString().contains(QStringLiteral("part W0001 looked at")),
                 qPrintable(warnings.first().toString()));
    }
    QCOMPARE(db.partNumbers(), QStringList());
}

void tst_Check::differentDatabasesEachVerifiedOnItsOwn()
{
    TestDatabase direct(QStringLiteral("sqlite"));
    TestDatabase server(QStringLiteral("sqlite"));
    QVERIFY2(direct.setupError().isEmpty() && server.setupError().isEmpty(), qPrintable(direct.setupError()));
    CheckHome home(direct.connectionString(), server.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));

    // The server reads its row back on its own database, which the direct channel does not reach.
    const CheckRun kept = home.run({QStringLiteral("--appserver"), QStringLiteral("--json"), QStringLiteral("--keep")});
    QCOMPARE(kept.status, 0);
    QCOMPARE(stepResults(kept.json), QStringList({QStringLiteral("appserver open done"),
                                                   QStringLiteral("appserver insert done"),
                                                   QStringLiteral("appserver read stored exactly")}));
    const QString number = kept.json.value(QStringLiteral("partNumber")).toString();
    QCOMPARE(server.partNumbers(), QStringList{number});
    QCOMPARE(direct.partNumbers(), QStringList());

    const CheckRun both = home.run({QStringLiteral("--json")});
    QCOMPARE(both.status, 0);
    for (const QString &channel : {QStringLiteral("direct"), QStringLiteral("appserver")})
        QCOMPARE(stepOf(both.json, channel, QStringLiteral("read")).value(QStringLiteral("result")).toString(),
                 QStringLiteral("stored exactly"));
    QCOMPARE(server.partNumbers(), QStringList{number});
    QCOMPARE(direct.partNumbers(), QStringList());
}

void tst_Check::freeStatementKept_data()
{
    addDatabaseKindRows();
}

void tst_Check::freeStatementKept()
{
    QFETCH(QString, kind);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    CheckHome home(db.connectionString(), db.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    const QString statement = QStringLiteral("  insert into test_P (pnumber,pname) values ('F0001', 'free')\r\n");

    // Sent as typed, less the blanks around it; nothing read back or deleted.
    const CheckRun direct = home.run({QStringLiteral("--direct"), QStringLiteral("--json"),
                                      QStringLiteral("--statement"), statement});
    QCOMPARE(direct.status, 0);
    QCOMPARE(stepResults(direct.json),
             QStringList({QStringLiteral("direct open done"), QStringLiteral("direct statement done")}));
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("F0001")});

    const CheckRun server = home.run({QStringLiteral("--appserver"), QStringLiteral("--json"),
                                      QStringLiteral("--statement"), statement});
    QCOMPARE(server.status, 2);
    QCOMPARE(stepResults(server.json),
             QStringList({QStringLiteral("appserver open done"), QStringLiteral("appserver statement failed")}));
    QCOMPARE(db.column(QStringLiteral("TEST_P"), QStringLiteral("PNAME"), QStringLiteral("PNUMBER")),
             QStringList{QStringLiteral("free")});
}

void tst_Check::noAnswerEndsAtTheTimeout_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("busAddress"); // testtool.conf's [appserver] BusAddress
    QTest::newRow("silent-tcp-port") << QStringLiteral("direct") << QStringLiteral("open") << QString() << QString();
    QTest::newRow("never-replying-server") << QStringLiteral("appserver") << QStringLiteral("insert")
                                           << QStringLiteral("it may still store the row") << QString();
    // A bus whose program starts and never says a word.
    QTest::newRow("silent-bus") << QStringLiteral("appserver") << QStringLiteral("open") << QString()
                                << QStringLiteral("unixexec:path=/bin/sleep,argv1=20");
}

void tst_Check::noAnswerEndsAtTheTimeout()
{
    QFETCH(QString, channel);
    QFETCH(QString, step);
    QFETCH(QString, note);
    QFETCH(QString, busAddress);
    SilentListener listener;
    QVERIFY2(listener.error().isEmpty(), qPrintable(listener.error()));
    const QString silentDatabase =
        QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=none;Uid=none;").arg(listener.port());
    CheckHome home(silentDatabase, silentDatabase);
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    if (!busAddress.isEmpty()) {
        QFile settings(home.home.path() + QStringLiteral("/testtool/testtool.conf"));
        QVERIFY(settings.open(QIODevice::Append));
        QVERIFY(settings.write("[appserver]\nBusAddress=" + busAddress.toUtf8() + '\n') > 0);
    }
    // The reference server's name, owned on the check's bus by an object that never replies.
    const QString connectionName = QStringLiteral("silent-server");
    QDBusConnection bus = QDBusConnection::connectToBus(home.bus.address(), connectionName);
    QVERIFY(bus.isConnected());
    SilentServerObject silent;
    QVERIFY(bus.registerVirtualObject(QLatin1String(busnames::objectPath), &silent));
    QVERIFY(bus.registerService(busnames::forClassId(QLatin1String(referenceserver::classId))));

    const CheckRun run = home.run({QStringLiteral("--") + channel, QStringLiteral("--timeout"), QStringLiteral("2"),
                                   QStringLiteral("--json")});
    QDBusConnection::disconnectFromBus(connectionName);
    QVERIFY2(run.jsonError.isEmpty(), qPrintable(run.jsonError));
    QCOMPARE(run.status, 2);
    const QStringList results = stepResults(run.json);
    QCOMPARE(results.last(), channel + QLatin1Char(' ') + step + QStringLiteral(" no answer"));
    const QString message = stepOf(run.json, channel, step).value(QStringLiteral("message")).toString();
    QVERIFY2(message.startsWith(QStringLiteral("no answer within 2 s")), qPrintable(message));
    QVERIFY2(message.contains(note), qPrintable(message));
}

void tst_Check::couldNotRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("readableSecret");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown-option") << QStringList{QStringLiteral("--frobnicate")} << false
                                    << QStringLiteral("Unknown option 'frobnicate'.");
    QTest::newRow("timeout-zero") << QStringList{QStringLiteral("--timeout"), QStringLiteral("0")} << false
                                  << QStringLiteral("--timeout: '0' is not a whole number");
    QTest::newRow("readable-password") << QStringList{QStringLiteral("--json")} << true
                                       << QStringLiteral("testtool.conf");
}

void tst_Check::couldNotRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, readableSecret);
    QFETCH(QString, said);
    CheckHome home(QStringLiteral("Driver=SQLite3;Database=/nonexistent/x.db;Pwd=hidden1234;"), QString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    if (readableSecret)
        QVERIFY(QFile::setPermissions(home.home.path() + QStringLiteral("/testtool/testtool.conf"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    const CheckRun run = home.run(arguments);
    QCOMPARE(run.status, 3);
    if (readableSecret) {
        QVERIFY2(run.jsonError.isEmpty(), qPrintable(run.jsonError));
        QCOMPARE(run.json.value(QStringLiteral("state")).toString(), QStringLiteral("UNKNOWN"));
        QVERIFY2(run.json.value(QStringLiteral("message")).toString().contains(said), run.output.constData());
        QVERIFY(!run.output.contains("hidden1234"));
    } else {
        QVERIFY2(run.errors.contains(said.toUtf8()), run.errors.constData());
        QVERIFY(run.errors.contains("Usage: testtool-check"));
        QCOMPARE(run.output, QByteArray());
    }
}

QTEST_GUILESS_MAIN(tst_Check)
#include "tst_check.moc"
