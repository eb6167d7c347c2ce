/*
 * Runs the testtool-check program as a child process and compares its exit status, its answer in
 * lines or JSON, and the rows left in a database with what is expected. A typical test sets up a
 * TestDatabase, puts its connection string into a CheckHome (settings plus a private bus) or a
 * MonitorSettings file, starts the check through CheckHome::run or runAsMonitor, and reads the
 * resulting CheckRun with stepResults, stepOf or readPluginAnswer. Setup errors are verified
 * before the run, because a home or database that failed to come up would otherwise look like a
 * failing check. The installed copy that monitorCheck makes on first use is shared by later
 * monitor runs.
 */
#include "busnames.h"
#include "databasekinds.h"
#include "privatebus.h"
#include "referenceserver.h"
#include "silentlistener.h"
#include "testdatabase.h"
#include "toolinstance.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

#include <csignal>
#include <unistd.h>

namespace {

// The name the check inserts unless told otherwise, as its manual page gives it.
const QString defaultName = QStringLiteral("鋼管  1\"'\\𠀋😀");

// What one run of the check left behind. A run that did not start, did not end in time or was
// killed by a signal leaves the defaults, so its status of -1 matches none of the statuses 0 to 3
// that the tests expect.
struct CheckRun
{
    int status = -1;
    QByteArray output;
    QByteArray errors;
    // Filled by CheckHome::run only when the arguments hold --json. It stays empty when the output
    // does not parse or is not an object, so tests look at jsonError first to get the parser's
    // reason instead of a row of empty values.
    QJsonObject json;
    QString jsonError;
};

// Both channels' settings in a home of their own, and a private bus whose servers read them.
class CheckHome
{
public:
    // A failure is kept in error rather than thrown, and the bus is then not started. Every test
    // has to verify that error is empty before it calls run.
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
        // Starts from the suite's own environment, so whatever session bus address the suite has
        // is still in the result. checkEnvironment() overwrites that entry, and a test that wants
        // no bus address has to remove it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        return environment;
    }
    QString dataHome() const { return home.path() + QStringLiteral("/data"); }

    // environment() on this home's bus.
    QProcessEnvironment checkEnvironment() const
    {
        QProcessEnvironment checkEnvironment = environment();
        checkEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        return checkEnvironment;
    }

    CheckRun run(const QStringList &arguments) { return run(arguments, checkEnvironment()); }

    // The environment and the program can be replaced for one run: librariesLoadedByChannel adds
    // loader variables, serverChannelModuleMissing runs a copy of the program from another
    // directory.
    CheckRun run(const QStringList &arguments, const QProcessEnvironment &checkEnvironment,
                 const QString &program = QStringLiteral(TESTTOOL_CHECK))
    {
        QProcess process;
        process.setProcessEnvironment(checkEnvironment);
        process.start(program, arguments);
        CheckRun run;
        // False after 180 s or when the program could not be started, and a crash shows only in
        // exitStatus. Either way the default CheckRun goes back; a process still running is killed
        // as the QProcess is destroyed.
        if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.status = process.exitCode();
        run.output = process.readAllStandardOutput();
        run.errors = process.readAllStandardError();
        if (arguments.contains(QStringLiteral("--json"))) {
            QJsonParseError parseError;
            // A parse error gives a null document, whose object() is an empty object. Later
            // lookups then yield empty strings and zeros instead of failing, which is why the
            // error text is kept beside it.
            const QJsonDocument document = QJsonDocument::fromJson(run.output, &parseError);
            run.jsonError = parseError.error == QJsonParseError::NoError ? QString() : parseError.errorString();
            run.json = document.object();
        }
        return run;
    }

    // Must stay declared before bus, whose initialiser asks it for the socket path. Members are
    // destroyed in reverse order, so the bus goes away before the home its socket path comes from.
    ToolHome home;
    PrivateBus bus{home.busSocket()};
    QString error;

private:
    void startBus()
    {
        // Has to come before start(), since a process gets its environment when it is started and
        // servers on this bus are to find this home's settings. A start that fails is reported
        // through error, the same field the constructor uses.
        bus.setEnvironment(environment());
        bus.start(&error);
    }
};

// The steps of a JSON answer as "channel step result".
QStringList stepResults(const QJsonObject &answer)
{
    // Keeps the order of the answer, so comparing the whole list also proves that no step is
    // absent, extra or out of turn. A step {"channel": "direct", "step": "open", "result": "done"}
    // becomes "direct open done"; a key that is absent leaves an empty word.
    QStringList results;
    for (const QJsonValue &step : answer.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject object = step.toObject();
        results << object.value(QStringLiteral("channel")).toString() + QLatin1Char(' ')
                + object.value(QStringLiteral("step")).toString() + QLatin1Char(' ')
                + object.value(QStringLiteral("result")).toString();
    }
    return results;
}

