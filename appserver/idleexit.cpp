#include "idleexit.h"

#include "callqueue.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

#include <chrono>

IdleExit::IdleExit(QDBusConnection bus, QStringList names, int idleSeconds, const CallQueue *calls, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_names(std::move(names)), m_calls(calls)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(std::chrono::seconds(idleSeconds));
    connect(&m_timer, &QTimer::timeout, this, &IdleExit::leave);
    connect(calls, &CallQueue::finished, this, &IdleExit::callFinished);
    m_timer.start();
}

void IdleExit::callFinished()
{
    if (m_leaving)
        quitWhenAnswered();
    else
        m_timer.start();
}

void IdleExit::leave()
{
    // A call that runs longer than the idle time is no idleness; its end starts the timer again.
    if (m_calls->inFlight() > 0)
        return;
    // Each release is a round trip to the bus: once it returns, every call the bus
    // routed here before is already queued as an event ahead of the check below.
    for (const QString &name : std::as_const(m_names))
        m_bus.interface()->unregisterService(name);
    m_leaving = true;
    QMetaObject::invokeMethod(this, &IdleExit::quitWhenAnswered, Qt::QueuedConnection);
}

void IdleExit::quitWhenAnswered()
{
    if (m_calls->inFlight() == 0)
        QCoreApplication::quit();
}
