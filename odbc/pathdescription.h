#pragma once

#include <QMap>
#include <QString>

namespace odbc {

class Connection;

// What a connection's path is, by name: the driver manager, the driver and its library,
// the database product, where the database is (host and port, socket or file), database
// and user, encryption, client encoding, and on MariaDB or MySQL the session's sql_mode.
// A name the driver or the database does not tell is left out. Never a password.
using PathDescription = QMap<QString, QString>;

// Opens connection if it is not open (throws odbc::Error as its opening does) and asks
// the driver and the database what the path is.
PathDescription describePath(Connection &connection);

} // namespace odbc