// Gives the first step that matches both names, or an empty object when there is none. A test
// comparing a field of that empty object sees an empty string and fails there, without a separate
// check for the step.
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
    // Counts in code points, not in QString's UTF-16 units. A character beyond U+FFFF takes two
    // units but must count as one, or the position of every character after it would be off.
    const QList<uint> codePoints = name.toUcs4();
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        // With highest 0x7E the first character 鋼, U+92FC, lies above the limit and gives "PNAME 1
        // U+92FC U+003F"; positions count from 1. The hexadecimal number is padded to at least
        // four digits, so 0xA5 would read U+00A5, while longer numbers keep all their digits.
        if (codePoints.at(i) > highest)
            expected << QStringLiteral("PNAME %1 U+%2 U+003F")
                            .arg(i + 1)
                            .arg(QString::number(codePoints.at(i), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return expected;
}

// Brings the differences of a read step into the very form questionMarksFor() builds, "column
// character sent stored", so that the two lists can be compared directly. The two must change
// together. A step without differences gives an empty list.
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

// The full sequence of a run without --keep where both channels succeed: the direct channel goes
// through all four steps before the server's begins, and each deletes its row only after reading
// it back.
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
    // Returning true tells QtDBus that the message has been dealt with, so it sends nothing. With
    // false it would answer with a D-Bus error, and the caller would get a quick failure in place
    // of the silence this object is there to produce.
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

// The first line of a plugin's answer, read by the monitoring plugins' grammar:
// "SERVICE STATE - text | 'label'=value[UOM];[warn];[crit];[min];[max] ...".
struct PerformanceValue
{
    QString value; // a number, or "U"
    QString unit;
    QString warning;
    QString critical;
    QString minimum;
    QString maximum;
};

// The parsed form of a plugin's answer. A test has to look at fault before anything else, because
// after a fault the other fields may be empty or filled only in part.
struct PluginLine
{
    QString state;
    QString text;
    // Kept beside values because a QHash has no order, and monitors see the labels in the order
    // printed. A label printed twice also shows here, while in values the second entry replaces
    // the first.
    QStringList labels; // in order
    QHash<QString, PerformanceValue> values;
    QString fault; // what breaks the grammar; empty for none
};

// Checks the whole output for size and stray separators, then takes the first line apart with one
// expression for the line and one for each performance item. The first two checks only note a
// fault and read on; a line or item that does not match ends the reading at once and replaces any
// fault noted before.
PluginLine readPluginAnswer(const QByteArray &output)
{
    PluginLine line;
    // The limit counts bytes, not characters: 4095 pass and 4096 do not.
    if (output.size() >= 4096)
        line.fault = QStringLiteral("%1 bytes, over the 4 KB a monitor keeps").arg(output.size());
    // Splitting yields at least one element even for empty output, so first() further down is
    // valid. An empty answer then fails the expression for the first line and is reported as such.
    const QList<QByteArray> lines = output.split('\n');
    // Starts at the second line, since the first may hold one '|' before its performance data.
    // Monitoring systems also read performance data after a '|' in the later lines, so one
    // appearing there in plain text would be misread. The message counts lines from 1.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).contains('|'))
            line.fault = QStringLiteral("a '|' in line %1").arg(i + 1);
    }
    static const QRegularExpression form(
        QStringLiteral("^TESTTOOL (OK|WARNING|CRITICAL|UNKNOWN) - ([^|]+?)(?: \\| (.*))?$"));
    // For "TESTTOOL OK - direct stored exactly on X | time=12ms;;;0" the captures are "OK",
    // "direct stored exactly on X" and "time=12ms;;;0". The text may not contain a '|' itself.
    // Without performance data the third capture is empty, the loop below does nothing, and labels
    // stays empty without a fault.
    const QRegularExpressionMatch match = form.match(QString::fromUtf8(lines.first()));
    if (!match.hasMatch()) {
        line.fault = QStringLiteral("not a plugin's first line: ") + QString::fromUtf8(lines.first());
        return line;
    }
    line.state = match.captured(1);
    line.text = match.captured(2);
    // Takes one item apart: "direct_insert=12.5ms;100000;0;0" gives the label direct_insert, value
    // 12.5, unit ms, warning 100000, critical 0, minimum 0 and no maximum. Trailing fields may be
    // left off and inner ones left empty, so "time=12ms;;;0" has a minimum but no thresholds.
    static const QRegularExpression datum(QStringLiteral(
        "^('[^'=]+'|[^'= ]+)=(U|-?[0-9]+(?:\\.[0-9]+)?)(us|ms|s|%|B|KB|MB|TB|c)?"
        "(?:;([0-9.]*))?(?:;([0-9.]*))?(?:;([0-9.]*))?(?:;([0-9.]*))?$"));
    for (const QString &item : match.captured(3).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch found = datum.match(item);
        // The expression alone would let "U" be followed by a unit, as in "direct_read=Ums". An
        // unmeasured value has no unit, so that combination is refused here.
        if (!found.hasMatch() || (found.captured(2) == QLatin1String("U") && !found.captured(3).isEmpty())) {
            line.fault = QStringLiteral("not performance data: ") + item;
            return line;
        }
        line.labels << found.captured(1);
        line.values.insert(found.captured(1), {found.captured(2), found.captured(3), found.captured(4),
                                               found.captured(5), found.captured(6), found.captured(7)});
    }
    return line;
}

// The top-level keys of every JSON answer, of a run and of a refusal alike.
const QStringList answerKeys{QStringLiteral("message"),  QStringLiteral("milliseconds"), QStringLiteral("partName"),
                             QStringLiteral("partNumber"), QStringLiteral("partNumbers"), QStringLiteral("path"),
                             QStringLiteral("rowsMayRemain"),
                             QStringLiteral("state"),    QStringLiteral("status"),       QStringLiteral("steps"),
                             QStringLiteral("summary")};

// The labels expected of a --direct run, in printed order: the time of the whole run, then one per
// step. They are expected even for steps that did not run. metricsForTheTextfileCollector uses the
// list without its first entry.
const QStringList directLabels{QStringLiteral("time"), QStringLiteral("direct_open"), QStringLiteral("direct_insert"),
                               QStringLiteral("direct_read"), QStringLiteral("direct_delete")};

// A testtool.conf of its own for one path, owned by the user the check runs as.
class MonitorSettings
{
public:
    // Writes the file, restricts it to its owner and, under root, hands it to the user the check
    // will run as. The outcome is in ok, which tests verify before using path().
    explicit MonitorSettings(const QString &connectionString)
    {
        QString quoted = connectionString;
        // Backslashes must be doubled before quotes are escaped. For a\"b the text a\\\"b results;
        // the other way round, the backslash just put before a quote would itself be doubled, and
        // the quote would end the value early.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        QFile file(path());
        // Each part runs only if the one before succeeded. Access for the owner alone matters
        // because the check refuses settings with a password that others can read, as the
        // readable-password row of couldNotRun shows.
        ok = dir.isValid() && file.open(QIODevice::WriteOnly)
            && file.write("[direct]\nConnectionString = \"" + quoted.toUtf8() + "\"\n") > 0
            && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Writes out what QFile still holds in its buffer. The file object would do so only at the
        // end of the constructor, and nothing should depend on that once the check reads the file
        // from another process.
        file.close();
        // Both the directory and the file have to change hands: a QTemporaryDir admits only its
        // owner, so a readable file inside it would still be out of reach for the user that
        // startAsMonitor() switches to. Without root no switch takes place and the owner is
        // already right.
        if (geteuid() == 0)
            ok = ok && chown(QFile::encodeName(dir.path()).constData(), monitorUser, monitorUser) == 0
                && chown(QFile::encodeName(path()).constData(), monitorUser, monitorUser) == 0;
    }
    QString path() const { return dir.filePath(QStringLiteral("path.conf")); }

    QTemporaryDir dir;
    bool ok = false;
    // nobody: a monitor's user is not root.
    static constexpr uid_t monitorUser = 65534;
};

// Either both paths are set or both are empty, so testing program alone is enough to know whether
// the copy succeeded.
struct CheckCopy
{
    QString program;
    QString module;
};

// The program and its server channel module copied into directory, laid out as the build
// lays them out; empty paths when that fails.
CheckCopy copyOfCheck(const QString &directory)
{
    const QString source = QStringLiteral(TESTTOOL_CHECK);
    // The module keeps its place relative to the program, where the copied program will look for
    // it. With a program in /b/bin and a module /b/lib/m.so the relative path is ../lib/m.so, and
    // a copy into /d goes to /d/bin/../lib/m.so, cleaned to /d/lib/m.so.
    const CheckCopy copy{directory + QStringLiteral("/bin/testtool-check"),
                         QDir::cleanPath(directory + QStringLiteral("/bin/")
                                         + QFileInfo(source).dir().relativeFilePath(QStringLiteral(TESTTOOL_CHECK_MODULE)))};
    // The directories come first because QFile::copy does not create them. It does not overwrite
    // an existing file either, so directory should be a new one.
    const bool copied = QDir().mkpath(QFileInfo(copy.program).path()) && QDir().mkpath(QFileInfo(copy.module).path())
        && QFile::copy(source, copy.program) && QFile::copy(QStringLiteral(TESTTOOL_CHECK_MODULE), copy.module);
    return copied ? copy : CheckCopy{};
}

