#include "buswatch.h"

#include "callqueue.h"
#include "serverlog.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace {

// QtDBus tells nobody of a lost connection: it marks it closed, and a look at it a few
// times a second notices well within a second.
constexpr auto lookInterval = 200ms;

} // namespace

BusWatch::BusWatch(QDBusConnection bus, CallQueue *calls, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_calls(calls)
{
    connect(&m_timer, &QTimer::timeout, this, &BusWatch::check);
    m_timer.start(lookInterval);
}

void BusWatch::check()
{
    if (!m_bus.isConnected())
        leave();
}

void BusWatch::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer.stop();
    const auto [dropped, cancelled] = m_calls->dropAll();
    serverlog::busLost(dropped, cancelled);
    m_calls->whenDrained([app = QCoreApplication::instance()] {
        QMetaObject::invokeMethod(app, [] { QCoreApplication::quit(); });
    });
}
