#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QSet>
#include <QString>

#include <mutex>

// Watches the callers on the bus and tells when one has left it. It lives on the main thread:
// QtDBus changes a watcher by waiting on the bus's own thread, where the calls arrive, which
// from there would wait forever on itself.
class CallerWatch : public QObject
{
    Q_OBJECT

public:
    explicit CallerWatch(const QDBusConnection &bus, QObject *parent = nullptr);

    // From any thread, once a call of caller has arrived: caller is watched from then on, and
    // one found already gone is told of as if it had left later.
    void watch(const QString &caller);

Q_SIGNALS:
    // Once for each caller watched.
    void left(const QString &caller);

private:
    void startWatching(const QString &caller);
    void callerLeft(const QString &caller);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    std::mutex m_mutex; // guards m_watched
    QSet<QString> m_watched;
};