// The execute bits are there for the directory this is applied to: without them another user could
// not enter it, whatever the permissions of the files inside.
constexpr QFile::Permissions readableByAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// The check as a monitor's host has it: where the monitor's user may read it, the server
// channel's module included (it is read, not only run). A build tree in root's home is not
// readable to anybody else.
const QString &monitorCheck()
{
    // Static, so that the copy is made once and lives until the suite ends, when the directory is
    // removed. Tests that alter the installation, such as serverChannelModuleUnreadable, have to
    // make a copy of their own.
    static QTemporaryDir installed;
    // Runs on the first call only. When the directory cannot be made or opened to others, or the
    // copy fails, the path stays empty for the rest of the suite and no second attempt follows.
    static const QString program = [] {
        if (!installed.isValid() || !QFile::setPermissions(installed.path(), readableByAll))
            return QString();
        return copyOfCheck(installed.path()).program;
    }();
    return program;
}

// The check as a monitor starts it: no environment (env -i), no terminal, standard input
// closed, and, where the suite runs as root, as nobody.
void startAsMonitor(QProcess &process, const QStringList &arguments, const QString &program = monitorCheck())
{
    QStringList command{QStringLiteral("-i")};
    // The numbers must agree with MonitorSettings::monitorUser, or the check could not read a
    // settings file open to its owner alone. Clearing the groups drops root's supplementary ones,
    // and the "--" ends setpriv's own options before the check's command line begins.
    if (geteuid() == 0)
        command << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534")
                << QStringLiteral("--clear-groups") << QStringLiteral("--");
    command << program << arguments;
    // Both env and setpriv replace themselves with the program they are given instead of starting
    // a child. The process id QProcess knows is therefore the check's own, which matters when a
    // test sends it a signal.
    process.start(QStringLiteral("env"), command);
    process.waitForStarted();
    process.closeWriteChannel();
}

// Unlike CheckHome::run it never fills json, so callers read the output with readPluginAnswer(). A
// run that takes more than 120 s or ends by a signal comes back with status -1.
CheckRun runAsMonitor(const QStringList &arguments, const QString &program = monitorCheck())
{
    QProcess process;
    startAsMonitor(process, arguments, program);
    CheckRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

// An insert that takes 4 s: a trigger that sleeps.
QStringList slowInsert(const QString &kind, const TestDatabase &db)
{
    // The 4 s lie between the 2 s timeout nothingLeftBehind gives the check and the 6 s after
    // which it looks for the row. A change to one of these times has to keep that order, or the
    // test could no longer tell a cancelled insert from one still running.
    if (kind == QLatin1String("postgresql"))
        return {QStringLiteral("create function slow_insert() returns trigger language plpgsql as $$ begin "
                               "perform pg_sleep(4); return new; end $$"),
                QStringLiteral("create trigger slow_insert before insert on test_p for each row execute function "
                               "slow_insert()")};
    // The result of sleep() goes into a user variable because a MariaDB trigger may not return a
    // result set, which a plain select would do.
    return {QStringLiteral("create trigger slow_insert before insert on %1 for each row set @slept = sleep(4)")
                .arg(db.table(QStringLiteral("TEST_P")))};
}

} // namespace

// Qt Test calls the private slots in the order declared and runs a slot once per row of the
// function with the same name and _data at its end. The tests set up their databases and homes
// inside the slot, so each row starts afresh.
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
    void asAMonitorRunsIt_data();
    void asAMonitorRunsIt();
    void aMonitorWithoutSettingsIsTold();
    void nothingLeftBehind_data();
    void nothingLeftBehind();
    void metricsForTheTextfileCollector();
    void verboseDescribesThePath();
    void librariesLoadedByChannel_data();
    void librariesLoadedByChannel();
    void serverChannelModuleMissing_data();
    void serverChannelModuleMissing();
    void serverChannelModuleUnreadable();
    void serverChannelReadsTheNamedSettings_data();
    void serverChannelReadsTheNamedSettings();
};

// An embedded database made by the default setup must come through a run of both channels with the
// row it had before, and nothing added.
void tst_Check::embeddedDefaultLeftAsItWas()
{
    CheckHome home;
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    QProcess setup;
    // Uses environment() so that the setup writes into this home instead of the settings and data
    // of whoever runs the suite.
    setup.setProcessEnvironment(home.environment());
    setup.start(QStringLiteral(TESTTOOL_SETUP_DEFAULT), {});
    QVERIFY(setup.waitForFinished(60000));
    QCOMPARE(setup.exitCode(), 0);
    const QString database = home.dataHome() + QStringLiteral("/testtool/testtool.sqlite");
    QVERIFY(QFile::exists(database));
    {
        // Reader and query live in a block of their own because removeDatabase() after it may only
        // be called once no object uses the connection; Qt warns and leaves queries unusable
        // otherwise.
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("embedded"));
        reader.setDatabaseName(QStringLiteral("Driver=SQLite3;Database=%1;").arg(database));
        QVERIFY2(reader.open(), qPrintable(reader.lastError().text()));
        QSqlQuery query(reader);
        QVERIFY(query.exec(QStringLiteral("insert into TEST_P (PNUMBER, PNAME) values ('P0001', 'there before')")));

        const CheckRun run = home.run({});
        QCOMPARE(run.status, 0);
        // Each channel's target named: the embedded file, the server's bus name.
        QVERIFY2(run.output.startsWith("TESTTOOL OK - direct stored exactly on " + database.toUtf8()
                                       + "; appserver stored exactly through "
                                       + busnames::forClassId(QLatin1String(referenceserver::classId)).toUtf8() + " | "),
                 run.output.constData());
        // Number and name are joined into one column, so a single comparison covers both. The one
        // row "P0001=there before" shows that the check removed its own rows from both channels
        // and left the earlier one untouched.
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
    // An empty driver keeps the connection string as TestDatabase gives it. Only the PostgreSQL
    // rows name one, so that both of its ODBC drivers have to carry the default name through
    // unchanged.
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
    // Compared before the status, so that a failure shows which step of which channel went wrong
    // rather than just a number.
    QCOMPARE(stepResults(json.json), bothChannelsExact);
    QCOMPARE(json.json.value(QStringLiteral("status")).toInt(), 0);
    QCOMPARE(json.status, 0);
    QCOMPARE(json.json.value(QStringLiteral("partName")).toString(), defaultName);
    QVERIFY(json.json.value(QStringLiteral("partNumber")).toString().size() <= 10);
    QCOMPARE(db.partNumbers(), QStringList());

    // The same in lines, the first one for a monitor; a new part number every run.
    const CheckRun text = home.run({});
    QCOMPARE(text.status, 0);
    const PluginLine line = readPluginAnswer(text.output);
    QVERIFY2(line.fault.isEmpty(), qPrintable(line.fault));
    QCOMPARE(line.state, QStringLiteral("OK"));
    QVERIFY2(line.text.startsWith(QStringLiteral("direct stored exactly on ")), qPrintable(line.text));
    QVERIFY2(line.text.contains(QStringLiteral("; appserver stored exactly through ")), qPrintable(line.text));
    QCOMPARE(line.labels, directLabels + QStringList({QStringLiteral("appserver_open"), QStringLiteral("appserver_insert"),
                                                      QStringLiteral("appserver_read"), QStringLiteral("appserver_delete")}));
    // A step that did not run would still have its label, with U as its value. Having the labels
    // is therefore not enough to show that all steps were timed.
    for (const QString &label : line.labels)
        QVERIFY2(line.values.value(label).value != QLatin1String("U"), qPrintable(label));
    // QJsonObject::keys() returns the keys sorted, so answerKeys has to be kept in alphabetical
    // order; a new key goes in at its sorted place.
    QCOMPARE(json.json.keys(), answerKeys);
    QVERIFY(!text.output.contains(json.json.value(QStringLiteral("partNumber")).toString().toUtf8()));
    QCOMPARE(db.partNumbers(), QStringList());
    // An empty password has to be left out, since every byte array contains the empty one and the
    // test would fail without anything having been disclosed.
    if (!db.password().isEmpty())
        QVERIFY(!(json.output + text.output + text.errors).contains(db.password().toUtf8()));
}

