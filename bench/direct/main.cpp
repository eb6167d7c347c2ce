// bench_direct KIND [ROUNDS]: KIND is sqlite or postgresql; for the latter, first
//   eval "$(tests/support/pg-cluster start /tmp/bench-pg)"
// Prints the median time of one "ADO ADD" click in the window (offscreen), of the direct
// channel's execution alone, and of a bare QSqlQuery insert on the channel's own
// connection, taking turns so that all three see the same database.
#include "composition.h"
#include "tadoquery.h"
#include "testdatabase.h"
#include "tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Series
{
    std::vector<qint64> click, channel, bare;
};

double medianMicroseconds(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const size_t middle = nanoseconds.size() / 2;
    const qint64 median = nanoseconds.size() % 2 ? nanoseconds[middle] : (nanoseconds[middle - 1] + nanoseconds[middle]) / 2;
    return double(median) / 1000.0;
}

qint64 timed(const std::function<bool()> &run)
{
    QElapsedTimer timer;
    timer.start();
    if (!run())
        qFatal("an insert failed");
    return timer.nsecsElapsed();
}

QString partNumber(const char *path, int round)
{
    return QStringLiteral("%1%2").arg(QLatin1String(path)).arg(round);
}

QString statement(const char *path, int round)
{
    return composeDirectStatement(partNumber(path, round), QStringLiteral("鋼管  1\""));
}

// The connection the query opened on its first execution: the one name that is new.
QSqlDatabase channelConnection(const QStringList &namesBefore)
{
    for (const QString &name : QSqlDatabase::connectionNames())
        if (!namesBefore.contains(name))
            return QSqlDatabase::database(name, false);
    qFatal("the query opened no connection");
}

Series measure(TForm1 &window, QSqlDatabase connection, int rounds)
{
    Series series;
    TADOQuery &query = window.ADOQuery1;
    for (int round = 1; round <= rounds; ++round) {
        window.Edit1->setText(partNumber("W", round));
        series.click.push_back(timed([&] {
            window.Button2->click(); // a failure would open the error box and stall here
            return true;
        }));
        series.channel.push_back(timed([&] {
            query.Close();
            query.setSQLText(statement("C", round));
            return query.ExecSQL() == 1;
        }));
        series.bare.push_back(timed([&] { return QSqlQuery(connection).exec(statement("B", round)); }));
    }
    return series;
}

int rowCount(QSqlDatabase connection)
{
    QSqlQuery query(connection);
    return query.exec(QStringLiteral("select count(*) from test_p")) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        qFatal("usage: bench_direct sqlite|postgresql [rounds]");
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 500;
    TestDatabase db(args.at(1));
    if (!db.setupError().isEmpty())
        qFatal("%s", qPrintable(db.setupError()));

    const QStringList before = QSqlDatabase::connectionNames();
    TForm1 window;
    window.ADOQuery1.ConnectionString = db.connectionString();
    window.ADOQuery1.setSQLText(statement("warm-up", 0));
    window.ADOQuery1.ExecSQL();
    const QSqlDatabase connection = channelConnection(before);
    const Series series = measure(window, connection, rounds);
    if (rowCount(connection) != 1 + 3 * rounds)
        qFatal("not every insert arrived");
    std::printf("%s, %d rounds, medians: click %.1f us, channel %.1f us, bare insert %.1f us\n",
                qPrintable(args.at(1)), rounds, medianMicroseconds(series.click), medianMicroseconds(series.channel),
                medianMicroseconds(series.bare));
    return 0;
}
