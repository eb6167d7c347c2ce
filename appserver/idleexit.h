#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Leaves the process after a time without calls. The bus names go first, so new
// calls start the next instance; calls already routed here are answered before the
// process exits.
class IdleExit : public QObject
{
    Q_OBJECT

public:
    IdleExit(QDBusConnection bus, QStringList names, int idleSeconds, QObject *parent = nullptr);

    void restart();

private:
    void leave();

    QDBusConnection m_bus;
    QStringList m_names;
    QTimer m_timer;
};
