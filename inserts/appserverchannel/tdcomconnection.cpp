#include "tdcomconnection.h"

#include "appserverproxy.h"
#include "busnames.h"
#include "operationerror.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <climits>

namespace {

// A connection of our own rather than QDBusConnection::sessionBus(), which keeps a
// failed first attempt for the life of the process: a later click must try again.
const QString busConnectionName = QStringLiteral("testtool-appserver-channel");

QDBusConnection connectedBus()
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, busConnectionName);
    if (bus.isConnected())
        return bus;
    const QString message = bus.lastError().message();
    QDBusConnection::disconnectFromBus(busConnectionName);
    throw OperationError(message);
}

} // namespace

TDCOMConnection::TDCOMConnection(QString name) : m_name(std::move(name)) {}

TDCOMConnection::~TDCOMConnection() = default;

bool TDCOMConnection::Connected() const
{
    return m_server != nullptr;
}

AppServerProxy &TDCOMConnection::AppServer()
{
    // A bus that went away closed the connection: connect again, to the bus there is now.
    if (m_server && !m_server->connection().isConnected())
        dropLostConnection();
    if (!m_server)
        connect();
    return *m_server;
}

void TDCOMConnection::dropLostConnection()
{
    m_server.reset();
    // Else the next connectToBus() under this name would hand back the dead connection.
    QDBusConnection::disconnectFromBus(busConnectionName);
}

QString TDCOMConnection::serverBusName() const
{
    if (!ServerGUID.isEmpty())
        return busnames::forClassId(ServerGUID);
    if (!ServerName.isEmpty())
        return busnames::forProgId(ServerName);
    throw OperationError(QStringLiteral("Cannot connect, %1 must contain a valid ServerName or ServerGUID").arg(m_name));
}

void TDCOMConnection::connect()
{
    const QString service = serverBusName();
    QDBusConnection bus = connectedBus();
    // Starting the server here, as creating the server object would, makes an
    // unregistered or broken server a failed connection that the next click retries.
    const QDBusReply<void> started = bus.interface()->startService(service);
    if (!started.isValid())
        throw OperationError(started.error().message());
    // The proxy addresses the well-known name, so a server started again after the
    // previous one left is reached as well.
    auto server = std::make_unique<AppServerProxy>(service, QLatin1String(busnames::objectPath), bus);
    // The server's answer is awaited however long the statement takes.
    server->setTimeout(INT_MAX);
    m_server = std::move(server);
}