void tst_Check::keptAndDuplicate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("channel");
    // Pairs each database with each channel, which gives four rows, from sqlite-direct to
    // postgresql-appserver.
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
    // The number is fixed, not generated, so that running the same arguments twice must collide.
    // The quotes in the name have to survive being put into a statement.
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
    // The list ends at the failed insert. A delete after it would remove the row of the first run,
    // which has the same number.
    QCOMPARE(stepResults(duplicate.json),
             QStringList({channel + QStringLiteral(" open done"), channel + QStringLiteral(" insert failed")}));
    const QJsonObject insert = stepOf(duplicate.json, channel, QStringLiteral("insert"));
    // Provokes the same refusal on a connection of the test's own and takes the wording from
    // there, so that no database's message is written into the test. This insert has to fail too;
    // the name 'x' does not matter, because K0001 is what collides.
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
    // The highest code point that is stored unchanged. Every character of the default name above
    // it is expected back as "?", both for the trigger and for the Latin-1 columns.
    QTest::addColumn<uint>("highestKept");
    // Text the insert's first warning must contain; empty where no warning is looked for.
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
    // Guards against a test that proves nothing: with a name wholly within the limit the expected
    // list would be empty and would also match an answer without differences.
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
    // Both limits used by the rows, 0x7E and 0xFF, lie below U+92FC and U+7BA1, so the first two
    // characters are replaced in every row and one text serves them all.
    QVERIFY2(text.output.contains("PNAME stored differently: character 1 U+92FC 鋼 stored as U+003F ?; character 2 "
                                  "U+7BA1 管 stored as U+003F ?"),
             text.output.constData());
}

// A warning from the database turns the outcome into WARNING with status 1 even when the row comes
// back exactly. The read step still says "stored exactly"; only the summary and the insert step
// tell of the warning.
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

    // With the number given, the trigger's message is known beforehand: "part W0001 looked at". A
    // generated number could not be written into the expectation.
    const CheckRun run = home.run({QStringLiteral("--json"), QStringLiteral("--number"), QStringLiteral("W0001")});
    QVERIFY2(run.jsonError.isEmpty(), qPrintable(run.jsonError));
    QCOMPARE(run.status, 1);
    // The targets are left open: "[^;]+" runs from "on" to the semicolon before the server's half,
    // and "[^|]+" from "through" to the separator before the performance data.
    QVERIFY2(QRegularExpression(QStringLiteral("^TESTTOOL WARNING - direct stored exactly with warnings on [^;]+; "
                                               "appserver stored exactly with warnings through [^|]+ \\| "))
                 .match(run.json.value(QStringLiteral("summary")).toString())
                 .hasMatch(),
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

// The two channels point at separate databases. A check that read the server's row back through
// the direct connection would find nothing there, so a read reported as exact shows that each
// channel uses its own.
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
    // No number was given, so the one the check chose is taken from its answer. The row has to be
    // in the server's database and nowhere in the direct one.
    const QString number = kept.json.value(QStringLiteral("partNumber")).toString();
    QCOMPARE(server.partNumbers(), QStringList{number});
    QCOMPARE(direct.partNumbers(), QStringList());

    const CheckRun both = home.run({QStringLiteral("--json")});
    QCOMPARE(both.status, 0);
    for (const QString &channel : {QStringLiteral("direct"), QStringLiteral("appserver")})
        QCOMPARE(stepOf(both.json, channel, QStringLiteral("read")).value(QStringLiteral("result")).toString(),
                 QStringLiteral("stored exactly"));
    // The second run, without --keep, removes just what it inserted itself. The row kept by the
    // first run is still there, which would not be so if the delete took more than its own number.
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
    // Begins with two blanks and ends with a line break, so that a statement typed or piped in
    // with such surroundings is covered. The number is part of the text, which the check has to
    // send as it stands.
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
    // The same statement a second time, now through the server, has to fail on F0001, which the
    // direct run left in place. That failure and the single row afterwards show that the server's
    // channel reached the same database.
    QCOMPARE(server.status, 2);
    QCOMPARE(stepResults(server.json),
             QStringList({QStringLiteral("appserver open done"), QStringLiteral("appserver statement failed")}));
    QCOMPARE(db.column(QStringLiteral("TEST_P"), QStringLiteral("PNAME"), QStringLiteral("PNUMBER")),
             QStringList{QStringLiteral("free")});
}

// Each row stalls the check at a different point: while connecting to the database, while waiting
// for the server's reply to the insert, or while connecting to the bus.
void tst_Check::noAnswerEndsAtTheTimeout_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("step");
    // Further text the message must contain; left empty where there is none. After an insert
    // without a reply the row's fate is unknown, and the message has to say so.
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
    // Points the PostgreSQL driver at the listener's port, where its connection attempt gets no
    // reply. The credentials and database name are never put to use.
    const QString silentDatabase =
        QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=none;Uid=none;").arg(listener.port());
    CheckHome home(silentDatabase, silentDatabase);
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    if (!busAddress.isEmpty()) {
        // Appends, because the direct settings written by the home must remain. The bus address in
        // the file then has to win over the one in the environment, or the check would reach the
        // home's working bus.
        QFile settings(home.home.path() + QStringLiteral("/testtool/testtool.conf"));
        QVERIFY(settings.open(QIODevice::Append));
        QVERIFY(settings.write("[appserver]\nBusAddress=" + busAddress.toUtf8() + '\n') > 0);
    }
    // The reference server's name, owned on the check's bus by an object that never replies.
    const QString connectionName = QStringLiteral("silent-server");
    // A named connection of its own, apart from the process-wide session bus, so that it can be
    // closed by name and the next row can open another under the same name.
    QDBusConnection bus = QDBusConnection::connectToBus(home.bus.address(), connectionName);
    QVERIFY(bus.isConnected());
    SilentServerObject silent;
    // The object is registered before the service name. The other way round, a call arriving as
    // soon as the name is taken would find no object and get an error back at once.
    QVERIFY(bus.registerVirtualObject(QLatin1String(busnames::objectPath), &silent));
    QVERIFY(bus.registerService(busnames::forClassId(QLatin1String(referenceserver::classId))));

    const CheckRun run = home.run({QStringLiteral("--") + channel, QStringLiteral("--timeout"), QStringLiteral("2"),
                                   QStringLiteral("--json")});
    // Done before the first assertion on the result, because a failing Qt Test macro returns from
    // the function and would leave the connection open for the following row.
    QDBusConnection::disconnectFromBus(connectionName);
    QVERIFY2(run.jsonError.isEmpty(), qPrintable(run.jsonError));
    QCOMPARE(run.status, 2);
    const QStringList results = stepResults(run.json);
    // The step that got no answer must also be the last one listed: a channel that has gone silent
    // is not asked for anything more.
    QCOMPARE(results.last(), channel + QLatin1Char(' ') + step + QStringLiteral(" no answer"));
    const QString message = stepOf(run.json, channel, step).value(QStringLiteral("message")).toString();
    QVERIFY2(message.startsWith(QStringLiteral("no answer within 2 s")), qPrintable(message));
    // Holds for an empty note as well, since every string contains the empty one.
    QVERIFY2(message.contains(note), qPrintable(message));
}

