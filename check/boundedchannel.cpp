#include "boundedchannel.h"

#include "explainer.h"
#include "odbcerror.h"

#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::atomic<int> abandoned = 0;

} // namespace

struct StepLog::Shared
{
    QString channel;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    bool givenUp = false;
    QList<StepReport> steps;
    // The step under way, and since when.
    QString current;
    QElapsedTimer clock;
};

bool StepLog::run(const QString &step, const std::function<void(StepReport &)> &work)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->current = step;
        m_shared->clock.start();
    }
    StepReport report;
    report.channel = m_shared->channel;
    report.step = step;
    QElapsedTimer clock;
    clock.start();
    try {
        work(report);
    } catch (const odbc::Error &error) {
        report.result = StepReport::Result::Failed;
        report.message = error.message();
        report.sqlState = error.sqlState();
        report.path = error.explanation().path;
        report.layer = error.explanation().layer;
        report.fix = error.explanation().fix;
        // The server's own connection to its database failing is a step of its own, not the
        // insert's.
        if (report.path == QLatin1String("appserver-database") && explain::isOpeningLayer(report.layer))
            report.step = QStringLiteral("server-open");
    }
    report.milliseconds = double(clock.nsecsElapsed()) / 1e6;
    const std::lock_guard lock(m_shared->mutex);
    // A channel given up reports nothing more: its answer has been printed.
    if (!m_shared->givenUp)
        m_shared->steps << report;
    return report.result != StepReport::Result::Failed;
}

QList<StepReport> runBounded(const QString &channel, std::chrono::seconds timeout,
                             std::function<void(StepLog &)> body, LateAnswerNote note)
{
    auto shared = std::make_shared<StepLog::Shared>();
    shared->channel = channel;
    std::thread([shared, body = std::move(body)]() mutable {
        StepLog log(shared);
        body(log);
        // What the channel holds goes here, before the process may end on hearing of it.
        body = nullptr;
        const std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->ended.notify_all();
    }).detach();

    std::unique_lock lock(shared->mutex);
    if (shared->ended.wait_for(lock, timeout, [&] { return shared->finished; }))
        return shared->steps;
    shared->givenUp = true;
    ++abandoned;
    StepReport late;
    late.channel = channel;
    late.step = shared->current;
    late.result = StepReport::Result::NoAnswer;
    late.milliseconds = double(shared->clock.nsecsElapsed()) / 1e6;
    late.message = QStringLiteral("no answer within %1 s").arg(timeout.count()) + note(shared->current);
    shared->steps << late;
    return shared->steps;
}

int abandonedChannels()
{
    return abandoned;
}
