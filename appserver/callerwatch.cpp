#include "callerwatch.h"

#include <QDBusConnectionInterface>

CallerWatch::CallerWatch(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus), m_watcher(QString(), bus, QDBusServiceWatcher::WatchForUnregistration)
{
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &CallerWatch::callerLeft);
}

void CallerWatch::watch(const QString &caller)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_watched.contains(caller))
            return;
        m_watched.insert(caller);
    }
    QMetaObject::invokeMethod(this, [this, caller] { startWatching(caller); }, Qt::QueuedConnection);
}

void CallerWatch::startWatching(const QString &caller)
{
    m_watcher.addWatchedService(caller);
    // It may have left between its call and now, which no watcher heard. A unique name is
    // never taken again, so once gone it stays gone.
    if (!m_bus.interface()->isServiceRegistered(caller).value())
        callerLeft(caller);
}

void CallerWatch::callerLeft(const QString &caller)
{
    m_watcher.removeWatchedService(caller);
    {
        const std::lock_guard lock(m_mutex);
        if (!m_watched.remove(caller))
            return; // told twice: by the bus and by the look after the watch began
    }
    Q_EMIT left(caller);
}
