#include "boundedchannel.h"

#include "explainer.h"
#include "odbcerror.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// One run at a time in a process: its channels, and what stops it, under one lock.
std::mutex runMutex;
std::condition_variable runChanged;
int signalled = 0;
std::atomic<int> abandoned = 0;

// What the run keeps back from its timeout for cancelling and deleting the row: a quarter,
// at most 3 s.
Clock::duration reserveOf(std::chrono::seconds timeout)
{
    return std::min<Clock::duration>(std::chrono::duration_cast<Clock::duration>(timeout) / 4,
                                     std::chrono::seconds(3));
}

QString signalName(int signal)
{
    const char *abbreviation = sigabbrev_np(signal);
    return abbreviation ? QStringLiteral("SIG") + QLatin1String(abbreviation) : QString::number(signal);
}

} // namespace

struct StepLog::Shared
{
    QString channel;
    bool finished = false;
    bool stopped = false;
    // The step under way when the run was stopped, and what the run says of it.
    QString stoppedStep;
    StepReport::Result stoppedAs = StepReport::Result::NoAnswer;
    QString stopWords;
    bool givenUp = false;
    bool rowMayBeStored = false;
    std::function<void()> canceller;
    QList<StepReport> steps;
    // The step under way, and since when.
    QString current;
    QElapsedTimer clock;
};

bool StepLog::run(const QString &step, const std::function<void(StepReport &)> &work)
{
    {
        const std::lock_guard lock(runMutex);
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
    const std::lock_guard lock(runMutex);
    const bool failed = report.result == StepReport::Result::Failed;
    if (m_shared->stopped && m_shared->stoppedStep == step) {
        m_shared->stoppedStep.clear();
        if (failed) {
            // Its failure is the cancel's: what the channel said follows ours.
            report.result = m_shared->stoppedAs;
            report.message = m_shared->stopWords + QStringLiteral("; cancelled: ") + report.message;
        }
    }
    // A channel given up reports nothing more: its answer has been printed.
    if (!m_shared->givenUp)
        m_shared->steps << report;
    return !failed;
}

bool StepLog::stopped() const
{
    const std::lock_guard lock(runMutex);
    return m_shared->stopped;
}

void StepLog::setCanceller(std::function<void()> canceller)
{
    const std::lock_guard lock(runMutex);
    m_shared->canceller = std::move(canceller);
}

void StepLog::setRowMayBeStored(bool stored)
{
    const std::lock_guard lock(runMutex);
    m_shared->rowMayBeStored = stored;
}

ChannelsAnswer runChannels(const QList<Channel> &channels, std::chrono::seconds timeout, bool atOnce)
{
    const Clock::time_point start = Clock::now();
    const Clock::duration reserve = reserveOf(timeout);
    QList<std::shared_ptr<StepLog::Shared>> logs;
    QList<std::function<void(StepLog &)>> bodies;
    for (const Channel &channel : channels) {
        auto shared = std::make_shared<StepLog::Shared>();
        shared->channel = channel.name;
        logs << shared;
        bodies << channel.body;
    }
    // Each group on a thread of its own: every channel alone, or all of them one after another.
    const auto runGroup = [](QList<std::shared_ptr<StepLog::Shared>> group,
                             QList<std::function<void(StepLog &)>> groupBodies) {
        for (qsizetype i = 0; i < group.size(); ++i) {
            const std::shared_ptr<StepLog::Shared> &shared = group.at(i);
            bool skipped = false;
            {
                const std::lock_guard lock(runMutex);
                // A channel not yet begun when the run was stopped is not begun.
                skipped = shared->stopped;
            }
            if (!skipped) {
                StepLog log(shared);
                groupBodies[i](log);
            }
            // What the channel holds goes here, before the process may end on hearing of it.
            groupBodies[i] = nullptr;
            const std::lock_guard lock(runMutex);
            shared->finished = true;
            runChanged.notify_all();
        }
    };
    if (atOnce) {
        for (qsizetype i = 0; i < logs.size(); ++i)
            std::thread(runGroup, QList{logs.at(i)}, QList{bodies.at(i)}).detach();
    } else {
        std::thread(runGroup, logs, bodies).detach();
    }
    bodies.clear();
    const auto allFinished = [&] {
        return std::all_of(logs.cbegin(), logs.cend(), [](const auto &log) { return log->finished; });
    };

    ChannelsAnswer answer;
    std::unique_lock lock(runMutex);
    Clock::time_point end = start + timeout;
    runChanged.wait_until(lock, end - reserve, [&] { return allFinished() || signalled != 0; });
    if (!allFinished()) {
        answer.signal = signalled;
        const QString words = signalled ? QStringLiteral("stopped by %1").arg(signalName(signalled))
                                        : QStringLiteral("no answer within %1 s").arg(timeout.count());
        QList<std::function<void()>> cancellers;
        for (const auto &log : logs) {
            if (log->finished)
                continue;
            log->stopped = true;
            log->stoppedStep = log->current;
            log->stoppedAs = signalled ? StepReport::Result::Stopped : StepReport::Result::NoAnswer;
            log->stopWords = words;
            if (log->canceller)
                cancellers << log->canceller;
        }
        if (signalled)
            end = std::min(end, Clock::now() + reserve);
        lock.unlock();
        // A cancel may wait for the driver to send it: none holds up the others or the end.
        for (const auto &cancel : cancellers)
            std::thread(cancel).detach();
        lock.lock();
        runChanged.wait_until(lock, end, allFinished);
    }
    for (qsizetype i = 0; i < logs.size(); ++i) {
        StepLog::Shared &log = *logs.at(i);
        answer.steps += log.steps;
        if (log.rowMayBeStored)
            answer.rowsMayRemain << log.channel;
        if (log.finished)
            continue;
        log.givenUp = true;
        // Never begun: nothing to say of a step.
        if (log.current.isEmpty())
            continue;
        ++abandoned;
        StepReport late;
        late.channel = log.channel;
        late.step = log.current;
        late.result = log.stoppedAs;
        late.milliseconds = double(log.clock.nsecsElapsed()) / 1e6;
        late.message = log.stopWords + channels.at(i).note(log.current);
        answer.steps << late;
    }
    return answer;
}

void stopOnSignal(int signal)
{
    const std::lock_guard lock(runMutex);
    if (!signalled)
        signalled = signal;
    runChanged.notify_all();
}

int abandonedChannels()
{
    return abandoned;
}
