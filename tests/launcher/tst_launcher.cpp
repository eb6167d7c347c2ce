#include "errordisplay.h"
#include "tform1.h"
#include "testprocess.h"
#include "virtualdisplay.h"
#include "windowtestmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

// testtool-start as a click on the desktop entry runs it, with settings the set-up step
// refuses or cannot use: the window opens all the same, on a real display, and each click of
// the channel's button shows the refusal in the error box.
class tst_Launcher : public QObject
{
    Q_OBJECT

private slots:
    void opensTheWindowWhateverTheSetUpRefused_data();
    void opensTheWindowWhateverTheSetUpRefused();
};

namespace {

const QString windowClass = QStringLiteral("testtool");

// Where TForm1 has the button of a channel, in the window's coordinates.
QPoint centreOf(const QString &button)
{
    TForm1 form;
    const QWidget *widget = button == QLatin1String("appserver") ? form.Button1 : form.Button2;
    return widget->mapTo(&form, widget->rect().center());
}

// Where the error box's text begins, and how far apart its lines are, measured on a box of
// the same code in this process.
QPoint errorTextStart(int *lineSpacing)
{
    QPoint start;
    QTimer::singleShot(0, [&start, lineSpacing] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (auto *view = box->findChild<QTextEdit *>()) {
            start = view->mapTo(box, QPoint(4, view->fontMetrics().height() / 2));
            *lineSpacing = view->fontMetrics().lineSpacing();
        }
        box->close();
    });
    showErrorBox(QStringLiteral("x"));
    return start;
}

bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.setPermissions(permissions);
}

const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions readableByAll = ownerOnly | QFile::ReadGroup | QFile::ReadOther;

} // namespace

void tst_Launcher::opensTheWindowWhateverTheSetUpRefused_data()
{
    QTest::addColumn<QByteArray>("settings");      // testtool.conf; empty: none
    QTest::addColumn<bool>("readableByOthers");
    QTest::addColumn<QString>("dataDirectory");    // below the test's directory, which holds a file "blocked"
    QTest::addColumn<QString>("channel");         // whose button is clicked
    QTest::addColumn<QStringList>("boxSays");      // parts of the box's text, each click
    QTest::addColumn<QString>("launcherSays");     // part of testtool-start's standard error; empty: nothing
    QTest::addColumn<QString>("language"); // LANG, with LANGUAGE, LC_ALL and LC_MESSAGES unset; empty: the suite's

    const QByteArray withPassword = "[direct]\nConnectionString=\"Driver=SQLite3;Database=/tmp/unused.db;Pwd=secret;\"\n";
    const QString readable = QStringLiteral("holds a password and can be read by others; restrict it with: chmod 600");
    QTest::newRow("password-readable-by-others") << withPassword << true << QStringLiteral("data")
                                                 << QStringLiteral("direct") << QStringList{readable} << readable << QString();
    const QString openQuote = QStringLiteral("line 2: ConnectionString: the closing double quote is missing");
    QTest::newRow("quote-left-open") << QByteArray("[direct]\nConnectionString=\"DSN=erp\n") << false
                                     << QStringLiteral("data") << QStringLiteral("direct") << QStringList{openQuote} << openQuote
                                     << QString();
    const QString setTwice = QStringLiteral("line 3: ConnectionString is set again (first on line 2)");
    QTest::newRow("key-set-twice") << QByteArray("[direct]\nConnectionString=DSN=a\nConnectionString=DSN=b\n") << false
                                   << QStringLiteral("data") << QStringLiteral("direct") << QStringList{setTwice} << setTwice
                                   << QString();
    // No connection string at all: the box says why the set-up made none, and which path it
    // could not use.
    const QString missing = QStringLiteral("Missing Connection or ConnectionString.");
    QTest::newRow("data-directory-it-cannot-name")
        << QByteArray() << false << QStringLiteral("data;v2") << QStringLiteral("direct")
        << QStringList{missing, QStringLiteral("testtool-start could not set up: The embedded database "),
                       QStringLiteral("/data;v2/testtool/testtool.sqlite cannot be named"),
                       QStringLiteral("which ends its file name at \";\"")}
        << QStringLiteral("which ends its file name at \";\"") << QString();
    QTest::newRow("data-directory-it-cannot-create")
        << QByteArray() << false << QStringLiteral("blocked/data") << QStringLiteral("direct")
        << QStringList{missing, QStringLiteral("testtool-start could not set up: Cannot create the directory "),
                       QStringLiteral("/blocked/data/testtool for the user alone.")}
        << QStringLiteral("Cannot create the directory") << QString();
    // Refused by the window's channel only: the set-up has nothing to say.
    QTest::newRow("unencrypted-bus-address")
        << QByteArray("[appserver]\nBusAddress=tcp:host=127.0.0.1,port=1\n") << false << QStringLiteral("data")
        << QStringLiteral("appserver") << QStringList{QStringLiteral("[appserver] BusAddress is a TCP address")} << QString()
        << QString();
    // The user's language, in the set-up's words and in the window's box alike.
    const QString readableInChinese = QStringLiteral("含有密碼，且其他人可以讀取；請以此指令限制：chmod 600");
    QTest::newRow("password-readable-by-others-zh_TW")
        << withPassword << true << QStringLiteral("data") << QStringLiteral("direct")
        << QStringList{readableInChinese} << readableInChinese << QStringLiteral("zh_TW.UTF-8");
}

