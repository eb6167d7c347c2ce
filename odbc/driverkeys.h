#pragma once

#include <QString>
#include <QStringList>

namespace odbc {

// The drivers whose connection keys the tool knows.
enum class DriverKind { Unknown, PostgreSQL, MariaDB, FreeTDS, SQLite };

// What one driver calls the parts of a path, each list in the order the driver reads them.
struct DriverKeys
{
    QStringList host;
    QStringList port;
    QStringList socket;
    QStringList database;
    QStringList user;
    // The key that asks for an encrypted connection and a value of it that demands one.
    QString tlsKey;
    QString tlsRequired;
    quint16 defaultPort = 0;
};

// The kind of driver a library is (by its file name: libmaodbc.so, psqlodbcw.so, ...).
DriverKind driverKindOfLibrary(const QString &library);
const DriverKeys &driverKeys(DriverKind kind);
// The kind as a reader knows it: "PostgreSQL", "MariaDB", ...; empty for Unknown.
QString driverKindName(DriverKind kind);

} // namespace odbc
