/*
 * Describes the way each of the two channels takes to its database. directPathTarget and
 * appServerTarget give a short phrase, while directPath and appServerPath give lists of facts of
 * the same shape, marked "direct" or "appserver". No state is kept between calls: the texts come
 * from the connection string, the query or connection passed in, the settings' file list and the
 * environment.
 */
#include "pathdescription.h"

#include "busnames.h"
#include "connectionstring.h"
#include "odbcsecrets.h"
#include "referenceserver.h"
#include "settingsfile.h"
#include "tadoquery.h"
#include "tdcomconnection.h"

namespace {

// The first of keys that the connection string sets.
QString firstOf(const QString &connectionString, std::initializer_list<const char *> keys)
{
    // The order of keys is their precedence: with Database, DB and Dbname, a string that sets the
    // last two gives the value of DB. A key set to nothing counts as not set, and the next one is
    // tried.
    for (const char *key : keys) {
        const QString value = odbc::attributeValue(connectionString, QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

PathFact settingsFiles(const QString &channel)
{
    return {channel, QStringLiteral("settings files read"), toolSettingsFilePaths().join(QStringLiteral(", "))};
}

} // namespace

// Server=db1;Port=5432;Database=shop gives "on shop at db1:5432", and DSN=shop alone gives "on DSN
// shop". When none of the keys is set the result is empty, without a lone "on".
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
    // A host wins over a socket, and a port is shown only behind a host; beside a socket, or
    // alone, it is left out.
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
    // An address set on the connection goes before the session bus's. With neither, the result is
    // empty, since an unset variable reads as an empty string.
    if (!connection.BusAddress.isEmpty())
        return connection.BusAddress;
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

QList<PathFact> directPath(TADOQuery &query, int verbosity)
{
    const QString channel = QStringLiteral("direct");
    // The connection string passes through odbc::withoutSecrets before it becomes a fact; keep it
    // so for any fact made from it. The product is asked for only on an open connection, so that a
    // path can be described after a failed login too.
    QList<PathFact> facts{
        {channel, QStringLiteral("connection string"), odbc::withoutSecrets(query.ConnectionString, query.ConnectionString)},
        {channel, QStringLiteral("database product"),
         query.connectionOpen() ? query.DatabaseProduct() : QStringLiteral("not reached")},
        {channel, QStringLiteral("login timeout"), QStringLiteral("%1 s").arg(query.LoginTimeout.count())},
    };
    if (verbosity > 1)
        facts << settingsFiles(channel);
    return facts;
}

QList<PathFact> appServerPath(const TDCOMConnection &connection, int verbosity)
{
    const QString channel = QStringLiteral("appserver");
    // Only the connection object is at hand here, so the last fact is a fixed text and not an
    // answer of the server.
    QList<PathFact> facts{
        {channel, QStringLiteral("bus address"), appServerBusAddress(connection)},
        {channel, QStringLiteral("bus name"), busnames::forClassId(connection.ServerGUID)},
        {channel, QStringLiteral("server's connection"), QStringLiteral("not told")},
    };
    // Verbosity 0 and 1 give the three facts above; from 2 on the settings files follow as a
    // fourth.
    if (verbosity > 1)
        facts << settingsFiles(channel);
    return facts;
}
