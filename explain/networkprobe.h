#pragma once

#include <QString>
#include <QStringList>

namespace explain {

// What the tool's own name lookup and TCP connect found at a host and port.
struct NetworkProbe
{
    enum class Outcome {
        NoSuchHost,     // the name does not resolve
        Refused,        // every address refused (nothing listens there)
        Unreachable,    // no address answered within the probe's time
        DatabaseSpoke,  // a database server answered as one
        OtherProtocol,  // another program answered (protocol says which)
        Silent,         // accepted, and said nothing to a database's greeting
        NoSuchFile,     // a Unix socket's path names nothing
        Untold,         // the probe could not learn what is there
    };
    Outcome outcome = Outcome::Unreachable;
    QStringList addresses; // what the name resolved to
    QString answered;      // the address that accepted the connection
    QString protocol;      // "HTTP", "SSH", "PostgreSQL", "MariaDB"
};

// Looks host up, connects to each of its addresses in turn (each bounded to a second or
// two) and listens: a MariaDB or SSH server speaks first; to the others it sends
// PostgreSQL's encryption request, which PostgreSQL answers with one letter and an HTTP
// server with its status line.
NetworkProbe probeNetwork(const QString &host, quint16 port);

// Connects to the Unix socket at path and listens as probeNetwork does: no such file,
// refused (a socket file that nobody listens on), or who answered.
NetworkProbe probeSocket(const QString &path);

} // namespace explain
