#pragma once

#include "testprocess.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// The part numbers of TEST_P in the SQLite file at path, in order; empty when it does not exist.
QStringList partNumbersIn(const QString &path);

// The session bus of the user on the server host: a dbus-daemon of the test's own that
// activates the built reference server, which keeps its embedded database in this
// host's own data directory, as the package installed there would.
class RemoteBus
{
public:
    // Where the bus listens: at runtimeDir()/bus, or on a TCP port of 127.0.0.1 for
    // anonymous clients.
    enum class Listen { UserBusSocket, UnencryptedTcp };
    explicit RemoteBus(Listen listen);
    ~RemoteBus();
    RemoteBus(const RemoteBus &) = delete;
    RemoteBus &operator=(const RemoteBus &) = delete;

    // Starts the daemon; false with the reason in *error.
    bool start(QString *error);
    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("runtime")); }
    // The address the daemon printed.
    const QString &address() const { return m_address; }
    // The server's embedded database, and the part numbers in it, in order.
    QString databasePath() const { return m_dir.filePath(QStringLiteral("data/testtool/testtool.sqlite")); }
    QStringList partNumbers() const { return partNumbersIn(databasePath()); }
    // The process id of the server that owns the reference class's name; 0 when none.
    uint serverPid() const;
    // Kills the server with SIGKILL, as a crash would, and waits until its name is free.
    bool killServer();

private:
    Listen m_listen;
    QTemporaryDir m_dir;
    QString m_address;
    TestProcess m_daemon;
};

// Kills the bus's server from a thread of its own while it runs a statement: the test's
// call blocks the main thread. A fresh server opens its database only inside its first
// statement, which must wait on a lock that the test holds, so that it cannot finish first.
class KillServerDuringStatement
{
public:
    explicit KillServerDuringStatement(const RemoteBus &bus);
    ~KillServerDuringStatement();
    KillServerDuringStatement(const KillServerDuringStatement &) = delete;
    KillServerDuringStatement &operator=(const KillServerDuringStatement &) = delete;

    // Waits for the thread; whether it found the server in its statement and killed it.
    bool killed();

private:
    void run(QString address, QString database);

    std::atomic<bool> m_killed = false;
    std::thread m_thread;
};
