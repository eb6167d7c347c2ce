#include "callqueue.h"

#include "serverdatabase.h"

CallQueue::CallQueue(QString connectionString, int workers, QObject *parent)
    : QObject(parent), m_connectionString(std::move(connectionString))
{
    m_pool.setMaxThreadCount(workers);
    // A worker thread costs little; what is costly to open again is the connection, and
    // those are kept apart from the threads.
    m_pool.setExpiryTimeout(-1);
}

CallQueue::~CallQueue() = default;

void CallQueue::enqueue(const QString &client, Job job)
{
    ++m_inFlight;
    std::lock_guard lock(m_mutex);
    const auto queue = m_queues.find(client);
    if (queue != m_queues.end()) {
        // A worker drains this client's calls already and takes this one after them.
        queue->push_back(std::move(job));
        return;
    }
    m_queues[client].push_back(std::move(job));
    m_pool.start([this, client] { drain(client); });
}

void CallQueue::drain(const QString &client)
{
    std::unique_ptr<ServerDatabase> database = takeDatabase();
    for (;;) {
        Job job;
        {
            std::lock_guard lock(m_mutex);
            std::deque<Job> &queue = m_queues[client];
            if (queue.empty()) {
                m_queues.remove(client);
                m_idleDatabases.push_back(std::move(database));
                return;
            }
            job = std::move(queue.front());
            queue.pop_front();
        }
        job(*database);
        QMetaObject::invokeMethod(this, &CallQueue::jobDone, Qt::QueuedConnection);
    }
}

std::unique_ptr<ServerDatabase> CallQueue::takeDatabase()
{
    std::lock_guard lock(m_mutex);
    if (m_idleDatabases.empty())
        return std::make_unique<ServerDatabase>(m_connectionString);
    std::unique_ptr<ServerDatabase> database = std::move(m_idleDatabases.back());
    m_idleDatabases.pop_back();
    return database;
}

void CallQueue::jobDone()
{
    --m_inFlight;
    emit finished();
}
