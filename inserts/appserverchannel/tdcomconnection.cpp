#include "tdcomconnection.h"

#include "appserverproxy.h"
#include "busaddress.h"
#include "busnames.h"
#include "activation.h"
#include "explainer.h"
#include "odbcerror.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <atomic>
#include <climits>

namespace {

// A connection of each object's own rather than QDBusConnection::sessionBus(), which keeps
// a failed first attempt for the life of the process: a later click must try again. Under
// a shared name, a second object would be handed the first one's bus, whatever its own is.
QString newBusConnectionName()
{
    static std::atomic<int> count = 0;
    return QStringLiteral("testtool-appserver-channel-%1").arg(++count);
}

// Where libdbus looks for the session bus: the address in the environment, else the
// user's bus socket in the runtime directory.
bool sessionBusAddressKnown()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QByteArray socketPath = QFile::encodeName(runtimeDir + QStringLiteral("/bus"));
    struct stat status;
    return !runtimeDir.isEmpty() && ::stat(socketPath.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

QDBusConnection connectedBus(const QString &busConnectionName)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, busConnectionName);
    if (bus.isConnected())
        return bus;
    // With neither, libdbus tries to autolaunch a bus through dbus-launch, and its failure
    // ("dbus-launch terminated abnormally") names the wrong culprit.
    const QString reason = sessionBusAddressKnown()
        ? bus.lastError().message()
        : QCoreApplication::translate("TDCOMConnection",
                                      "there is no session bus. Start the tool with testtool-start, which starts one");
    QDBusConnection::disconnectFromBus(busConnectionName);
    throw odbc::Error(QCoreApplication::translate("TDCOMConnection", "Not connected to D-Bus server: %1").arg(reason));
}

// The bus the deployment configured. A program that the address starts (ssh) reports
// its failure on its standard error, which the message then carries.
QDBusConnection connectedBus(const QString &busConnectionName, const QString &address, ProgramErrors &programErrors)
{
    QDBusConnection bus = QDBusConnection::connectToBus(programErrors.capturingAddress(address), busConnectionName);
    if (bus.isConnected())
        return bus;
    const QString message = programErrors.failureMessage(bus.lastError().message());
    QDBusConnection::disconnectFromBus(busConnectionName);
    throw odbc::Error(message);
}

} // namespace

TDCOMConnection::TDCOMConnection(QString name) : m_name(std::move(name)), m_busConnectionName(newBusConnectionName()) {}

TDCOMConnection::~TDCOMConnection()
{
    dropLostConnection();
}

bool TDCOMConnection::Connected() const
{
    return m_server != nullptr;
}

AppServerProxy &TDCOMConnection::AppServer()
{
    const std::lock_guard lock(m_connecting);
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
    QDBusConnection::disconnectFromBus(m_busConnectionName);
}

QString TDCOMConnection::waitingFor() const
{
    const std::optional<QList<busaddress::Entry>> entries = busaddress::parse(BusAddress);
    if (!BusAddress.isEmpty() && entries && !entries->isEmpty()) {
        const QStringList command = busaddress::command(entries->first());
        // ssh's destination follows its options, after "--".
        if (!command.isEmpty() && QFileInfo(command.first()).fileName() == QLatin1String("ssh")) {
            const qsizetype end = command.indexOf(QStringLiteral("--"));
            if (end > 0 && end + 1 < command.size())
                return QCoreApplication::translate("TDCOMConnection", "the SSH connection to %1")
                    .arg(command.at(end + 1));
        }
    }
    return QCoreApplication::translate("TDCOMConnection", "the application server");
}

QString TDCOMConnection::serverBusName() const
{
    if (!ServerGUID.isEmpty())
        return busnames::forClassId(ServerGUID);
    if (!ServerName.isEmpty())
        return busnames::forProgId(ServerName);
    throw odbc::Error(QStringLiteral("Cannot connect, %1 must contain a valid ServerName or ServerGUID").arg(m_name));
}

void TDCOMConnection::connect()
{
    settingsRefusal.throwIfRefused();
    const QString service = serverBusName();
    QDBusConnection bus = BusAddress.isEmpty() ? connectedBus(m_busConnectionName)
                                               : connectedBus(m_busConnectionName, BusAddress, m_programErrors);
    // Starting the server here, as creating the server object would, makes an
    // unregistered or broken server a failed connection that the next click retries.
    const QDBusReply<void> started = bus.interface()->startService(service);
    if (!started.isValid()) {
        const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
        const bool listed = !activatable.isValid() || activatable.value().contains(service);
        odbc::Error error(started.error().message());
        throw explain::explained(error, explain::explainActivation(service, error.message(), listed));
    }
    // The proxy addresses the well-known name, so a server started again after the
    // previous one left is reached as well.
    auto server = std::make_unique<AppServerProxy>(service, QLatin1String(busnames::objectPath), bus);
    // The server's answer is awaited however long the statement takes.
    server->setTimeout(INT_MAX);
    m_server = std::move(server);
}
