#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ServerDatabase;

// Runs the calls of many clients at once, each on a worker thread with a database
// connection of its own, while the calls of one client run one after another in the order
// they came. The connections are opened on demand, at most one per worker, and kept.
class CallQueue : public QObject
{
    Q_OBJECT

public:
    using Job = std::function<void(ServerDatabase &)>;

    CallQueue(QString connectionString, int workers, QObject *parent = nullptr);
    ~CallQueue() override;

    // Queues job behind the calls of client (a bus name) that are not done yet.
    void enqueue(const QString &client, Job job);
    // Calls queued or running; only ever read and changed on the thread that enqueues.
    int inFlight() const { return m_inFlight; }

Q_SIGNALS:
    // After each job, on the thread that enqueued it.
    void finished();

private:
    void drain(const QString &client);
    std::unique_ptr<ServerDatabase> takeDatabase();
    void jobDone();

    const QString m_connectionString;
    int m_inFlight = 0;
    std::mutex m_mutex; // guards the queues and the idle connections
    QHash<QString, std::deque<Job>> m_queues; // a client has a queue while a worker drains it
    std::vector<std::unique_ptr<ServerDatabase>> m_idleDatabases;
    QThreadPool m_pool; // last member: its threads are joined before the rest goes
};