void tst_Check::couldNotRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Whether the settings file is opened to group and others before the run, which the check must
    // refuse because the file holds a password.
    QTest::addColumn<bool>("readableSecret");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown-option") << QStringList{QStringLiteral("--frobnicate")} << false
                                    << QStringLiteral("wrong command line: Unknown option 'frobnicate'");
    // Even a command line that is refused must be answered in JSON when --json is on it, so that a
    // program reading the answer does not suddenly get plain text.
    QTest::newRow("unknown-option-json") << QStringList{QStringLiteral("--json"), QStringLiteral("--frobnicate")}
                                         << false << QStringLiteral("Unknown option 'frobnicate'");
    QTest::newRow("timeout-zero") << QStringList{QStringLiteral("-t"), QStringLiteral("0")} << false
                                  << QStringLiteral("--timeout: '0' is not a whole number");
    QTest::newRow("warning-not-milliseconds") << QStringList{QStringLiteral("-w"), QStringLiteral("insert=fast")}
                                              << false << QStringLiteral("--warning: 'insert=fast' is neither");
    QTest::newRow("settings-not-a-file") << QStringList{QStringLiteral("--settings"), QStringLiteral("/nonexistent/a.conf")}
                                         << false << QStringLiteral("--settings: /nonexistent/a.conf is not a file");
    QTest::newRow("readable-password") << QStringList{QStringLiteral("--json")} << true
                                       << QStringLiteral("testtool.conf");
}

void tst_Check::couldNotRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, readableSecret);
    QFETCH(QString, said);
    // The password in the string is a marker to search the output for. The database path does not
    // exist, but these rows are to be refused before any step could run into that.
    CheckHome home(QStringLiteral("Driver=SQLite3;Database=/nonexistent/x.db;Pwd=hidden1234;"), QString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    if (readableSecret)
        QVERIFY(QFile::setPermissions(home.home.path() + QStringLiteral("/testtool/testtool.conf"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    // On standard output, in the answer's own form, where a monitor reads it.
    const CheckRun run = home.run(arguments);
    // A check that cannot run has to say so with status 3 and keep standard error empty, since a
    // monitor may show standard output alone.
    QCOMPARE(run.status, 3);
    QCOMPARE(run.errors, QByteArray());
    QVERIFY(!run.output.contains("hidden1234"));
    if (arguments.contains(QStringLiteral("--json"))) {
        QVERIFY2(run.jsonError.isEmpty(), qPrintable(run.jsonError));
        QCOMPARE(run.json.keys(), answerKeys);
        QCOMPARE(run.json.value(QStringLiteral("state")).toString(), QStringLiteral("UNKNOWN"));
        QVERIFY2(run.json.value(QStringLiteral("message")).toString().contains(said), run.output.constData());
    } else {
        // One line end means one line: a refusal adds no usage text after the line that the
        // monitor reads.
        QCOMPARE(run.output.count('\n'), 1);
        const PluginLine line = readPluginAnswer(run.output);
        QVERIFY2(line.fault.isEmpty(), qPrintable(line.fault));
        QCOMPARE(line.state, QStringLiteral("UNKNOWN"));
        QVERIFY2(line.text.contains(said), qPrintable(line.text));
    }
}

void tst_Check::asAMonitorRunsIt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("before"); // a statement run first; %1 is TEST_P
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    // Compared both ways in the test: labels listed here must report U, and all the others must
    // have a number.
    QTest::addColumn<QStringList>("unmeasured"); // labels that report U
    QTest::addColumn<QString>("thresholdLabel");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("critical");
    QTest::newRow("exact") << QStringList{QStringLiteral("--direct")} << QString() << 0
                           << QStringLiteral("direct stored exactly on ") << QStringList() << QString() << QString()
                           << QString();
    // A threshold without a step name applies to the whole run. With a limit of 0 ms any measured
    // time exceeds it, so the row does not depend on how fast the machine is.
    QTest::newRow("total-over-warning")
        << QStringList{QStringLiteral("--direct"), QStringLiteral("-w"), QStringLiteral("0")} << QString() << 1
        << QStringLiteral("time ") << QStringList() << QStringLiteral("time") << QStringLiteral("0") << QString();
    // Thresholds may name the step alone, "insert", or with its channel, "direct_insert"; both end
    // up on the label direct_insert. The time is under the warning of 100000 ms and over the
    // critical limit of 0 ms, and the critical one decides the status.
    QTest::newRow("step-over-critical")
        << QStringList{QStringLiteral("--direct"), QStringLiteral("--warning"), QStringLiteral("insert=100000"),
                       QStringLiteral("-c"), QStringLiteral("direct_insert=0")}
        << QString() << 2 << QStringLiteral("direct_insert ") << QStringList() << QStringLiteral("direct_insert")
        << QStringLiteral("100000") << QStringLiteral("0");
    // A failed insert: the steps after it did not run, their labels stay.
    QTest::newRow("insert-refused")
        << QStringList{QStringLiteral("--direct"), QStringLiteral("--number"), QStringLiteral("M0001")}
        << QStringLiteral("insert into %1 (PNUMBER, PNAME) values ('M0001', 'there')") << 2
        << QStringLiteral("direct insert failed") << QStringList{QStringLiteral("direct_read"), QStringLiteral("direct_delete")}
        << QString() << QString() << QString();
    // A monitor's environment has no session bus: not the path's fault.
    QTest::newRow("no-session-bus") << QStringList{QStringLiteral("--appserver")} << QString() << 3
                                    << QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set") << QStringList()
                                    << QString() << QString() << QString();
}

void tst_Check::asAMonitorRunsIt()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, before);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QStringList, unmeasured);
    QFETCH(QString, thresholdLabel);
    QFETCH(QString, warning);
    QFETCH(QString, critical);
    TestDatabase db(QStringLiteral("postgresql"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    // Puts a row with the number M0001 in place so that the check's own insert is refused. An
    // empty text means that the row of the test table starts with an empty database table.
    if (!before.isEmpty())
        QCOMPARE(db.exec(before.arg(db.table(QStringLiteral("TEST_P")))), QString());
    MonitorSettings settings(db.connectionString());
    QVERIFY(settings.ok);

    const CheckRun run = runAsMonitor(QStringList{QStringLiteral("--settings"), settings.path()} + arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.errors, QByteArray());
    const PluginLine line = readPluginAnswer(run.output);
    QVERIFY2(line.fault.isEmpty(), qPrintable(line.fault + QLatin1Char('\n') + QString::fromUtf8(run.output)));
    // The position in the array is the exit status a monitor expects: 0 OK, 1 WARNING, 2 CRITICAL,
    // 3 UNKNOWN. at() throws for a status beyond these instead of reading past the end.
    QCOMPARE(line.state, QString::fromLatin1(std::array{"OK", "WARNING", "CRITICAL", "UNKNOWN"}.at(status)));
    QVERIFY2(line.text.contains(said), qPrintable(line.text));
    // Without a run there are no times to compare, so the test stops here. The text has to offer
    // --direct as the way that works without a session bus.
    if (status == 3) {
        QVERIFY2(line.text.contains(QStringLiteral("--direct")), qPrintable(line.text));
        return;
    }
    QCOMPARE(line.labels, directLabels);
    for (const QString &label : directLabels) {
        const PerformanceValue value = line.values.value(label);
        // Both sides are truth values, so this fails for an unexpected U as well as for a number
        // where the step cannot have run. A U has no unit but still has its minimum of 0.
        QCOMPARE(value.value == QLatin1String("U"), unmeasured.contains(label));
        QCOMPARE(value.unit, unmeasured.contains(label) ? QString() : QStringLiteral("ms"));
        QCOMPARE(value.minimum, QStringLiteral("0"));
        // Thresholds appear on the one label they were set for. For all the other labels the
        // expected fields are empty, which would catch a limit spread over every step.
        QCOMPARE(value.warning, label == thresholdLabel ? warning : QString());
        QCOMPARE(value.critical, label == thresholdLabel ? critical : QString());
    }
    QVERIFY(!run.output.contains(db.password().toUtf8()) || db.password().isEmpty());
    // After insert-refused the row that was there first must remain: the check may not delete a
    // number it did not insert.
    QCOMPARE(db.partNumbers(), before.isEmpty() ? QStringList() : QStringList{QStringLiteral("M0001")});
}

// A monitor's environment has neither HOME nor settings of the check's own: not the path's
// fault, and the files named are the very ones read.
void tst_Check::aMonitorWithoutSettingsIsTold()
{
    // No --settings is given, and env -i leaves HOME unset, which is why the first path in the
    // expected text begins at the root directory. The test relies on a machine where neither file
    // named there has a direct connection string.
    const CheckRun run = runAsMonitor({QStringLiteral("--direct")});
    QCOMPARE(run.status, 3);
    QCOMPARE(run.errors, QByteArray());
    const PluginLine line = readPluginAnswer(run.output);
    QVERIFY2(line.fault.isEmpty(), qPrintable(line.fault + QLatin1Char('\n') + QString::fromUtf8(run.output)));
    QCOMPARE(line.state, QStringLiteral("UNKNOWN"));
    QVERIFY2(line.text.contains(QStringLiteral("no [direct] ConnectionString in /.config/testtool/testtool.conf, "
                                               "/etc/xdg/testtool/testtool.conf; ")),
             qPrintable(line.text));
    QVERIFY2(line.text.contains(QStringLiteral("--settings FILE")), qPrintable(line.text));
}

void tst_Check::nothingLeftBehind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("signal"); // 0: the check's own timeout
    QTest::addColumn<QString>("firstLine");
    for (const QString &kind : {QStringLiteral("postgresql"), QStringLiteral("mariadb")}) {
        QTest::addRow("%s-timeout", qPrintable(kind))
            << kind << 0 << QStringLiteral("TESTTOOL CRITICAL - direct insert: no answer within 2 s");
        // Being stopped from outside says nothing about the path, so the state is UNKNOWN, while
        // the check's own timeout on the same insert is CRITICAL.
        QTest::addRow("%s-sigterm", qPrintable(kind))
            << kind << int(SIGTERM) << QStringLiteral("TESTTOOL UNKNOWN - direct insert: stopped by SIGTERM");
    }
    // Nothing the check can do: the server cancels the statement of a client gone.
    QTest::newRow("postgresql-sigkill") << QStringLiteral("postgresql") << int(SIGKILL) << QString();
}

