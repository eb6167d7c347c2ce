#include "clickcomparison.h"

#include "timings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int blockSize = 100;

QString part(char prefix, int round)
{
    return QStringLiteral("%1%2").arg(QLatin1Char(prefix)).arg(round, 6, 10, QLatin1Char('0'));
}

struct Samples
{
    std::vector<qint64> click, bare, isqlPerStatement;
};

void runBlock(const ClickBench &bench, const IsqlBatch &isql, int first, int end, Samples *samples)
{
    QStringList statements;
    for (int round = first; round < end; ++round) {
        samples->click.push_back(timedStep([&] { return bench.click(part('C', round)); }, "a click"));
        samples->bare.push_back(timedStep([&] { return bench.bare(part('B', round)); }, "a bare round"));
        statements << bench.statement(part('I', round));
    }
    samples->isqlPerStatement.push_back(isql.run(statements) / (end - first));
}

QString microseconds(const char *label, double value)
{
    return QStringLiteral("%1 %2 us").arg(QLatin1String(label)).arg(value, 0, 'f', 0);
}

void printRows(const ClickBench &bench, const Samples &samples, int rounds)
{
    const QString figure = QStringLiteral("%1 click, %2, %3 rounds, ").arg(bench.channel, bench.kind).arg(rounds);
    for (const auto &[name, fraction] : {std::pair{"median", 0.5}, std::pair{"95th percentile", 0.95}}) {
        const double click = percentileMicroseconds(samples.click, fraction);
        const double bare = percentileMicroseconds(samples.bare, fraction);
        printResult(figure + QLatin1String(name) + QLatin1String(" against ") + bench.baseline,
                    microseconds("click", click) + QLatin1String(", ") + microseconds("baseline", bare), click / bare,
                    bench.goal);
    }
    const double click = percentileMicroseconds(samples.click, 0.5);
    const double isql = percentileMicroseconds(samples.isqlPerStatement, 0.5);
    printResult(figure + QStringLiteral("median against isql -b per statement (%1 a run)").arg(blockSize),
                microseconds("click", click) + QLatin1String(", ") + microseconds("isql", isql), click / isql,
                QStringLiteral("<= 1.00"));
}

} // namespace

int compareClicks(const ClickBench &bench, const IsqlBatch &isql, int rounds)
{
    Samples samples;
    for (int first = 0; first < rounds; first += blockSize)
        runBlock(bench, isql, first, std::min(first + blockSize, rounds), &samples);
    printRows(bench, samples, rounds);
    return 3 * rounds;
}

int testPRowCount(QSqlDatabase connection)
{
    QSqlQuery query(connection);
    return query.exec(QStringLiteral("select count(*) from test_p")) && query.next() ? query.value(0).toInt() : -1;
}

void finishClick()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double residentMegabytes(const QString &pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(status.fileName()));
    const QRegularExpression vmRss(QStringLiteral("^VmRSS:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = vmRss.match(QString::fromLatin1(status.readAll()));
    if (!match.hasMatch())
        qFatal("no VmRSS in %s", qPrintable(status.fileName()));
    return match.captured(1).toDouble() * 1024.0 / 1e6;
}

void checkLeak(const QString &figure, int total, const std::function<bool(int)> &click,
               const std::function<QString()> &otherProcesses)
{
    constexpr int early = 100;
    double afterEarly = 0;
    QString othersEarly;
    for (int round = 1; round <= total; ++round) {
        if (!click(round))
            qFatal("click %d failed", round);
        if (round == early) {
            afterEarly = residentMegabytes();
            othersEarly = otherProcesses();
        }
    }
    const double afterAll = residentMegabytes();
    QString measured = QStringLiteral("%1 MB after %2, %3 MB after %4")
                           .arg(afterEarly, 0, 'f', 1).arg(early).arg(afterAll, 0, 'f', 1).arg(total);
    if (!othersEarly.isEmpty())
        measured += QStringLiteral("; %1 then %2").arg(othersEarly, otherProcesses());
    printResult(QStringLiteral("%1, %2 clicks, MB resident growth since click %3").arg(figure).arg(total).arg(early),
                measured, afterAll - afterEarly, QStringLiteral("< 2.00"));
}
