/*
 * Collects what can be learned of a connection's path as named text entries, first from the driver
 * through SQLGetInfo, then by SQL suited to the product the driver reported. describePath() opens
 * the connection, fills the entries that do not depend on the product, and picks at most one
 * describe function to add more, mostly through ask(). Refused queries and empty answers leave
 * entries out, so a caller must allow for missing ones; a failure to open is thrown.
 */
#include "pathdescription.h"

#include "driverlibrary.h"
#include "odbcconnection.h"

#include <sqlext.h>

namespace odbc {

namespace {

// The first row of query under names; nothing where the database refuses it or a value is
// NULL or empty: a description leaves out what it was not told, and never fails for it.
void ask(Connection &connection, const QString &query, const QStringList &names, PathDescription &description)
{
    QList<QStringList> rows;
    try {
        rows = connection.query(query);
    } catch (const Error &) {
        return;
    }
    if (rows.isEmpty())
        return;
    const QStringList &row = rows.first();
    // Names pair with columns by position, so a query's select list and its names must keep the
    // same order; a surplus on either side is ignored.
    for (qsizetype i = 0; i < names.size() && i < row.size(); ++i) {
        if (!row.at(i).isEmpty())
            description.insert(names.at(i), row.at(i));
    }
}

// Over TCP the case gives NULL and no socket entry appears; through a socket the address and port
// are NULL, so host and port stay out.
void describePostgreSql(Connection &connection, PathDescription &description)
{
    // A connection through a socket has no server address; its directory is the server's.
    ask(connection,
        QStringLiteral("select host(inet_server_addr()), inet_server_port()::text, "
                       "case when inet_server_addr() is null then current_setting('unix_socket_directories') end, "
                       "current_database(), current_user, current_setting('client_encoding')"),
        {QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("socket"), QStringLiteral("database"),
         QStringLiteral("user"), QStringLiteral("client_encoding")},
        description);
    // Asked apart from the first query, so that a refusal here costs only the encryption entry.
    ask(connection,
        QStringLiteral("select case when ssl then 'TLS: ' || version || ' ' || cipher else 'none' end "
                       "from pg_stat_ssl where pid = pg_backend_pid()"),
        {QStringLiteral("encryption")}, description);
}

void describeMariaDb(Connection &connection, PathDescription &description)
{
    // How the server sees this connection: "localhost" through its socket, else the
    // client's address and port.
    ask(connection,
        QStringLiteral("select (select host from information_schema.processlist where id = connection_id()), "
                       "@@hostname, @@port, @@socket, database(), current_user(), @@session.character_set_client, "
                       "@@session.sql_mode"),
        {QStringLiteral("client_address"), QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("socket"),
         QStringLiteral("database"), QStringLiteral("user"), QStringLiteral("client_encoding"),
         QStringLiteral("sql_mode")},
        description);
    // An empty SSL_CIPHER means an unencrypted session; otherwise version and cipher are joined,
    // as in "TLS: TLSv1.3 TLS_AES_256_GCM_SHA384".
    ask(connection,
        QStringLiteral("select case when variable_value = '' then 'none' else concat('TLS: ', "
                       "(select variable_value from information_schema.session_status where variable_name = "
                       "'SSL_VERSION'), ' ', variable_value) end from information_schema.session_status "
                       "where variable_name = 'SSL_CIPHER'"),
        {QStringLiteral("encryption")}, description);
}

void describeSqlite(Connection &connection, PathDescription &description)
{
    // ask() would take the first row whatever it names, so the rows are searched here. After a
    // failure the list stays empty and the loop does nothing.
    QList<QStringList> databases;
    try {
        databases = connection.query(QStringLiteral("pragma database_list"));
    } catch (const Error &) {
    }
    for (const QStringList &database : std::as_const(databases)) {
        // The columns are sequence number, name and file; an in-memory database has an empty file
        // and gets no entry.
        if (database.value(1) == QLatin1String("main") && !database.value(2).isEmpty())
            description.insert(QStringLiteral("file"), database.value(2));
    }
    ask(connection, QStringLiteral("pragma encoding"), {QStringLiteral("client_encoding")}, description);
}

} // namespace

PathDescription describePath(Connection &connection)
{
    // Must come first: info() is empty while no connection is open.
    connection.open();
    PathDescription description;
    const auto told = [&](const QString &name, SQLUSMALLINT infoType) {
        if (const QString value = connection.info(infoType); !value.isEmpty())
            description.insert(name, value);
    };
    told(QStringLiteral("driver_manager_version"), SQL_DM_VER);
    if (const QString driver = driverName(connection.connectionString()); !driver.isEmpty())
        description.insert(QStringLiteral("driver"), driver);
    if (const QString file = connection.info(SQL_DRIVER_NAME); !file.isEmpty()) {
        const QString loaded = loadedLibrary(file);
        description.insert(QStringLiteral("driver_file"), loaded.isEmpty() ? file : loaded);
    }
    told(QStringLiteral("driver_version"), SQL_DRIVER_VER);
    told(QStringLiteral("database_product"), SQL_DBMS_NAME);
    told(QStringLiteral("database_version"), SQL_DBMS_VER);
    told(QStringLiteral("server_name"), SQL_SERVER_NAME);
    told(QStringLiteral("database"), SQL_DATABASE_NAME);
    told(QStringLiteral("user"), SQL_USER_NAME);
    // Lower case lets "PostgreSQL" match "postgresql". A product not told or not listed takes no
    // branch and keeps the entries above.
    const QString product = description.value(QStringLiteral("database_product")).toLower();
    if (product == QLatin1String("postgresql"))
        describePostgreSql(connection, description);
    else if (product == QLatin1String("mariadb") || product == QLatin1String("mysql"))
        describeMariaDb(connection, description);
    else if (product == QLatin1String("sqlite"))
        describeSqlite(connection, description);
    return description;
}

} // namespace odbc