// Ends the check in the middle of a slow insert and then looks for the row. It must not turn up
// later, which means that the statement has to be cancelled on the server and not just abandoned
// by the client.
void tst_Check::nothingLeftBehind()
{
    QFETCH(QString, kind);
    QFETCH(int, signal);
    QFETCH(QString, firstLine);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    for (const QString &statement : slowInsert(kind, db))
        QCOMPARE(db.exec(statement), QString());
    MonitorSettings settings(db.connectionString());
    QVERIFY(settings.ok);

    // Started before the check, so that the elapsed time includes its start and the final wait is
    // reckoned from the earliest point possible.
    QElapsedTimer clock;
    clock.start();
    QProcess check;
    // For a signal the check gets 60 s, so that its own timeout cannot come first. Without one it
    // gets 2 s, which run out inside the 4 s insert.
    startAsMonitor(check, {QStringLiteral("--settings"), settings.path(), QStringLiteral("--direct"),
                           QStringLiteral("-t"), signal ? QStringLiteral("60") : QStringLiteral("2")});
    if (signal) {
        // Opened long since, and inside its 4 s insert.
        QTest::qWait(1500);
        QCOMPARE(::kill(pid_t(check.processId()), signal), 0);
    }
    QVERIFY(check.waitForFinished(60000));
    const QByteArray output = check.readAllStandardOutput();
    // SIGKILL cannot be caught, so there is neither a normal exit nor an answer to read; for that
    // row only the database is looked at.
    if (signal != SIGKILL) {
        QCOMPARE(check.exitStatus(), QProcess::NormalExit);
        const PluginLine line = readPluginAnswer(output);
        QVERIFY2(line.fault.isEmpty(), qPrintable(line.fault));
        QVERIFY2(output.startsWith(firstLine.toUtf8()), output.constData());
        QCOMPARE(line.labels, directLabels);
        // The check may say that rows may remain when it cannot tell. Here it did cancel the
        // insert, so such a remark would be wrong.
        QVERIFY2(!output.contains("may remain"), output.constData());
    }
    // Past the end of the insert, had it gone on.
    QTest::qWait(int(qMax<qint64>(0, 6000 - clock.elapsed())));
    QCOMPARE(db.partNumbers(), QStringList());
}

