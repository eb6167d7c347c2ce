#pragma once

#include "loopbacklistener.h"

#include <QString>

#include <atomic>
#include <chrono>

// A TCP relay on loopback to a database server on loopback that holds every answer back for
// a fixed delay, as a server that far away would, and counts round trips: each answer handed
// to a client that has spoken since the last one.
class DelayRelay
{
public:
    // To the server that connectionString names by its Port.
    DelayRelay(const QString &connectionString, std::chrono::microseconds delay);

    // Empty when the relay runs; otherwise why not.
    const QString &error() const { return m_error.isEmpty() ? m_listener.error() : m_error; }
    std::chrono::microseconds delay() const { return m_delay; }
    // connectionString with its Port pointed at the relay.
    QString relayed(const QString &connectionString) const;
    // Round trips so far, on every connection.
    qint64 roundTrips() const { return m_roundTrips; }

private:
    void run();

    std::chrono::microseconds m_delay;
    quint16 m_targetPort = 0;
    QString m_error;
    std::atomic<qint64> m_roundTrips = 0;
    LoopbackListener m_listener; // last: its thread ends first
};

// The relay's delay a round trip: BENCH_RELAY_DELAY_MS, 10 ms unless set.
std::chrono::microseconds relayDelayFromEnvironment();
