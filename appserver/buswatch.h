#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

class CallQueue;

// Ends the server with its bus: a server whose bus is gone can never be called again, and
// would otherwise run on, holding its database connections, until its idle time. On the
// loss its queued calls are dropped, its running statements cancelled, and the process
// leaves once they have ended.
class BusWatch : public QObject
{
    Q_OBJECT

public:
    BusWatch(QDBusConnection bus, CallQueue *calls, QObject *parent = nullptr);

private:
    void check();
    void leave();

    QDBusConnection m_bus;
    CallQueue *m_calls;
    QTimer m_timer;
    bool m_leaving = false;
};
