/*
 * Finds out what is listening at a TCP port or a Unix socket by connecting to it and reading its
 * first bytes. Both probes go the same way: connectWithin makes a connection bounded in time, and
 * listenTo then sorts what was said into a protocol and an outcome. Failures are not thrown but
 * end as an outcome. The calls block the calling thread, and the time limits hold for each address
 * and each wait, so a name with several addresses can take several times as long.
 */
#include "networkprobe.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <fcntl.h>

#include <algorithm>

namespace explain {

namespace {

constexpr int connectMs = 2000;
constexpr int listenMs = 1500;

// Owns one descriptor and closes it on every way out of a probe. Copying is deleted because two
// owners would close the same number twice, the second time perhaps a descriptor opened since. A
// negative number, from a failed socket(), is held and not closed.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// True also when the peer hung up or the socket has an error, since poll reports those as events
// too; the recv that follows then yields no bytes. A timeout and a failed poll both give false.
bool readable(int fd, int ms)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, ms) > 0;
}

// 0 connected, else the errno of the failure (ETIMEDOUT where the time ran out).
int connectWithin(int fd, const sockaddr *address, socklen_t addressLength)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (::connect(fd, address, addressLength) == 0)
        return 0;
    // On a non-blocking socket EINPROGRESS means that the attempt goes on in the background;
    // another errno here is already the final answer.
    if (errno != EINPROGRESS)
        return errno;
    pollfd entry{fd, POLLOUT, 0};
    if (::poll(&entry, 1, connectMs) <= 0)
        return ETIMEDOUT;
    // Being writable only says that the attempt has ended, not how. SO_ERROR holds its result: 0
    // when connected, else an errno such as ECONNREFUSED.
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}

// One recv of at most 256 bytes, as protocolOf needs only the beginning. Empty stands alike for a
// timeout, a closed connection and an error.
QByteArray receive(int fd, int ms)
{
    if (!readable(fd, ms))
        return {};
    char buffer[256];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    return got > 0 ? QByteArray(buffer, got) : QByteArray();
}

QString protocolOf(const QByteArray &said)
{
    if (said.startsWith("HTTP/"))
        return QStringLiteral("HTTP");
    if (said.startsWith("SSH-"))
        return QStringLiteral("SSH");
    // MariaDB's greeting: a 3-byte length, sequence 0, protocol version 10.
    if (said.size() > 5 && said.at(3) == 0 && said.at(4) == 10)
        return QStringLiteral("MariaDB");
    // PostgreSQL's answer must be the whole of what came; a longer text that merely starts with
    // one of these letters is not taken for it.
    if (said == "S" || said == "N")
        return QStringLiteral("PostgreSQL");
    return {};
}

// What answered on a connected socket: who spoke first, else who answered PostgreSQL's
// encryption request.
void listenTo(int fd, NetworkProbe &probe)
{
    // Listening comes first because some servers greet unasked, and the request would only disturb
    // them. A peer that stays quiet costs two waits of listenMs, 3 seconds in all.
    QByteArray said = receive(fd, listenMs);
    if (said.isEmpty()) {
        static const char sslRequest[] = {0, 0, 0, 8, 4, char(0xd2), 0x16, 0x2f};
        // MSG_NOSIGNAL makes a send to a peer that has already closed fail with an error;
        // otherwise SIGPIPE would end the process.
        if (::send(fd, sslRequest, sizeof sslRequest, MSG_NOSIGNAL) == ssize_t(sizeof sslRequest))
            said = receive(fd, listenMs);
    }
    probe.protocol = protocolOf(said);
    // An answer that protocolOf does not recognise counts as Silent too, since only the protocol
    // is looked at here.
    probe.outcome = probe.protocol.isEmpty() ? NetworkProbe::Outcome::Silent
        : probe.protocol == QLatin1String("HTTP") || probe.protocol == QLatin1String("SSH")
        ? NetworkProbe::Outcome::OtherProtocol
        : NetworkProbe::Outcome::DatabaseSpoke;
}

QString addressText(const addrinfo &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void *where = address.ai_family == AF_INET6
        ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 *>(address.ai_addr)->sin6_addr)
        : static_cast<const void *>(&reinterpret_cast<const sockaddr_in *>(address.ai_addr)->sin_addr);
    ::inet_ntop(address.ai_family, where, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

NetworkProbe probeNetwork(const QString &host, quint16 port)
{
    NetworkProbe probe;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type, and each
    // would be tried again.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    if (const int failed = ::getaddrinfo(name.constData(), service.constData(), &hints, &found); failed != 0 || !found) {
        // Only "no such name" is known; a lookup that could not ask (no name server
        // reachable) says nothing of the name.
        probe.outcome = failed == EAI_NONAME ? NetworkProbe::Outcome::NoSuchHost : NetworkProbe::Outcome::Untold;
        return probe;
    }
    bool refusedEverywhere = true;
    // Collected in a loop of its own, so that the list is complete even when the first address
    // accepts and the next loop returns early.
    for (const addrinfo *address = found; address; address = address->ai_next)
        probe.addresses << addressText(*address);
    for (const addrinfo *address = found; address; address = address->ai_next) {
        const Socket socket(::socket(address->ai_family, address->ai_socktype, address->ai_protocol));
        if (socket.fd() < 0)
            continue;
        const int error = connectWithin(socket.fd(), address->ai_addr, address->ai_addrlen);
        if (error == ECONNREFUSED)
            continue;
        // One result other than a refusal rules out Refused: if the first address refuses and the
        // second times out, the outcome is Unreachable.
        refusedEverywhere = false;
        if (error != 0)
            continue;
        probe.answered = addressText(*address);
        listenTo(socket.fd(), probe);
        ::freeaddrinfo(found);
        return probe;
    }
    ::freeaddrinfo(found);
    probe.outcome = refusedEverywhere ? NetworkProbe::Outcome::Refused : NetworkProbe::Outcome::Unreachable;
    return probe;
}

NetworkProbe probeSocket(const QString &path)
{
    NetworkProbe probe;
    probe.outcome = NetworkProbe::Outcome::Untold;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The path must leave room for a closing zero byte, which the zeroed structure supplies: with
    // the 108 bytes of Linux, at most 107 are usable.
    if (name.isEmpty() || name.size() >= qsizetype(sizeof address.sun_path))
        return probe;
    std::copy(name.begin(), name.end(), address.sun_path);
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0)
        return probe;
    switch (connectWithin(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address)) {
    case 0:
        listenTo(socket.fd(), probe);
        break;
    case ENOENT:
        probe.outcome = NetworkProbe::Outcome::NoSuchFile;
        break;
    case ECONNREFUSED:
        probe.outcome = NetworkProbe::Outcome::Refused;
        break;
    // Other errors, such as a missing permission, tell nothing about who listens, so the outcome
    // stays Untold.
    default:
        break;
    }
    return probe;
}

} // namespace explain