void tst_Check::metricsForTheTextfileCollector()
{
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    CheckHome home(db.connectionString(), db.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    QTemporaryDir collected;
    const QString metrics = collected.filePath(QStringLiteral("testtool.prom"));
    const QString settings = home.home.path() + QStringLiteral("/testtool/testtool.conf");

    // --settings is passed although the home's own file would be found anyway, so that the path
    // label of the samples is known exactly.
    const CheckRun run = home.run({QStringLiteral("--settings"), settings, QStringLiteral("--openmetrics"), metrics});
    QCOMPARE(run.status, 0);
    // Renamed into place: nothing else stays in the collector's directory.
    QCOMPARE(QDir(collected.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("testtool.prom")});

    // Prometheus' own parser: "family sample {labels} value" for every sample.
    QProcess parser;
    // Needs python3 with the prometheus_client module; without it the import fails and the exit
    // code test below reports the reason. Each sample is printed as name, type, labels as JSON and
    // value, parted by blanks.
    parser.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, json\n"
                                 "from prometheus_client.parser import text_string_to_metric_families\n"
                                 "for family in text_string_to_metric_families(open(sys.argv[1]).read()):\n"
                                 "    for sample in family.samples:\n"
                                 "        print(family.name, family.type, json.dumps(sample.labels, sort_keys=True), "
                                 "sample.value)\n"),
                  metrics});
    QVERIFY(parser.waitForFinished(30000));
    QVERIFY2(parser.exitCode() == 0, parser.readAllStandardError().constData());
    const QStringList samples = QString::fromUtf8(parser.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString path = QStringLiteral("\"path\": \"%1\"").arg(settings);
    QStringList steps;
    double endedAt = 0;
    for (const QString &sample : samples) {
        QVERIFY2(sample.contains(path), qPrintable(sample));
        // The labels contain blanks too, so only the first two words and the last are at fixed
        // places: name, type and value. Anything about the labels is matched against the whole
        // sample.
        const QStringList words = sample.split(QLatin1Char(' '));
        QCOMPARE(words.at(1), QStringLiteral("gauge"));
        if (words.first() == QLatin1String("testtool_check_step_seconds")) {
            // One pattern suffices because the parser script sorts the label names, which puts
            // "channel" ahead of "step" whatever order the file has them in.
            const QRegularExpressionMatch labels =
                QRegularExpression(QStringLiteral("\"channel\": \"(\\w+)\", .*\"step\": \"(\\w+)\"")).match(sample);
            QVERIFY2(labels.hasMatch(), qPrintable(sample));
            steps << labels.captured(1) + QLatin1Char('_') + labels.captured(2);
            QVERIFY2(words.last().toDouble() > 0 && words.last().toDouble() < 120, qPrintable(sample));
        } else if (words.first() == QLatin1String("testtool_check_status")) {
            QCOMPARE(words.last().toDouble(), 0.0);
        } else if (words.first() == QLatin1String("testtool_check_last_run_timestamp_seconds")) {
            endedAt = words.last().toDouble();
        }
    }
    // The samples keep the order of the run. Dropping the first direct label leaves out "time",
    // which is no step and has a metric of its own.
    QCOMPARE(steps, directLabels.mid(1) + QStringList({QStringLiteral("appserver_open"), QStringLiteral("appserver_insert"),
                                                       QStringLiteral("appserver_read"), QStringLiteral("appserver_delete")}));
    // The hour's leeway is generous, but it catches a time in milliseconds. If the sample is
    // absent, endedAt is still 0 and the comparison fails as well.
    QVERIFY(qAbs(endedAt - double(QDateTime::currentSecsSinceEpoch())) < 3600);
    // The blank at the end keeps longer metric names from being counted. A run over both channels
    // gives two status samples but one for the total seconds.
    QCOMPARE(samples.filter(QStringLiteral("testtool_check_status ")).size(), 2);
    QCOMPARE(samples.filter(QStringLiteral("testtool_check_seconds ")).size(), 1);
}

void tst_Check::verboseDescribesThePath()
{
    TestDatabase db(QStringLiteral("postgresql"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    CheckHome home(db.connectionString(), db.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));

    // -vv is the level that adds the details, settings_files among them; the -v run further down
    // must leave that entry out.
    const CheckRun json = home.run({QStringLiteral("-vv"), QStringLiteral("--json")});
    QCOMPARE(json.status, 0);
    const QJsonObject path = json.json.value(QStringLiteral("path")).toObject();
    const QJsonObject direct = path.value(QStringLiteral("direct")).toObject();
    const QJsonObject server = path.value(QStringLiteral("appserver")).toObject();
    QCOMPARE(direct.value(QStringLiteral("database_product")).toString(), QStringLiteral("PostgreSQL"));
    QCOMPARE(direct.value(QStringLiteral("encryption")).toString(), QStringLiteral("none"));
    QVERIFY2(direct.value(QStringLiteral("settings_files")).toString().startsWith(home.home.path()),
             json.output.constData());
    QCOMPARE(server.value(QStringLiteral("bus_address")).toString(), home.bus.address());
    QCOMPARE(server.value(QStringLiteral("bus_name")).toString(),
             busnames::forClassId(QLatin1String(referenceserver::classId)));
    // The server's own connection, told by the server.
    QCOMPARE(server.value(QStringLiteral("database_product")).toString(), QStringLiteral("PostgreSQL"));
    // The process id comes as a string within the JSON. Text that is no number converts to 0, so
    // the comparison also refuses an empty or garbled entry.
    QVERIFY(server.value(QStringLiteral("server_pid")).toString().toLongLong() > 0);
    if (!db.password().isEmpty())
        QVERIFY(!json.output.contains(db.password().toUtf8()));

    const CheckRun text = home.run({QStringLiteral("-v")});
    QCOMPARE(text.status, 0);
    // In lines, each detail reads "channel name: value". The line breaks on both sides make sure
    // that it is a line of its own and not part of another.
    QVERIFY2(text.output.contains("\ndirect database_product: PostgreSQL\n"), text.output.constData());
    QVERIFY2(!text.output.contains("settings_files"), text.output.constData());
}

void tst_Check::librariesLoadedByChannel_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QStringList>("notLoaded");
    // Serves both rows: the libraries that a --direct run must not load are the ones that a run of
    // both channels has to.
    const QStringList busLibraries{QStringLiteral("testtool-check-appserver.so"), QStringLiteral("libQt6DBus.so"),
                                   QStringLiteral("libdbus-1.so")};
    // A monitor's every-minute --direct run pays for no D-Bus library.
    QTest::newRow("direct") << QStringList{QStringLiteral("--direct")} << QStringList{QStringLiteral("libodbc.so")}
                            << busLibraries;
    QTest::newRow("both") << QStringList() << busLibraries + QStringList{QStringLiteral("libodbc.so")} << QStringList();
}

// Which libraries a run loads, as the dynamic loader tells it.
void tst_Check::librariesLoadedByChannel()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, notLoaded);
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    CheckHome home(db.connectionString(), db.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    QProcessEnvironment environment = home.checkEnvironment();
    // Makes the dynamic loader of glibc report each file it loads. LD_DEBUG_OUTPUT sends the
    // reports to files, without which they would be mixed into the program's own output.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), logs.filePath(QStringLiteral("ld")));

    const CheckRun run = home.run(arguments, environment);
    QVERIFY2(run.status == 0, run.output.constData());
    // The loader writes LD_DEBUG_OUTPUT.PID for each process of the environment: the check's
    // is the one that loads what the check needs.
    QByteArray log;
    for (const QString &name : QDir(logs.path()).entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Picks the logs in which the check itself asks for a library. The blank after the path
        // makes the name end there, so a longer name that begins the same way does not count.
        if (text.contains("needed by " TESTTOOL_CHECK " "))
            log += text;
    }
    // An empty log contains no library at all, so without this the "not loaded" part would pass
    // when no log had been found.
    QVERIFY(!log.isEmpty());
    for (const QString &library : loaded)
        QVERIFY2(log.contains(library.toUtf8()), qPrintable(library));
    // The names are searched for without a version number, so that "libdbus-1.so" also matches a
    // file name with one behind it.
    for (const QString &library : notLoaded)
        QVERIFY2(!log.contains(library.toUtf8()), qPrintable(library));
}

