#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QSet>
#include <QString>

#include <mutex>

class CallQueue;

// Watches the callers on the bus, so that the calls of one that leaves it are dropped and its
// running statement cancelled. It lives on the main thread: QtDBus changes a watcher by
// waiting on the bus's own thread, where the calls arrive, which would wait forever on itself.
class CallerWatch : public QObject
{
    Q_OBJECT

public:
    CallerWatch(const QDBusConnection &bus, CallQueue *calls, QObject *parent = nullptr);

    // From any thread, once a call of caller is queued: caller is watched from then on, and
    // one found already gone has its calls dropped as if it had left later.
    void watch(const QString &caller);

private:
    void startWatching(const QString &caller);
    void callerLeft(const QString &caller);

    QDBusConnection m_bus;
    CallQueue *m_calls;
    QDBusServiceWatcher m_watcher;
    std::mutex m_mutex; // guards m_watched
    QSet<QString> m_watched;
};
