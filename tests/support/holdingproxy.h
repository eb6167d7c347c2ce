#pragma once

#include "loopbacklistener.h"

#include <QString>

#include <atomic>

// A TCP proxy on loopback to a server on loopback that can hold new connections: one that
// comes while holding is accepted and left without an answer, as a server that hangs would
// leave it, until release(); the others are forwarded at once. It can also cut the
// connection that sends the next request, as a network that fails mid-call would.
class HoldingProxy
{
public:
    enum class Cut {
        None,
        // The request is dropped: the server never sees it.
        BeforeTheRequest,
        // The request reaches the server; its answer is dropped.
        AfterTheAnswer,
        // The request reaches the server, and the connection ends at once, while the
        // server is still at it.
        WhileRunning,
    };

    explicit HoldingProxy(quint16 targetPort);

    const QString &error() const { return m_listener.error(); }
    quint16 port() const { return m_listener.port(); }
    void hold(bool holding) { m_holding = holding; }
    // The held connections are forwarded from now on.
    void release() { m_release = true; }
    // The next request on any forwarded connection ends that connection, on both sides.
    void cutNextRequest(Cut cut) { m_cut = cut; }
    // How many connections were cut.
    int cuts() const { return m_cuts; }

private:
    void run();

    quint16 m_targetPort;
    std::atomic<bool> m_holding = false;
    std::atomic<bool> m_release = false;
    std::atomic<Cut> m_cut = Cut::None;
    std::atomic<int> m_cuts = 0;
    LoopbackListener m_listener; // last: its thread ends first
};