void tst_Launcher::opensTheWindowWhateverTheSetUpRefused()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, readableByOthers);
    QFETCH(QString, dataDirectory);
    QFETCH(QString, channel);
    QFETCH(QStringList, boxSays);
    QFETCH(QString, launcherSays);
    QFETCH(QString, language);
    const QPoint button = centreOf(channel);
    int lineSpacing = 0;
    const QPoint textStart = errorTextStart(&lineSpacing);
    QVERIFY(!textStart.isNull());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(writeFile(home.filePath(QStringLiteral("blocked")), "not a directory", ownerOnly));
    if (!settings.isEmpty())
        QVERIFY(writeFile(home.filePath(QStringLiteral("config/testtool/testtool.conf")), settings,
                          readableByOthers ? readableByAll : ownerOnly));
    VirtualDisplay display;
    QVERIFY2(!display.name().isEmpty(), "Xvfb did not start");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("no-system-config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(dataDirectory));
    if (!language.isEmpty()) {
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LANG"), language);
    }
    // The script runs the window under dbus-run-session: the window ends with its group.
    TestProcess launcher;
    launcher.setProcessEnvironment(environment);
    launcher.start(QStringLiteral(TESTTOOL_START_SCRIPT), {});
    QVERIFY(launcher.waitForStarted(10000));
    const auto stop = qScopeGuard([&launcher] { launcher.endGroup(0); });
    const QString window = display.waitForNewWindow(windowClass, {}, 60000);
    if (window.isEmpty()) {
        QFile command(QStringLiteral("/proc/%1/comm").arg(launcher.processId()));
        const QString running = command.open(QIODevice::ReadOnly) ? QString::fromUtf8(command.readAll()).trimmed()
                                                                  : QStringLiteral("nothing");
        launcher.endGroup(0);
        QFAIL(qPrintable(QStringLiteral("no window; running %1; testtool-start said: %2\n%3")
                             .arg(running, QString::fromLocal8Bit(launcher.readAllStandardError()),
                                  display.windowTree())));
    }

    for (int click = 1; click <= 2; ++click) {
        display.click(window, button);
        const QString box = display.waitForNewWindow(windowClass, {window}, 30000);
        QVERIFY2(!box.isEmpty(), "no error box opened");
        // A triple click selects a whole paragraph: the first, then the one below it if any.
        QString text = display.selectParagraph(box, textStart);
        text += QLatin1Char('\n') + display.selectParagraph(box, textStart + QPoint(0, lineSpacing));
        display.key(box, QStringLiteral("Return"));
        QVERIFY2(display.waitUntilGone(windowClass, box, 30000), "the error box did not close");
        for (const QString &part : boxSays)
            QVERIFY2(text.contains(part), qPrintable(QStringLiteral("click %1: %2").arg(click).arg(text)));
        QVERIFY(!text.contains(QLatin1String("secret")));
    }
    QCOMPARE(launcher.state(), QProcess::Running);
    launcher.endGroup(0);
    const QString launcherOutput = QString::fromUtf8(launcher.readAllStandardError());
    QVERIFY2(launcherSays.isEmpty() ? launcherOutput.isEmpty() : launcherOutput.contains(launcherSays),
             qPrintable(launcherOutput));
}

TESTTOOL_WINDOW_TEST_MAIN(tst_Launcher)
#include "tst_launcher.moc"
