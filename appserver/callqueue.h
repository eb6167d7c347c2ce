#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ServerDatabase;

// Runs the calls of many clients at once, each on a worker thread with a database
// connection of its own, while the calls of one client run one after another in the order
// they came. The connections are opened on demand, at most one per worker, and kept.
// A call's end wakes no other thread: under load, every wake-up costs more than the rest
// of the call's own work.
class CallQueue : public QObject
{
    Q_OBJECT

public:
    using Job = std::function<void(ServerDatabase &)>;
    using Clock = std::chrono::steady_clock;

    // Opening each connection is bounded by loginTimeout.
    CallQueue(QString connectionString, int workers, std::chrono::seconds loginTimeout, QObject *parent = nullptr);
    ~CallQueue() override;

    // Queues job behind the calls of client (a bus name) that are not done yet.
    void enqueue(const QString &client, Job job);
    // Whether a call is queued or running, and when the last one came or ended.
    bool busy() const;
    Clock::time_point lastActivity() const;
    // Calls done on this object's thread once no call is queued or running: at once if none is.
    void whenDrained(std::function<void()> done);
    // For a client that has left the bus: its calls still queued are dropped unrun, and its
    // running statement is cancelled (and so rolled back), on a thread of its own. Returns
    // how many calls were dropped and whether one was running.
    std::pair<int, bool> dropClient(const QString &client);
    // The same for every client: returns how many calls were dropped and how many cancelled.
    std::pair<int, int> dropAll();

private:
    void drain(const QString &client);
    std::unique_ptr<ServerDatabase> takeDatabase();
    // With m_mutex held: count calls ended, waking whenDrained when none is left.
    void callsEnded(int calls);
    void cancelWhileRunning(const QString &client, ServerDatabase *database);

    const QString m_connectionString;
    const std::chrono::seconds m_loginTimeout;
    mutable std::mutex m_mutex; // guards everything below but the pool
    int m_inFlight = 0;
    Clock::time_point m_lastActivity = Clock::now();
    std::function<void()> m_whenDrained;
    QHash<QString, std::deque<Job>> m_queues; // a client has a queue while a worker drains it
    QHash<QString, ServerDatabase *> m_running; // the database each client's running call is on
    QHash<ServerDatabase *, int> m_cancelling;  // cancels under way, which a database waits out
    std::condition_variable m_changed;          // m_running or m_cancelling changed
    std::vector<std::unique_ptr<ServerDatabase>> m_idleDatabases;
    QThreadPool m_cancels; // a cancel may wait on the network: never on the bus's thread
    QThreadPool m_pool; // last member: its threads are joined before the rest goes
};
