/*
 * Runs each program that installedPrograms() lists as a child process and checks its exit status
 * and both output streams. The _data functions turn that list into rows, and the test functions
 * read a row, build an environment, hand it to run() and compare the Run they get back. One test
 * covers help, version and refused command lines in the suite's language and in Traditional
 * Chinese; the other covers starting in a directory of decoy libraries. Tests share no state: each
 * row gets its own temporary directory and its own copy of the environment.
 */
#include "programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Every installed program answers --help and --version on standard output with status 0,
// and refuses a wrong command line on standard error with status 2, as Debian's tools do
// (a monitor's check with 3, "unknown", as monitoring plugins do, one line of its answer's
// form on standard output, and -V for the version as -v is verbose there);
// none of it needs a display, a bus, or changes a file. Under LANG=zh_TW.UTF-8 all of it is
// in Traditional Chinese, Qt's own words included.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: answers_data() fills the table, then answers() runs for
    // each row of it.
    void answers_data();
    void answers();
    void startsAmongLookalikeLibraries_data();
    void startsAmongLookalikeLibraries();
};

namespace {

// The defaults are what a run that never finished returns: status -1, which matches no expected
// status, and no text.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Waits at most 30 seconds. It reports failure through the status instead of asserting, because
// QVERIFY here would only leave this helper and not the test that called it.
Run run(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment,
        const QString &workingDirectory = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(path, arguments);
    // False also when the program could not be started, so a bad path and a hang both come back as
    // the default Run. The second wait reaps the killed child before the QProcess is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash is mapped below -999 so that it can't pass for an exit status: an exitCode() of 11
    // becomes -1011. Standard error is kept, since the caller prints it when the status is wrong.
    if (process.exitStatus() != QProcess::NormalExit)
        return {-process.exitCode() - 1000, {}, QString::fromUtf8(process.readAllStandardError())};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// The columns have to match, in type, order and name, what the rows stream in and what answers()
// fetches.
void tst_CommandLine::answers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("out"); // what standard output holds; empty: nothing at all
    QTest::addColumn<QStringList>("err"); // the same for standard error
    QTest::addColumn<QString>("language"); // LANG, with LANGUAGE, LC_ALL and LC_MESSAGES unset; empty: the suite's

    for (const Program &program : installedPrograms()) {
        const QString usage = QLatin1String("Usage: ") + program.name + QLatin1String(" [options]");
        // Names the row after program and case and fills the first column, so each use below goes
        // on with the arguments, display, status, out, err and language.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s-%s", qPrintable(program.name), name) << program.path;
        };
        // The status for a wrong command line decides which of the two conventions a program is
        // held to, here and in the expected texts below.
        const bool monitoring = program.usageStatus == 3;
        // A refusal: what standard output and standard error hold.
        const auto refusal = [&](const QStringList &said) {
            const QString answer = QStringLiteral("TESTTOOL UNKNOWN - the check could not run: wrong command line: ");
            return monitoring ? std::pair{QStringList{answer + said.value(0)}, QStringList()}
                              : std::pair{QStringList(), said};
        };
        // The line breaks around a heading make it match only as a whole line, not as a word
        // within a sentence.
        row("help") << QStringList {QStringLiteral("--help")} << false << 0
                    << QStringList {usage,
                                    QStringLiteral("-h, --help"),
                                    monitoring ? QStringLiteral("-V, --version") : QStringLiteral("-v, --version"),
                                    QStringLiteral("\nFiles:\n"),
                                    QStringLiteral("\nEnvironment:\n"),
                                    QStringLiteral("\nExit status:\n"),
                                    QStringLiteral("\nExamples:\n"),
                                    QStringLiteral("\nSee also:\n")}
                    << QStringList() << QString();
        row("short-help") << QStringList {QStringLiteral("-h")} << false << 0 << QStringList {usage} << QStringList()
                          << QString();
        row("version") << QStringList {QStringLiteral("--version")} << false << 0
                       << QStringList {program.name + QLatin1Char(' ') + projectVersion() + QLatin1Char('\n')}
                       << QStringList() << QString();
        const auto wrongOption = monitoring ? refusal({QStringLiteral("Unknown option 'no-such-option'")})
                                            : refusal({program.name + QLatin1String(": Unknown option 'no-such-option'."), usage});
        row("wrong-option") << QStringList {QStringLiteral("--no-such-option")} << false << program.usageStatus
                            << wrongOption.first << wrongOption.second << QString();
        // A later --help doesn't rescue a wrong option: the status stays that of a refusal, and
        // for a program that isn't a monitoring check standard output must stay empty, so the help
        // can't have gone there.
        row("help-after-wrong-option") << QStringList {QStringLiteral("--no-such-option"), QStringLiteral("--help")}
                                       << false << program.usageStatus << wrongOption.first
                                       << (monitoring ? QStringList() : QStringList {usage}) << QString();
        // Qt takes its own options first, and testtool opens a display for that.
        const auto stray = monitoring ? refusal({QStringLiteral("Unexpected argument 'stray'")})
                                      : refusal({program.name + QLatin1String(": Unexpected argument 'stray'."), usage});
        row("stray-argument") << QStringList {QStringLiteral("stray")} << true << program.usageStatus << stray.first
                              << stray.second << QString();

        // The same cases again with the language set. The colon and quotation marks in the
        // expected texts are the full-width Chinese ones, so an untranslated message doesn't
        // match.
        const QString chinese = QStringLiteral("zh_TW.UTF-8");
        const QString chineseUsage = QStringLiteral("用法：%1 [選項]").arg(program.name);
        row("help-zh_TW") << QStringList {QStringLiteral("--help")} << false << 0
                          << QStringList {chineseUsage,
                                          QStringLiteral("\n選項：\n"),
                                          QStringLiteral("顯示這份說明後結束。"),
                                          QStringLiteral("\n檔案：\n"),
                                          QStringLiteral("\n環境變數：\n"),
                                          QStringLiteral("\n結束狀態：\n"),
                                          QStringLiteral("\n範例：\n"),
                                          QStringLiteral("\n另請參閱：\n")}
                          << QStringList() << chinese;
        const auto wrongOptionChinese =
            monitoring ? refusal({QStringLiteral("未知選項「no-such-option」")})
                       : refusal({program.name + QStringLiteral(": 未知選項「no-such-option」。"), chineseUsage,
                                  QStringLiteral("執行「%1 --help」可取得更多資訊。").arg(program.name)});
        row("wrong-option-zh_TW") << QStringList {QStringLiteral("--no-such-option")} << false << program.usageStatus
                                  << wrongOptionChinese.first << wrongOptionChinese.second << chinese;
        const auto strayChinese = monitoring ? refusal({QStringLiteral("非預期的引數「stray」")})
                                             : refusal({program.name + QStringLiteral(": 非預期的引數「stray」。"),
                                                        chineseUsage});
        row("stray-argument-zh_TW") << QStringList {QStringLiteral("stray")} << true << program.usageStatus
                                    << strayChinese.first << strayChinese.second << chinese;
    }
}

