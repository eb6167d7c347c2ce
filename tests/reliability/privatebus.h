#pragma once

#include "testprocess.h"

#include <QProcess>
#include <QString>

// A session bus of the test's own at a fixed unix:path= address, configured as the
// suite's bus (so it activates the build's servers). It can be killed and started
// again at the same address, while the suite's own bus stays untouched.
class PrivateBus
{
public:
    explicit PrivateBus(const QString &socketPath);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    const QString &address() const { return m_address; }
    // The daemon's environment, and so that of every server it starts; the test's own by default.
    void setEnvironment(const QProcessEnvironment &environment) { m_daemon.setProcessEnvironment(environment); }
    // Starts a bus daemon that listens at the address; false with the reason in *error.
    bool start(QString *error);
    // Kills the daemon with SIGKILL, as a crash would, and waits until it is gone.
    void kill();
    // What a new connection to the address hears now; empty when it connects.
    QString connectError() const;

private:
    QString m_address;
    TestProcess m_daemon;
};
