#include "appserveradaptor.h"
#include "appserverobject.h"
#include "busnames.h"
#include "buswatch.h"
#include "callerwatch.h"
#include "callqueue.h"
#include "idleexit.h"
#include "odbcerror.h"
#include "replytypes.h"
#include "serverlog.h"
#include "serveroptions.h"
#include "serverdatabase.h"
#include "serversettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>

#include <climits>
#include <cstdio>

#include <dbus/dbus.h>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "testtool-appserver: %s\n", qPrintable(message));
    return 1;
}

QString claim(QDBusConnection &bus, const QString &name)
{
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return reply.error().message();
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return QStringLiteral("The name %1 is owned by another connection").arg(name);
    return {};
}

// Keeps an object, for its own lifetime, on the thread on which QtDBus reads the bus (that of
// the connection's own interface object), where it takes its calls with no hand-over to another
// thread; then hands it back to the thread that destroys it.
class OnBusThread
{
public:
    OnBusThread(QObject *object, QDBusConnection &bus) : m_object(object), m_home(QThread::currentThread())
    {
        if (QThread *busThread = bus.interface()->thread(); busThread != m_home)
            object->moveToThread(busThread);
    }
    ~OnBusThread()
    {
        if (m_object->thread() != m_home)
            QMetaObject::invokeMethod(
                m_object, [this] { m_object->moveToThread(m_home); }, Qt::BlockingQueuedConnection);
    }
    OnBusThread(const OnBusThread &) = delete;
    OnBusThread &operator=(const OnBusThread &) = delete;

private:
    QObject *m_object;
    QThread *m_home;
};

QString registerObject(QDBusConnection &bus, AppServerObject *server)
{
    if (bus.registerObject(QLatin1String(busnames::objectPath), server))
        return {};
    const QDBusError error = bus.lastError();
    return error.isValid() ? error.message()
                           : QStringLiteral("Cannot register an object at %1").arg(QLatin1String(busnames::objectPath));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    registerReplyTypes();
    const ServerOptions options = parseOptions(app);
    // Refused settings are no reason to leave: the caller would see only that the server
    // exited. It answers every call with the reason instead, and runs nothing.
    ServerSettings settings;
    QString settingsRefusal;
    try {
        settings = loadServerSettings(options.settingsPath);
    } catch (const odbc::Error &error) {
        settingsRefusal = error.message();
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(bus.lastError().message());
    // libdbus stops reading a connection whose received messages pass 63 MB, and reads on
    // when they are freed, from the thread that frees them: a worker, whose switch of the
    // socket's notifier Qt refuses. The server would stay deaf to everyone. What it holds
    // is bounded by MaxInFlightMB instead.
    dbus_connection_set_max_received_size(static_cast<DBusConnection *>(bus.internalPointer()), LONG_MAX);
    ServerDatabase::setSettingsPath(options.settingsPath);
    CallQueue calls(settings.connectionString, settings.workers, std::chrono::seconds(settings.loginTimeoutSeconds));
    constexpr qint64 megabyte = 1024 * 1024;
    CallerWatch callers(bus);
    AppServerObject server(&calls, &callers, {settings.maxStatementMB * megabyte, settings.maxInFlightMB * megabyte},
                           settingsRefusal);
    new AppServerAdaptor(&server);
    // Registered while still on this thread: registering polishes the adaptor's connector at
    // once, which a move first would leave to a queued polish on the bus's thread, racing the
    // registration's own.
    if (const QString error = registerObject(bus, &server); !error.isEmpty())
        return fail(error);
    const OnBusThread serverOnBusThread(&server, bus);
    const QStringList names{busnames::forClassId(options.classId), busnames::forProgId(options.progId)};
    // Once the first name is ours, the bus hands over the calls that started the server, and
    // the second name's answer queues behind them: a statement of many megabytes can take
    // longer to read than the 25 seconds a call waits by default.
    bus.interface()->setTimeout(300000);
    for (const QString &name : names) {
        if (const QString error = claim(bus, name); !error.isEmpty())
            return fail(error);
    }

    serverlog::started(names, settings, settingsRefusal);
    IdleExit idleExit(bus, names, settings.idleSeconds, &calls, &server);
    BusWatch busWatch(bus, &calls);
    return app.exec();
}
