#include "checkpath.h"

#include "busnames.h"
#include "connectionstring.h"
#include "odbcsecrets.h"
#include "referenceserver.h"
#include "settingsfile.h"
#include "tclientdataset.h"
#include "tadoquery.h"
#include "tdcomconnection.h"

namespace {

// The first of keys that the connection string sets.
QString firstOf(const QString &connectionString, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = odbc::attributeValue(connectionString, QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

PathFact settingsFiles(const QString &channel)
{
    return {channel, QStringLiteral("settings_files"), toolSettingsFilePaths().join(QStringLiteral(", "))};
}

} // namespace

QString directPathTarget(const QString &connectionString)
{
    const QString database = firstOf(connectionString, {"Database", "DB", "Dbname"});
    const QString host = firstOf(connectionString, {"Server", "Host", "Servername", "Address"});
    const QString port = firstOf(connectionString, {"Port"});
    const QString socket = firstOf(connectionString, {"Socket"});
    const QString dsn = firstOf(connectionString, {"DSN"});
    QStringList parts;
    if (!dsn.isEmpty())
        parts << QStringLiteral("DSN ") + dsn;
    if (!database.isEmpty())
        parts << database;
    if (!host.isEmpty())
        parts << QStringLiteral("at ") + host + (port.isEmpty() ? QString() : QLatin1Char(':') + port);
    else if (!socket.isEmpty())
        parts << QStringLiteral("at ") + socket;
    return parts.isEmpty() ? QString() : QStringLiteral("on ") + parts.join(QLatin1Char(' '));
}

QString appServerTarget()
{
    return QStringLiteral("through ") + busnames::forClassId(QLatin1String(referenceserver::classId));
}

QString appServerBusAddress(const TDCOMConnection &connection)
{
    if (!connection.BusAddress.isEmpty())
        return connection.BusAddress;
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

QList<PathFact> directPath(TADOQuery &query, int verbosity)
{
    const QString channel = QStringLiteral("direct");
    QList<PathFact> facts{
        {channel, QStringLiteral("connection_string"), odbc::withoutSecrets(query.ConnectionString, query.ConnectionString)}};
    if (query.connectionOpen()) {
        try {
            const odbc::PathDescription described = query.Describe();
            for (auto item = described.cbegin(); item != described.cend(); ++item)
                facts << PathFact{channel, item.key(), item.value()};
        } catch (const odbc::Error &error) {
            facts << PathFact{channel, QStringLiteral("path"), QStringLiteral("not told: ") + error.message()};
        }
    } else {
        facts << PathFact{channel, QStringLiteral("path"), QStringLiteral("not told: the connection did not open")};
    }
    if (verbosity > 1)
        facts << settingsFiles(channel);
    return facts;
}

QList<PathFact> appServerPath(TDCOMConnection &connection, int verbosity)
{
    const QString channel = QStringLiteral("appserver");
    QList<PathFact> facts{
        {channel, QStringLiteral("bus_address"), appServerBusAddress(connection)},
        {channel, QStringLiteral("bus_name"), busnames::forClassId(connection.ServerGUID)},
    };
    TClientDataSet dataSet(QStringLiteral("ClientDataSet1"));
    dataSet.ProviderName = QLatin1String(referenceserver::providerName);
    dataSet.RemoteServer = &connection;
    try {
        // The server's own words for its process and its connection, each under its name.
        if (const std::optional<QMap<QString, QString>> told = dataSet.Describe()) {
            for (auto item = told->cbegin(); item != told->cend(); ++item)
                facts << PathFact{channel, item.key(), item.value()};
        } else {
            facts << PathFact{channel, QStringLiteral("server"), QStringLiteral("not told")};
        }
    } catch (const odbc::Error &error) {
        facts << PathFact{channel, QStringLiteral("server"), QStringLiteral("not told: ") + error.message()};
    }
    if (verbosity > 1)
        facts << settingsFiles(channel);
    return facts;
}
