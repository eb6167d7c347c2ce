// Median time of one "ClientDataSet  ADD" click in the real window, through a server
// the bus started, against a bare D-Bus round trip to that server plus a bare insert
// on the same database. Run it where the suite runs (scripts/run-tests sets up the bus
// and PostgreSQL): bench_appserver [sqlite|postgresql] [rounds]
#include "busnames.h"
#include "composition.h"
#include "errorbox.h"
#include "operationerror.h"
#include "testdatabase.h"
#include "testservers.h"
#include "tform1.h"
#include "windowtestmain.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double median(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return static_cast<double>(nanoseconds[nanoseconds.size() / 2]) / 1000.0;
}

qint64 timed(const std::function<bool()> &step, bool *failed)
{
    QElapsedTimer timer;
    timer.start();
    *failed |= !step();
    return timer.nsecsElapsed();
}

bool pingServer(const QString &busName)
{
    const QDBusMessage ping = QDBusMessage::createMethodCall(busName, QLatin1String(busnames::objectPath),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    return QDBusConnection::sessionBus().call(ping).type() == QDBusMessage::ReplyMessage;
}

QString part(const char *prefix, int i)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 6, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    const QString kind = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("sqlite");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

    TestDatabase db(kind);
    TestServer server(mainTestServer());
    if (!db.setupError().isEmpty() || !server.configure(db.connectionString())) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(db.setupError()));
        return 1;
    }
    TForm1 form;
    form.DCOMConnection1.ServerGUID = server.identity().classId;
    form.show();
    // The first click starts the server; it is not one of the measured rounds.
    form.Edit1->setText(part("W", 0));
    if (clickAndReadErrorBox(form.Button1).shown)
        return 1;

    // The bare insert runs on a connection like the server's: its own, through QODBC.
    QSqlDatabase direct = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench-direct"));
    direct.setDatabaseName(db.connectionString());
    if (!direct.open())
        return 1;
    QSqlQuery insert(direct);
    // Each round runs the three steps in turn, so a slow moment of the disk weighs on all alike.
    std::vector<qint64> clicks, executes, pings, inserts;
    bool failed = false;
    for (int i = 0; i < rounds; ++i) {
        clicks.push_back(timed([&] {
            form.Edit1->setText(part("C", i));
            return !clickAndReadErrorBox(form.Button1).shown;
        }, &failed));
        executes.push_back(timed([&] {
            form.ClientDataSet1.CommandText = composeAppServerStatement(part("E", i), QStringLiteral("x"));
            try {
                form.ClientDataSet1.Execute();
                return true;
            } catch (const OperationError &) {
                return false;
            }
        }, &failed));
        pings.push_back(timed([&] { return pingServer(server.classBusName()); }, &failed));
        inserts.push_back(timed([&] {
            return insert.exec(QStringLiteral("insert into TEST_P (PNUMBER, PNAME) values ('%1', 'x')").arg(part("B", i)));
        }, &failed));
    }
    if (failed) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
    }
    const double click = median(clicks), execute = median(executes), ping = median(pings), bare = median(inserts);
    std::printf("%s, %d rounds, median microseconds: click %.0f, ClientDataSet1.Execute() alone %.0f"
                " | bus round trip %.0f + bare insert %.0f = %.0f | click overhead %.0f\n",
                qPrintable(kind), rounds, click, execute, ping, bare, ping + bare, click - ping - bare);
    // bench/run's rows: figure, measured, ratio to the bare baseline, goal.
    std::printf("result\tappserver click, %s (median us)\t%.0f\t%.2f\t-\n", qPrintable(kind), click,
                click / (ping + bare));
    std::printf("result\tappserver Execute() alone, %s (median us)\t%.0f\t%.2f\t-\n", qPrintable(kind), execute,
                execute / (ping + bare));
    return 0;
}
