#include "appserversettings.h"
#include "busaddress.h"
#include "testprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// testtool-start with the application server on another host: it writes the SSH form for
// the host, and starts no local bus for a window whose channel does not use one.
class tst_StartRemote : public QObject
{
    Q_OBJECT

private slots:
    void startsALocalBusOnlyForTheSessionBus_data();
    void startsALocalBusOnlyForTheSessionBus();
};

namespace {

QString commandName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

} // namespace

void tst_StartRemote::startsALocalBusOnlyForTheSessionBus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("busAddress");
    QTest::addColumn<QString>("runs");
    QTest::newRow("session bus") << QStringList() << QString() << QStringLiteral("dbus-run-sessio");
    QTest::newRow("--appserver-host") << QStringList{QStringLiteral("--appserver-host"),
        QStringLiteral("tester@apphost"), QStringLiteral("--ssh-option"),
        QStringLiteral("-p2222")} << busaddress::overSsh(QStringLiteral("tester@apphost"), {QStringLiteral("-p2222")})
                                      << QStringLiteral("testtool");
}

void tst_StartRemote::startsALocalBusOnlyForTheSessionBus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, busAddress);
    QFETCH(QString, runs);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

    // Its own process group: what dbus-run-session starts after the kill below began is in
    // it too, where a walk of the children taken before would miss it.
    TestProcess start;
    start.setProcessEnvironment(environment);
    // Not forwarded: a window that outlives the kill below must not hold CTest's output open.
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start(QStringLiteral(TESTTOOL_START_SCRIPT), arguments);
    QVERIFY(start.waitForStarted(30000));
    // The script ends by replacing itself with what runs the window.
    QVERIFY(QTest::qWaitFor(
        [&] { return start.state() != QProcess::Running || commandName(start.processId()) == runs; }, 60000));
    const bool ran = start.state() == QProcess::Running;
    start.endGroup(0);
    QVERIFY(ran);

    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.filePath(QStringLiteral("no-system-config"))));
    QCOMPARE(loadAppServerSettings().busAddress, busAddress);
}

QTEST_GUILESS_MAIN(tst_StartRemote)
#include "tst_startremote.moc"