void tst_Check::serverChannelModuleMissing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("direct-needs-none") << QStringList{QStringLiteral("--direct")} << 0
                                       << QStringLiteral("direct stored exactly on ");
    QTest::newRow("appserver-is-unknown") << QStringList{QStringLiteral("--appserver")} << 3
                                          << QStringLiteral("the server channel's module cannot be loaded: ");
    // With both channels asked for, the whole answer is UNKNOWN although the direct one could have
    // run by itself.
    QTest::newRow("both-are-unknown") << QStringList() << 3
                                      << QStringLiteral("the server channel's module cannot be loaded: ");
}

// A program whose server channel module is not where it belongs, as after a copy of the
// program alone or a broken install: not the path's fault.
void tst_Check::serverChannelModuleMissing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    CheckHome home(db.connectionString(), db.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    // Only the program is copied, into bin, and no lib directory is made next to it. The check
    // then looks for its module relative to the copy and finds none there.
    QTemporaryDir copy;
    const QString program = copy.filePath(QStringLiteral("bin/testtool-check"));
    QVERIFY(copy.isValid() && QDir(copy.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QFile::copy(QStringLiteral(TESTTOOL_CHECK), program));

    const CheckRun run = home.run(arguments, home.checkEnvironment(), program);
    QCOMPARE(run.status, status);
    QCOMPARE(run.errors, QByteArray());
    const PluginLine line = readPluginAnswer(run.output);
    QVERIFY2(line.fault.isEmpty(), qPrintable(line.fault + QLatin1Char('\n') + QString::fromUtf8(run.output)));
    QVERIFY2(line.text.contains(said), qPrintable(line.text));
    if (status == 3) {
        // Which file, why, and what to do.
        QVERIFY2(line.text.contains(copy.path() + QStringLiteral("/lib")), qPrintable(line.text));
        QVERIFY2(line.text.contains(QStringLiteral("No such file or directory")), qPrintable(line.text));
        QVERIFY2(line.text.contains(QStringLiteral("reinstall testtool, or check the direct channel alone with --direct")),
                 qPrintable(line.text));
    }
    // Also holds for the run refused with both channels asked for: nothing may be inserted by the
    // direct one and then left.
    QCOMPARE(db.partNumbers(), QStringList());
}

// A module that the user the check runs as may not read: which file, and what to let that
// user do; reinstalling would not mend it.
void tst_Check::serverChannelModuleUnreadable()
{
    // An installation of its own, because the permissions of the module are changed below and the
    // one from monitorCheck() is used by other tests.
    QTemporaryDir installed;
    QVERIFY(installed.isValid() && QFile::setPermissions(installed.path(), readableByAll));
    const CheckCopy copy = copyOfCheck(installed.path());
    QVERIFY(!copy.program.isEmpty());
    // Takes reading away from everybody, the owner included, so the test works with and without
    // root. Under root it relies on runAsMonitor() changing to another user, since root may read a
    // file whatever its permissions.
    QVERIFY(QFile::setPermissions(copy.module, QFile::WriteOwner));

    // Neither settings nor a session bus are given, yet the answer has to be about the module: it
    // is needed before either of them can matter to the server's channel.
    const CheckRun run = runAsMonitor({QStringLiteral("--appserver")}, copy.program);
    QCOMPARE(run.status, 3);
    QCOMPARE(run.errors, QByteArray());
    const PluginLine line = readPluginAnswer(run.output);
    QVERIFY2(line.fault.isEmpty(), qPrintable(line.fault + QLatin1Char('\n') + QString::fromUtf8(run.output)));
    QCOMPARE(line.state, QStringLiteral("UNKNOWN"));
    QVERIFY2(line.text.contains(QStringLiteral("the server channel's module %1 may not be read by this user "
                                               "(Permission denied): let the user read it")
                                    .arg(copy.module)),
             qPrintable(line.text));
}

void tst_Check::serverChannelReadsTheNamedSettings_data()
{
    QTest::addColumn<QString>("settings"); // %1 is the bus's address
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // FILE is the settings file
    // %1 is filled with the address of the home's bus, so that the check can reach it only by way
    // of this file.
    QTest::newRow("its-bus") << QStringLiteral("[appserver]\nBusAddress = \"%1\"\n") << 0
                             << QStringLiteral("TESTTOOL OK - appserver stored exactly through ");
    // Refused by the server channel's own reading of the file, in the file's words.
    QTest::newRow("tcp-refused") << QStringLiteral("[appserver]\nBusAddress = \"tcp:host=127.0.0.1,port=1\"\n") << 3
                                 << QStringLiteral("TESTTOOL UNKNOWN - the check could not run: FILE, line 2: [appserver] "
                                                   "BusAddress is a TCP address");
}

// The server channel's settings come from the file the check is told of, as the direct
// channel's do: its bus named there, none in the environment.
void tst_Check::serverChannelReadsTheNamedSettings()
{
    QFETCH(QString, settings);
    QFETCH(int, status);
    QFETCH(QString, said);
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    CheckHome home(db.connectionString(), db.connectionString());
    QVERIFY2(home.error.isEmpty(), qPrintable(home.error));
    // The named file lies outside the home and has only an [appserver] section. The server itself
    // still takes its database from the home's settings, through the bus's environment.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("server.conf")));
    QVERIFY(dir.isValid() && file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(settings.arg(home.bus.address()).toUtf8()) > 0);
    file.close();
    QProcessEnvironment environment = home.environment();
    // environment() is built on the suite's own and may carry the address of a real session bus.
    // Left in, it could let the check succeed without reading the bus address from the file.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    const CheckRun run =
        home.run({QStringLiteral("--appserver"), QStringLiteral("--settings"), file.fileName(), QStringLiteral("-vv")},
                 environment);
    QVERIFY2(run.status == status, run.output.constData());
    // The file's name is known only at run time, so the expected text holds a placeholder until
    // here.
    said.replace(QLatin1String("FILE"), file.fileName());
    QVERIFY2(QString::fromUtf8(run.output).startsWith(said), run.output.constData());
    if (status == 0)
        QVERIFY2(run.output.contains("\nappserver bus_address: " + home.bus.address().toUtf8() + '\n'),
                 run.output.constData());
    QCOMPARE(db.partNumbers(), QStringList());
}

// Provides a main() with a QCoreApplication, so the suite needs no display. The moc output is
// included after it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_Check)
#include "tst_check.moc"
