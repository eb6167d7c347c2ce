#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The session bus of the user on the server host: a dbus-daemon of the test's own that
// activates the built reference server, which keeps its embedded database in this
// host's own data directory, as the package installed there would.
class RemoteBus {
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
    // The part numbers in the server's embedded database, in order.
    QStringList partNumbers() const;
    // The process id of the server that owns the reference class's name; 0 when none.
    uint serverPid() const;
    // Kills the server with SIGKILL, as a crash would, and waits until its name is free.
    bool killServer();

private:
    Listen m_listen;
    QTemporaryDir m_dir;
    QString m_address;
    QProcess m_daemon;
};

// The part numbers of TEST_P in the SQLite file at path, in order; empty when it does not exist.
QStringList partNumbersIn(const QString &path);
