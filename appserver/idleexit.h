#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>

class CallQueue;

// Leaves the process after a time without calls. The bus names go first, so new
// calls start the next instance; calls already routed here are answered before the
// process exits.
class IdleExit : public QObject
{
    Q_OBJECT

public:
    // The calls arrive on delivery's thread.
    IdleExit(QDBusConnection bus, QStringList names, int idleSeconds, CallQueue *calls, QObject *delivery,
             QObject *parent = nullptr);

private:
    void check();
    void leave();

    QDBusConnection m_bus;
    QStringList m_names;
    std::chrono::milliseconds m_idleTime;
    CallQueue *m_calls;
    QObject *m_delivery;
    QTimer m_timer;
};