void tst_CommandLine::answers()
{
    QFETCH(QString, path);
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    QFETCH(QString, language);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed so that nothing of the session running the suite reaches the program. This has to
    // come before the offscreen platform is set, or it would take that out again.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QLatin1String(name));
    if (display)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // One fresh directory stands in for all four, and it is the one listed at the end.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QLatin1String(name), home.path());
    // Names a path that is not created here, so the machine's own configuration directories don't
    // influence the answer.
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("system")));
    // These three take precedence over LANG, so one left over from the suite would override the
    // row's language. With an empty language nothing is touched and the suite's settings apply.
    if (!language.isEmpty()) {
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LANG"), language);
    }

    const Run result = run(path, arguments, environment);

    // Checked before the texts, because a wrong status comes with the program's standard error,
    // which usually explains the rest.
    QVERIFY2(result.status == status, qPrintable(QStringLiteral("status %1: %2").arg(result.status).arg(result.err)));
    // An empty list demands an empty stream; otherwise each part must occur somewhere, in any
    // order, and other text around it is allowed.
    for (const auto &[stream, expected] : {std::pair{result.out, out}, std::pair{result.err, err}}) {
        if (expected.isEmpty())
            QVERIFY2(stream.isEmpty(), qPrintable(stream));
        for (const QString &part : expected)
            QVERIFY2(stream.contains(part), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(part, stream)));
    }
    // Answering set nothing up: no database, no settings written.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_CommandLine::startsAmongLookalikeLibraries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    for (const Program &program : installedPrograms())
        QTest::addRow("%s", qPrintable(program.name)) << program.path << program.name;
}

// Started in a directory that holds files named as its libraries (a download folder, a
// shared /tmp), a program loads the system's: a run path that names the current directory
// would load these, and here fail to start.
void tst_CommandLine::startsAmongLookalikeLibraries()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // Each file is closed at the end of its turn, so its content is written before the program
    // starts. The text is no valid shared library, so a loader that picks one of these up fails
    // instead of carrying on.
    for (const char *library : {"libQt6Core.so.6", "libodbc.so.2", "libstdc++.so.6"}) {
        QFile lookalike(directory.filePath(QLatin1String(library)));
        QVERIFY(lookalike.open(QIODevice::WriteOnly));
        lookalike.write("not a library");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The loader searches these directories too, so a value inherited from the suite could decide
    // which libraries are found instead of the program's own run path.
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    // Made absolute against the suite's directory, since the program is started in the temporary
    // one, where a relative path would lead elsewhere.
    const Run result = run(QFileInfo(path).absoluteFilePath(), {QStringLiteral("--version")}, environment,
                           directory.path());
    QVERIFY2(result.status == 0, qPrintable(QStringLiteral("status %1: %2").arg(result.status).arg(result.err)));
    // Compared whole, unlike the version row in answers(), so an extra line on standard output
    // fails here.
    QCOMPARE(result.out, name + QLatin1Char(' ') + projectVersion() + QLatin1Char('\n'));
}

// Guiless, so the test itself needs no display either. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
