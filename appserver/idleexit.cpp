#include "idleexit.h"

#include "callqueue.h"
#include "serverlog.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

IdleExit::IdleExit(QDBusConnection bus, QStringList names, int idleSeconds, CallQueue *calls, QObject *delivery,
                   QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_names(std::move(names)), m_idleTime(std::chrono::seconds(idleSeconds)),
      m_calls(calls), m_delivery(delivery)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdleExit::check);
    m_timer.start(m_idleTime);
}

void IdleExit::check()
{
    // Calls do not tell of themselves; the timer looks at the last one when it is due.
    // A call that runs longer than the idle time is no idleness either.
    const auto idleFor = std::chrono::duration_cast<std::chrono::milliseconds>(
        CallQueue::Clock::now() - m_calls->lastActivity());
    if (m_calls->busy())
        m_timer.start(m_idleTime);
    else if (idleFor < m_idleTime)
        m_timer.start(m_idleTime - idleFor);
    else
        leave();
}

void IdleExit::leave()
{
    serverlog::idleExit(int(std::chrono::duration_cast<std::chrono::seconds>(m_idleTime).count()));
    // Each release is a round trip to the bus: once it returns, every call the bus
    // routed here before is already queued as an event on the delivery's thread, ahead of
    // the one below, and is in the call queue when that one runs.
    for (const QString &name : std::as_const(m_names))
        m_bus.interface()->unregisterService(name);
    QMetaObject::invokeMethod(
        m_delivery,
        [calls = m_calls, app = QCoreApplication::instance()] {
            calls->whenDrained([app] { QMetaObject::invokeMethod(app, [] { QCoreApplication::quit(); }); });
        },
        Qt::QueuedConnection);
}
