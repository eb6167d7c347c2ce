#pragma once

#include "testprocess.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The server host's OpenSSH server: an sshd of the test's own on 127.0.0.1 and a free
// port, with a host key and one authorized client key made here. Its sessions find the
// user's bus in runtimeDir, as pam_systemd's XDG_RUNTIME_DIR points a login there.
class SshServer
{
public:
    explicit SshServer(const QString &runtimeDir);
    ~SshServer();
    SshServer(const SshServer &) = delete;
    SshServer &operator=(const SshServer &) = delete;

    // Starts sshd (again, on the same port) and waits until it accepts; false with the
    // reason in *error.
    bool start(QString *error);
    // Kills the server and every session it serves, as a host going down would.
    bool stop();
    // Stops (SIGSTOP) or resumes every process that serves a session, as a network that
    // drops every packet leaves the client: its connection open, nothing answering. False
    // when there is no session.
    bool freezeSessions(bool frozen);

    // How a client sees the server: which of them fails, and how.
    enum class Client { Trusted, UnknownHostKey, UnauthorizedKey };
    // ssh's options for such a client: a configuration of its own (port, key, known hosts).
    QStringList sshOptions(Client client) const;

private:
    bool makeKeys(QString *error);
    void writeClientConfig(Client client) const;

    QTemporaryDir m_dir;
    QString m_runtimeDir;
    quint16 m_port = 0;
    TestProcess m_sshd;
};

// A loopback port that nothing listens on.
quint16 freeLoopbackPort();
