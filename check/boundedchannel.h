#pragma once

#include "stepreport.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// The steps of one channel, as they run: each timed, its failure kept in the channel's words.
class StepLog
{
public:
    // Runs work as step; false when it threw odbc::Error, whose message and SQLSTATE the
    // step then holds. work may set the step's result, warnings and differences. The step
    // under way when the run was stopped, and failed for it, is told as not answered (or
    // stopped), the channel's own words after ours.
    bool run(const QString &step, const std::function<void(StepReport &)> &work);
    // Whether the run has been stopped (its time is up, or a signal came): what the channel
    // does from here on is tidying up after itself.
    bool stopped() const;
    // What stops the channel's running statement; called once, when the run is stopped.
    void setCanceller(std::function<void()> canceller);
    // Whether the check's row may be in TEST_P now: told in the answer when the channel ends
    // so, or is given up so.
    void setRowMayBeStored(bool stored);

    struct Shared;
    explicit StepLog(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

private:
    std::shared_ptr<Shared> m_shared;
};

// What a step that has not answered when the channel is given up is told, beyond "no answer
// within N s".
using LateAnswerNote = std::function<QString(const QString &step)>;

struct Channel
{
    QString name;
    std::function<void(StepLog &)> body;
    LateAnswerNote note;
};

struct ChannelsAnswer
{
    QList<StepReport> steps;
    // The channels after which the check's row may be left in TEST_P.
    QStringList rowsMayRemain;
    // The signal that stopped the run; 0 for none.
    int signal = 0;
};

// Runs the channels at once, each on a thread of its own, or one after another on one thread
// of their own (where they would insert the same row). When they have not all ended
// within timeout less a reserve (or a signal given to stopOnSignal() comes first), each
// one's canceller is called and it has the reserve to tidy up; a channel still running at
// the end is reported with its step under way as given up, and left to end unseen:
// abandonedChannels() counts it.
ChannelsAnswer runChannels(const QList<Channel> &channels, std::chrono::seconds timeout, bool atOnce);

// From any thread: stops the run as its timeout does, for signal (SIGTERM, SIGINT).
void stopOnSignal(int signal);

// Channels left running at the end: the process need not wait for them.
int abandonedChannels();
