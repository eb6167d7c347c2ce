#include "testprocess.h"

#include <QFile>
#include <QTest>

#include <memory>

// What a test starts ends with it: when the test lets go of it, what it started meanwhile
// included, and when the test is killed.
class tst_TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void endsWithTheTest_data();
    void endsWithTheTest();
};

namespace {

// Running, and not a zombie that only waits for its parent.
bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

qint64 readPid(QProcess &process)
{
    if (!process.waitForStarted(30000)
        || !QTest::qWaitFor([&] { return process.canReadLine() || process.state() != QProcess::Running; }, 30000))
        return 0;
    return process.readLine().trimmed().toLongLong();
}

} // namespace

void tst_TestProcess::endsWithTheTest_data()
{
    QTest::addColumn<bool>("killTheHolder");
    // A shell whose child is not yet known to the test: a walk of the children would miss it.
    QTest::newRow("let go of, with its child") << false;
    // The holder dies by SIGKILL, as CTest ends a test that hangs: no destructor runs.
    QTest::newRow("holder killed") << true;
}

void tst_TestProcess::endsWithTheTest()
{
    QFETCH(bool, killTheHolder);
    qint64 sleeper = 0;
    if (killTheHolder) {
        QProcess holder;
        holder.start(QStringLiteral(TESTTOOL_HOLDER), {});
        sleeper = readPid(holder);
        QVERIFY(sleeper > 0);
        QVERIFY(alive(sleeper));
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
    } else {
        auto shell = std::make_unique<TestProcess>();
        shell->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 300 & echo $!; wait")});
        sleeper = readPid(*shell);
        QVERIFY(sleeper > 0);
        QVERIFY(alive(sleeper));
        shell.reset();
    }
    QVERIFY2(QTest::qWaitFor([&] { return !alive(sleeper); }, 30000),
             qPrintable(QStringLiteral("sleep %1 outlived what started it").arg(sleeper)));
}

QTEST_GUILESS_MAIN(tst_TestProcess)
#include "tst_testprocess.moc"
