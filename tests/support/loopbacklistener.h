#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// A TCP listener on a free port of loopback and the thread that serves it: the frame of the
// relays that the tests and benchmarks put between a client and a server on loopback. The
// thread runs until the object goes, so an owner declares it last: it ends before the
// owner's other members, which the thread uses.
class LoopbackListener
{
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    // Runs serve on the thread, unless there is no listener. serve watches wakeFd() beside
    // socket() and returns once stopping().
    void serve(std::function<void()> serve);

    // Empty when listening; otherwise why not.
    const QString &error() const { return m_error; }
    quint16 port() const { return m_port; }
    int socket() const { return m_socket; }
    // Readable once the listener is going.
    int wakeFd() const { return m_wake[0]; }
    bool stopping() const { return m_stopping; }

    // A socket connected to port on loopback, or -1.
    static int connectTo(quint16 port);

private:
    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    QString m_error;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};
