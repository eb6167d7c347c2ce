#include "idleexit.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

#include <chrono>

IdleExit::IdleExit(QDBusConnection bus, QStringList names, int idleSeconds, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_names(std::move(names))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(std::chrono::seconds(idleSeconds));
    connect(&m_timer, &QTimer::timeout, this, &IdleExit::leave);
    m_timer.start();
}

void IdleExit::restart()
{
    m_timer.start();
}

void IdleExit::leave()
{
    // Each release is a round trip to the bus: once it returns, every call the bus
    // routed here before is already queued as an event ahead of the quit below.
    for (const QString &name : std::as_const(m_names))
        m_bus.interface()->unregisterService(name);
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
