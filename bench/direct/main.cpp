// bench_direct clicks|leak sqlite|postgresql [count]: "ADO ADD" clicks in the real window
// (offscreen). clicks: median and 95th percentile of count (1000) clicks against the same
// statements through a bare QSqlQuery on the channel's own connection, and against isql.
// leak: resident memory after count (10000) clicks against after 100. Run it with the
// suite's services: scripts/with-test-services bench_direct clicks postgresql
#include "clickcomparison.h"
#include "composition.h"
#include "errorbox.h"
#include "startup.h"
#include "testdatabase.h"
#include "tform1.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The connection the query opened on its first execution: the one name that is new.
QSqlDatabase channelConnection(const QStringList &namesBefore)
{
    for (const QString &name : QSqlDatabase::connectionNames())
        if (!namesBefore.contains(name))
            return QSqlDatabase::database(name, false);
    qFatal("the query opened no connection");
}

bool click(TForm1 &window, const QString &part)
{
    window.Edit1->setText(part);
    const bool failed = clickAndReadErrorBox(window.Button2).shown;
    finishClick();
    return !failed;
}

int compare(TForm1 &window, const QSqlDatabase &connection, const QString &kind, const QString &connectionString,
            int rounds)
{
    const QString name = window.Edit2->text();
    const ClickBench bench{
        QStringLiteral("direct"), kind, QStringLiteral("bare QtSql insert"), QStringLiteral("<= 1.10"),
        [&](const QString &part) { return click(window, part); },
        [&](const QString &part) { return QSqlQuery(connection).exec(composeDirectStatement(part, name)); },
        [&](const QString &part) { return composeDirectStatement(part, name); }};
    return compareClicks(bench, IsqlBatch(connectionString), rounds);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setUpApplication();
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args.at(1) != QLatin1String("clicks") && args.at(1) != QLatin1String("leak")))
        qFatal("usage: bench_direct clicks|leak sqlite|postgresql [count]");
    const bool leak = args.at(1) == QLatin1String("leak");
    const int count = args.size() > 3 ? args.at(3).toInt() : leak ? 10'000 : 1'000;
    const QString kind = args.at(2);
    TestDatabase db(kind);
    if (!db.setupError().isEmpty())
        qFatal("%s", qPrintable(db.setupError()));

    TForm1 window;
    window.ADOQuery1.ConnectionString = db.connectionString();
    window.show();
    const QStringList namesBefore = QSqlDatabase::connectionNames();
    // The first click opens the channel's connection; it is not one of the measured rounds.
    if (!click(window, QStringLiteral("W")))
        qFatal("the first click failed");
    int expected = 1;
    if (leak) {
        checkLeak(QStringLiteral("direct leak, %1").arg(kind), count,
                  [&](int round) { return click(window, QStringLiteral("L%1").arg(round)); }, [] { return QString(); });
        expected += count;
    } else {
        expected += compare(window, channelConnection(namesBefore), kind, db.connectionString(), count);
    }
    if (testPRowCount(db.reader()) != expected)
        qFatal("not every insert arrived");
    return 0;
}
