#pragma once

#include <QString>

#include <atomic>
#include <thread>

class TestDatabase;
class TestServer;

// Kills a test server while it runs a statement: from a thread of its own, because the
// test's call blocks the main thread until the server answers. The statement must wait
// on a lock that the test's reader holds, so that it cannot finish first.
class KillDuringStatement
{
public:
    KillDuringStatement(const TestServer &server, const TestDatabase &database);
    // Waits for the thread; killed() then says whether it found the server in its statement.
    ~KillDuringStatement();
    KillDuringStatement(const KillDuringStatement &) = delete;
    KillDuringStatement &operator=(const KillDuringStatement &) = delete;

    bool killed() const { return m_killed; }
    void join();

private:
    void run(QString busName, QString connectionString);

    std::atomic<bool> m_killed = false;
    std::thread m_thread;
};
