#include "busnames.h"
#include "referenceserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTest>

// The systemd user unit and the .service files that hand activation to it: systemd takes the
// unit as it is, and unit and files name the same server, unit and bus name, so that on a
// systemd session the bus's start is systemd's and journalctl --user -u testtool-appserver
// shows the server.
class tst_UserUnit : public QObject
{
    Q_OBJECT

private slots:
    void systemdTakesTheUnit();
    void busHandsActivationToTheUnit();
    void checkTimerForANamedPath();
};

namespace {

// key=value lines of a unit or .service file; later keys of the same name win, as for systemd.
QHash<QString, QString> keysOf(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && !line.startsWith('#'))
            keys.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return keys;
}

} // namespace

namespace {

// systemd-analyze --user verify of units, with the manual pages they name; its complaints.
QString complaintsOf(const QStringList &units)
{
    QProcess verify;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Documentation=man:…(1) must lead to the page.
    environment.insert(QStringLiteral("MANPATH"), QStringLiteral(TESTTOOL_MANUAL_DIR));
    verify.setProcessEnvironment(environment);
    verify.start(QStringLiteral("systemd-analyze"), QStringList{QStringLiteral("--user"), QStringLiteral("verify")} + units);
    if (!verify.waitForFinished(60000))
        return QStringLiteral("systemd-analyze did not end");
    const QString complaints = QString::fromUtf8(verify.readAllStandardError() + verify.readAllStandardOutput());
    return verify.exitCode() == 0 ? complaints : QStringLiteral("status %1: ").arg(verify.exitCode()) + complaints;
}

} // namespace

void tst_UserUnit::systemdTakesTheUnit()
{
    // The unit of the build tree: the installed one, with the built server to start.
    QProcess verify;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Documentation=man:testtool-appserver(1) must lead to the page.
    environment.insert(QStringLiteral("MANPATH"), QStringLiteral(TESTTOOL_MANUAL_DIR));
    verify.setProcessEnvironment(environment);
    verify.start(QStringLiteral("systemd-analyze"),
                 {QStringLiteral("--user"), QStringLiteral("verify"), QStringLiteral(TESTTOOL_BUILD_TREE_UNIT)});
    QVERIFY(verify.waitForFinished(60000));
    const QString complaints = QString::fromUtf8(verify.readAllStandardError() + verify.readAllStandardOutput());
    QVERIFY2(verify.exitCode() == 0 && complaints.isEmpty(), qPrintable(complaints));

    const QHash<QString, QString> unit = keysOf(QStringLiteral(TESTTOOL_INSTALLED_UNIT));
    QCOMPARE(unit.value(QStringLiteral("Type")), QStringLiteral("dbus"));
    // systemd waits for the name the window asks the bus for.
    QCOMPARE(unit.value(QStringLiteral("BusName")), busnames::forClassId(QLatin1String(referenceserver::classId)));
    QCOMPARE(keysOf(QStringLiteral(TESTTOOL_BUILD_TREE_UNIT)).value(QStringLiteral("BusName")),
             unit.value(QStringLiteral("BusName")));
}

// The check's template pair, as systemctl --user enable --now testtool-check@orders.timer
// instantiates it: systemd takes both, and the instance is the settings file that is read.
void tst_UserUnit::checkTimerForANamedPath()
{
    const QString units = QStringLiteral(TESTTOOL_BUILD_TREE_CHECK_UNITS);
    const QString complaints = complaintsOf({units + QStringLiteral("/testtool-check@orders.timer"),
                                             units + QStringLiteral("/testtool-check@orders.service")});
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    const QHash<QString, QString> service =
        keysOf(QStringLiteral(TESTTOOL_INSTALLED_CHECK_UNITS) + QStringLiteral("/testtool-check@.service"));
    QCOMPARE(service.value(QStringLiteral("ExecStart")),
             QStringLiteral(TESTTOOL_INSTALLED_CHECK) + QStringLiteral(" --settings %E/testtool/%i.conf"));
    QCOMPARE(keysOf(QStringLiteral(TESTTOOL_INSTALLED_CHECK_UNITS) + QStringLiteral("/testtool-check@.timer"))
                 .value(QStringLiteral("WantedBy")),
             QStringLiteral("timers.target"));
}

void tst_UserUnit::busHandsActivationToTheUnit()
{
    const QHash<QString, QString> unit = keysOf(QStringLiteral(TESTTOOL_INSTALLED_UNIT));
    const QString unitName = QFileInfo(QStringLiteral(TESTTOOL_INSTALLED_UNIT)).fileName();
    QStringList names;
    const QDir services(QStringLiteral(TESTTOOL_INSTALLED_SERVICES));
    for (const QString &file : services.entryList({QStringLiteral("*.service")}, QDir::Files)) {
        const QHash<QString, QString> service = keysOf(services.filePath(file));
        names.append(service.value(QStringLiteral("Name")));
        QCOMPARE(file, service.value(QStringLiteral("Name")) + QLatin1String(".service"));
        QCOMPARE(service.value(QStringLiteral("SystemdService")), unitName);
        // A bus without systemd starts the same program itself.
        QCOMPARE(service.value(QStringLiteral("Exec")), unit.value(QStringLiteral("ExecStart")));
    }
    names.sort();
    QStringList expected{busnames::forClassId(QLatin1String(referenceserver::classId)),
                         busnames::forProgId(QLatin1String(referenceserver::progId))};
    expected.sort();
    QCOMPARE(names, expected);
}

QTEST_GUILESS_MAIN(tst_UserUnit)
#include "tst_userunit.moc"
