#include "connectionstring.h"
#include "errorbox.h"
#include "explainer.h"
#include "driverkeys.h"
#include "explanationtext.h"
#include "odbcconnection.h"
#include "odbcfiles.h"
#include "loopbacklistener.h"
#include "privatebus.h"
#include "serverscripts.h"
#include "tadoquery.h"
#include "testdatabase.h"
#include "testserver.h"
#include "testservers.h"
#include "tform1.h"
#include "toolinstance.h"
#include "windowtestmain.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <optional>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// A port of loopback bound by nobody that listens: a connection there is refused.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// A Unix socket file that nobody listens on: a connection there is refused.
class RefusingSocket
{
public:
    explicit RefusingSocket(const QString &path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (m_fd >= 0 && name.size() < qsizetype(sizeof address.sun_path)) {
            std::copy(name.begin(), name.end(), address.sun_path);
            (void)::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
    }
    ~RefusingSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool bound() const { return QFileInfo(m_path).exists(); }

private:
    QString m_path;
    int m_fd = -1;
};

// A listener on loopback that speaks another protocol's first words: as a server that greets
// before it is sent anything (SSH), or as one that answers whatever it is sent (HTTP).
class ForeignListener
{
public:
    enum class Speaks { First, WhenSent };
    ForeignListener(QByteArray words, Speaks when, int waitMs) : m_words(std::move(words)), m_when(when), m_waitMs(waitMs)
    {
        m_listener.serve([this] {
            while (!m_listener.stopping()) {
                pollfd fds[2] = {{m_listener.socket(), POLLIN, 0}, {m_listener.wakeFd(), POLLIN, 0}};
                if (::poll(fds, 2, 1000) <= 0 || !(fds[0].revents & POLLIN))
                    continue;
                const int client = ::accept(m_listener.socket(), nullptr, nullptr);
                if (client < 0)
                    continue;
                if (m_when == Speaks::First)
                    speak(client);
                pollfd in{client, POLLIN, 0};
                char buffer[512];
                const bool sent = ::poll(&in, 1, m_waitMs) > 0 && ::recv(client, buffer, sizeof buffer, 0) > 0;
                if (m_when == Speaks::WhenSent && sent)
                    speak(client);
                ::close(client);
            }
        });
    }
    quint16 port() const { return m_listener.port(); }

private:
    void speak(int client) const { (void)::send(client, m_words.constData(), size_t(m_words.size()), MSG_NOSIGNAL); }

    const QByteArray m_words;
    const Speaks m_when;
    const int m_waitMs;
    LoopbackListener m_listener;
};

struct HttpListener : ForeignListener
{
    HttpListener()
        : ForeignListener("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", Speaks::WhenSent, 5000)
    {
    }
};

struct SshListener : ForeignListener
{
    SshListener() : ForeignListener("SSH-2.0-listener_1.0\r\n", Speaks::First, 2000) {}
};

// The rows' placeholders the test case sets up: $USERINI, $SYSDIR, $LINE (the Driver= line
// of the driver whose library is missing) of its driver manager files; $TLSPORT and
// $TLSPASSWORD of its TLS-only PostgreSQL server.
QMap<QString, QString> &places()
{
    static QMap<QString, QString> places;
    return places;
}

// Rows whose names only the hosts file of tst_explainedfailures_hostsfile resolves: they run
// only where the name lookup reads that file and asks no name server.
const QLatin1String hostsFileRow("hostsfile-");

bool lookupReadsHostsFileOnly()
{
    QFile nsswitch(QStringLiteral("/etc/nsswitch.conf"));
    if (!nsswitch.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool filesOnly = false;
    for (const QByteArray &line : nsswitch.readAll().split('\n')) {
        if (line.trimmed().startsWith("hosts:"))
            filesOnly = line.mid(line.indexOf(':') + 1).simplified() == "files";
    }
    // A cache daemon would answer by the machine's own files.
    QFile hosts(QStringLiteral("/etc/hosts"));
    return filesOnly && !QFileInfo::exists(QStringLiteral("/run/nscd/socket")) && hosts.open(QIODevice::ReadOnly)
        && hosts.readAll().contains("testtool-two");
}

// A PostgreSQL server of the test's own (the suite's pg-cluster script) that accepts TCP
// connections only when they are encrypted; started on first use, stopped with the test case.
class TlsOnlyServer
{
public:
    ~TlsOnlyServer() { stop(); }
    bool start(QString *error)
    {
        if (m_started)
            return true;
        const QString script = qEnvironmentVariable("TESTTOOL_PG_CLUSTER");
        if (script.isEmpty() || !m_dir.isValid()) {
            *error = QStringLiteral("TESTTOOL_PG_CLUSTER is not set (run under scripts/with-test-services)");
            return false;
        }
        // Its server runs as the postgres user when the test runs as root.
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther | QFile::ExeOther);
        const std::optional<QString> output = run(script, QStringLiteral("start"), error);
        if (!output)
            return false;
        m_started = true;
        if (!run(script, QStringLiteral("tls-only"), error)) {
            stop();
            return false;
        }
        for (const char *name : {"PORT", "PASSWORD"}) {
            const QRegularExpression variable(QStringLiteral("TESTTOOL_PG_%1=(\\S+)").arg(QLatin1String(name)));
            places().insert(QStringLiteral("$TLS") + QLatin1String(name), variable.match(*output).captured(1));
        }
        return true;
    }
    void stop()
    {
        QString ignored;
        if (m_started)
            run(qEnvironmentVariable("TESTTOOL_PG_CLUSTER"), QStringLiteral("stop"), &ignored);
        m_started = false;
    }

private:
    // The script's standard output; nothing, with its error output in *error, when it failed.
    std::optional<QString> run(const QString &script, const QString &command, QString *error) const
    {
        QProcess process;
        process.start(script, {command, m_dir.filePath(QStringLiteral("pg"))});
        if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return QString::fromUtf8(process.readAllStandardOutput());
        *error = command + QLatin1String(": ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }

    QTemporaryDir m_dir;
    bool m_started = false;
};

QString replaced(QString connectionString, const QString &pattern, const QString &with)
{
    return connectionString.replace(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), with);
}

// The rows both tests share: a database, the change to its connection string that is the
// mistake, a statement run before, the part name typed, the layer expected and the name at
// fault that the explanation must name.
void addMistakes()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("pattern");
    // $REFUSED, $HTTP, $SSH: those ports; $DIR: a temporary directory; $SOCKET: a Unix socket
    // there that nobody listens on; and the places of places()
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("setUp"); // $TEST_P: the table as the database names it
    QTest::addColumn<QString>("partName");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("named"); // each part between "|" named

    const QString none;
    const QString longName(60, QLatin1Char('n'));
    QTest::newRow("misspelt-driver") << QStringLiteral("sqlite") << QStringLiteral("Driver=SQLite3")
                                     << QStringLiteral("Driver=SQLite33") << none << none
                                     << QStringLiteral("driver-manager") << QStringLiteral("Did you mean \"SQLite3\"");
    QTest::newRow("misspelt-dsn") << QStringLiteral("sqlite") << QStringLiteral("^.*$")
                                  << QStringLiteral("DSN=testtool_explian;") << none << none
                                  << QStringLiteral("driver-manager") << QStringLiteral("\"testtool_explian\"");
    // With both, the driver manager looks for the data source and ignores Driver=, though
    // the driver is registered: the fault is the data source's name.
    QTest::newRow("dsn-and-driver") << QStringLiteral("sqlite") << QStringLiteral("Driver=SQLite3")
                                    << QStringLiteral("DSN=testtool_nosuch;Driver=SQLite3") << none << none
                                    << QStringLiteral("driver-manager") << QStringLiteral("\"testtool_nosuch\"");
    // Driver= first: the driver manager follows it, and the data source beside it is not the fault.
    QTest::newRow("driver-and-dsn") << QStringLiteral("sqlite") << QStringLiteral("Driver=SQLite3")
                                    << QStringLiteral("Driver=SQLite33;DSN=testtool_explain") << none << none
                                    << QStringLiteral("driver-manager")
                                    << QStringLiteral("Driver={SQLite33}|Did you mean \"SQLite3\"");
    QTest::newRow("missing-driver-library")
        << QStringLiteral("sqlite") << QStringLiteral("Driver=SQLite3") << QStringLiteral("Driver={Testtool Missing}")
        << none << none << QStringLiteral("driver-library")
        << QStringLiteral("$SYSDIR/no-such-directory/libtesttoolmissing.so does not exist|"
                          "correct Driver= of [Testtool Missing] in $SYSDIR/odbcinst.ini, line $LINE.");
    // The user's definition is read; were the system's, the database would open and the
    // insert fail on a missing table.
    QTest::newRow("dsn-in-both-files")
        << QStringLiteral("sqlite") << QStringLiteral("^.*$") << QStringLiteral("DSN=testtool_both;") << none << none
        << QStringLiteral("database")
        << QStringLiteral("/nonexistent-user-definition does not exist|Database= of data source [testtool_both] in "
                          "$USERINI.|the driver manager reads the definition in $USERINI, which comes first.");
    QTest::newRow("unregistered-driver") << QStringLiteral("postgresql") << QStringLiteral("\\{PostgreSQL Unicode\\}")
                                         << QStringLiteral("{Postgres Fast}") << none << none
                                         << QStringLiteral("driver-manager") << QStringLiteral("[Postgres Fast]");
    QTest::newRow("sqlite-directory-missing") << QStringLiteral("sqlite") << QStringLiteral("Database=[^;]*")
                                              << QStringLiteral("Database=$DIR/no-such-directory/t.db") << none << none
                                              << QStringLiteral("database") << QStringLiteral("no-such-directory");
    QTest::newRow("missing-table") << QStringLiteral("sqlite") << none << none << QStringLiteral("drop table $TEST_P")
                                   << none << QStringLiteral("table-or-column") << QStringLiteral("sqlite.sql");
    QTest::newRow("postgresql-missing-table")
        << QStringLiteral("postgresql") << none << none << QStringLiteral("drop table $TEST_P") << none
        << QStringLiteral("table-or-column") << QStringLiteral("postgresql.sql");
    QTest::newRow("postgresql-wrong-password-with-semicolon")
        << QStringLiteral("postgresql") << QStringLiteral("Pwd=[^;]*") << QStringLiteral("Pwd={wrong;secret}") << none
        << none << QStringLiteral("login") << QStringLiteral("Uid=");
    QTest::newRow("postgresql-no-such-database")
        << QStringLiteral("postgresql") << QStringLiteral("Database=[^;]*") << QStringLiteral("Database=nosuchdb")
        << none << none << QStringLiteral("database") << QStringLiteral("\"nosuchdb\"");
    QTest::newRow("postgresql-refused-port") << QStringLiteral("postgresql") << QStringLiteral("Port=[0-9]*")
                                             << QStringLiteral("Port=$REFUSED") << none << none << QStringLiteral("tcp")
                                             << QStringLiteral("port $REFUSED");
    QTest::newRow("postgresql-refused-port-place-said-once")
        << QStringLiteral("postgresql") << QStringLiteral("Server=[^;]*;Port=[0-9]*")
        << QStringLiteral("Server=127.0.0.1;Port=$REFUSED") << none << none << QStringLiteral("tcp")
        << QStringLiteral("correct Server= or Port= in ");
    QTest::newRow("postgresql-ipv6-refused") << QStringLiteral("postgresql")
                                             << QStringLiteral("Server=[^;]*;Port=[0-9]*")
                                             << QStringLiteral("Server=::1;Port=$REFUSED") << none << none
                                             << QStringLiteral("tcp") << QStringLiteral("::1");
    QTest::newRow("postgresql-localhost-ssh-on-port")
        << QStringLiteral("postgresql") << QStringLiteral("Server=[^;]*;Port=[0-9]*")
        << QStringLiteral("Server=localhost;Port=$SSH") << none << none << QStringLiteral("tcp")
        << QStringLiteral("localhost port $SSH (127.0.0.1) is answered by an SSH server");
    // testtool-two is 127.0.0.1 and ::1 in that hosts file; the name nowhere.
    QTest::newRow("hostsfile-two-addresses-refused")
        << QStringLiteral("postgresql") << QStringLiteral("Server=[^;]*;Port=[0-9]*")
        << QStringLiteral("Server=testtool-two;Port=$REFUSED") << none << none << QStringLiteral("tcp")
        << QStringLiteral("Nothing listens on testtool-two port $REFUSED (|::1|127.0.0.1|correct Server= or Port= in ");
    QTest::newRow("hostsfile-no-such-host")
        << QStringLiteral("postgresql") << QStringLiteral("Server=[^;]*") << QStringLiteral("Server=testtool-nowhere")
        << none << none << QStringLiteral("name-lookup")
        << QStringLiteral("The host name \"testtool-nowhere\" does not resolve: correct Server= in ");
    QTest::newRow("postgresql-tls-required")
        << QStringLiteral("postgresql") << QStringLiteral("Port=[0-9]*(;.*Pwd=)[^;]*")
        << QStringLiteral("Port=$TLSPORT\\1$TLSPASSWORD") << none << none << QStringLiteral("tls")
        << QStringLiteral("The server accepts only encrypted connections: set SSLmode=require in ");
    QTest::newRow("postgresql-http-on-port") << QStringLiteral("postgresql") << QStringLiteral("Port=[0-9]*")
                                             << QStringLiteral("Port=$HTTP") << none << none << QStringLiteral("tcp")
                                             << QStringLiteral("HTTP server");
    QTest::newRow("postgresql-ssh-on-port") << QStringLiteral("postgresql") << QStringLiteral("Port=[0-9]*")
                                            << QStringLiteral("Port=$SSH") << none << none << QStringLiteral("tcp")
                                            << QStringLiteral("SSH server");
    QTest::newRow("postgresql-too-long") << QStringLiteral("postgresql") << none << none << none << longName
                                         << QStringLiteral("table-or-column") << QStringLiteral("pname");
    QTest::newRow("mariadb-wrong-password") << QStringLiteral("mariadb") << QStringLiteral("Pwd=[^;]*")
                                            << QStringLiteral("Pwd=wrong") << none << none << QStringLiteral("login")
                                            << QStringLiteral("Uid=");
    // MariaDB does not tell a user without rights on it whether the database exists.
    QTest::newRow("mariadb-no-such-database-or-no-privilege")
        << QStringLiteral("mariadb") << QStringLiteral("Database=[^;]*") << QStringLiteral("Database=nosuchdb") << none
        << none << QStringLiteral("privilege") << QStringLiteral("GRANT ALL ON `nosuchdb`.* TO 'testtool'");
    // The driver reads Socket= for the local host only.
    QTest::newRow("mariadb-socket-missing")
        << QStringLiteral("mariadb") << QStringLiteral("Server=[^;]*")
        << QStringLiteral("Server=localhost;Socket=$DIR/mysqld.sock") << none << none << QStringLiteral("socket")
        << QStringLiteral("There is no socket at $DIR/mysqld.sock|correct Socket= in ");
    QTest::newRow("mariadb-socket-refused")
        << QStringLiteral("mariadb") << QStringLiteral("Server=[^;]*")
        << QStringLiteral("Server=localhost;Socket=$SOCKET") << none << none << QStringLiteral("socket")
        << QStringLiteral("Nothing listens on the socket $SOCKET: start the database server, or correct Socket= in ");
    QTest::newRow("mariadb-missing-table") << QStringLiteral("mariadb") << none << none
                                           << QStringLiteral("drop table $TEST_P") << none
                                           << QStringLiteral("table-or-column") << QStringLiteral("mariadb.sql");
    QTest::newRow("mariadb-too-long") << QStringLiteral("mariadb") << none << none << none << longName
                                      << QStringLiteral("table-or-column") << QStringLiteral("PNAME");
}

struct Mistake
{
    QString connectionString;
    QStringList named;
    QString password; // of the mistaken string, never to be shown
};

QString socketPath(const QString &directory)
{
    return directory + QStringLiteral("/refusing.sock");
}

Mistake mistakeOf(const TestDatabase &db, const QString &directory, quint16 refused, quint16 http, quint16 ssh)
{
    QFETCH(QString, pattern);
    QFETCH(QString, with);
    QFETCH(QString, named);
    const auto ports = [&](QString text) {
        text.replace(QLatin1String("$REFUSED"), QString::number(refused))
            .replace(QLatin1String("$HTTP"), QString::number(http))
            .replace(QLatin1String("$SSH"), QString::number(ssh))
            .replace(QLatin1String("$SOCKET"), socketPath(directory))
            .replace(QLatin1String("$DIR"), directory);
        for (auto place = places().cbegin(); place != places().cend(); ++place)
            text.replace(place.key(), place.value());
        return text;
    };
    Mistake mistake{db.connectionString(), ports(named).split(QLatin1Char('|')), {}};
    if (!pattern.isEmpty())
        mistake.connectionString = replaced(mistake.connectionString, pattern, ports(with));
    const QRegularExpressionMatch password = QRegularExpression(QStringLiteral("Pwd=\\{?([^;}]*)")).match(mistake.connectionString);
    mistake.password = password.captured(1);
    return mistake;
}

// The parts of named that text leaves out.
QStringList missingParts(const QString &text, const QStringList &named)
{
    QStringList missing;
    for (const QString &part : named) {
        if (!text.contains(part))
            missing << part;
    }
    return missing;
}

QString expectedHeading(const QString &path, const QString &layer)
{
    return QStringLiteral("\n\nFailed: %1, at the layer: %2.\nTo change: ")
        .arg(explain::pathWords(path), explain::layerWords(layer));
}

} // namespace

// The mistakes people make setting up a path, each on the suite's real servers, through
// the real window's two buttons and through testtool-check: the database's or driver's
// words stay first, and the tool's own say which path failed, at which layer, and name
// the value at fault.
class tst_ExplainedFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowNamesLayerAndFault_data();
    void windowNamesLayerAndFault();
    void checkNamesLayerAndFault_data();
    void checkNamesLayerAndFault();
    void activationFailureNamesTheBusName();
    void tlsKeyNamedOpensTheTlsOnlyServer();
    void missingDataSourceNamesTheFilesTheDriverManagerReads();
    void missingTableNamesWhatMakesIt_data();
    void missingTableNamesWhatMakesIt();
    void privilegeNamesTheGrantThatMendsIt_data();
    void privilegeNamesTheGrantThatMendsIt();
    void mariaDbGrantReachesTheAccountRefused_data();
    void mariaDbGrantReachesTheAccountRefused();
    void cleanupTestCase();

private:
    // Starts what the current row names: the TLS-only server.
    bool prepareRow(QString *error);

    QTemporaryDir m_odbcIni;
    QTemporaryDir m_odbcSysIni;
    TlsOnlyServer m_tlsOnly;
};

namespace {

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Driver manager files of the test's own, which both channels and the check read (every
// bus the test starts has its environment): a user data source file whose data source is
// the one the misspelt name is near, and a system directory with the machine's drivers and
// data sources, a driver whose library is not there, and a data source the user's file
// defines too.
void tst_ExplainedFailures::initTestCase()
{
    QVERIFY(m_odbcIni.isValid() && m_odbcSysIni.isValid());
    // The machine's files as odbcinst names them: asking the driver manager of this process
    // would fix its answer before the test's variables are set.
    QProcess odbcinst;
    odbcinst.start(QStringLiteral("odbcinst"), {QStringLiteral("-j")});
    QVERIFY(odbcinst.waitForFinished(30000) && odbcinst.exitCode() == 0);
    const QString listing = QString::fromLocal8Bit(odbcinst.readAllStandardOutput());
    const auto named = [&](const char *what) {
        return QRegularExpression(QStringLiteral("^%1\\.*: (.*)$").arg(QLatin1String(what)),
                                  QRegularExpression::MultilineOption)
            .match(listing)
            .captured(1)
            .trimmed();
    };
    const QString machineDrivers = named("DRIVERS");
    const QString machineDataSources = named("SYSTEM DATA SOURCES");
    const QString userIni = m_odbcIni.filePath(QStringLiteral("odbc.ini"));
    QVERIFY(writeFile(userIni,
                      "[testtool_explain]\nDriver=SQLite3\nDatabase=/nonexistent/explain.db\n\n"
                      "[testtool_both]\nDriver=SQLite3\nDatabase=/nonexistent-user-definition/both.db\n"));

    QByteArray drivers = contentsOf(machineDrivers);
    QVERIFY2(!drivers.isEmpty(), qPrintable(machineDrivers));
    if (!drivers.endsWith('\n'))
        drivers += '\n';
    const int driverLine = int(drivers.count('\n')) + 3;
    drivers += "\n[Testtool Missing]\nDriver=" + QFile::encodeName(m_odbcSysIni.path())
        + "/no-such-directory/libtesttoolmissing.so\n";
    QVERIFY(writeFile(m_odbcSysIni.filePath(QStringLiteral("odbcinst.ini")), drivers));
    QVERIFY(writeFile(m_odbcSysIni.filePath(QStringLiteral("odbc.ini")),
                      contentsOf(machineDataSources) + "\n[testtool_both]\nDriver=SQLite3\nDatabase="
                          + QFile::encodeName(m_odbcSysIni.filePath(QStringLiteral("both.db"))) + '\n'));

    qputenv("ODBCINI", QFile::encodeName(userIni));
    qputenv("ODBCSYSINI", QFile::encodeName(m_odbcSysIni.path()));
    places() = {{QStringLiteral("$USERINI"), userIni},
                    {QStringLiteral("$SYSDIR"), m_odbcSysIni.path()},
                    {QStringLiteral("$LINE"), QString::number(driverLine)}};
    QCOMPARE(explain::iniLine(m_odbcSysIni.filePath(QStringLiteral("odbcinst.ini")), QStringLiteral("Testtool Missing"),
                              QStringLiteral("Driver")),
             driverLine);
}

bool tst_ExplainedFailures::prepareRow(QString *error)
{
    QFETCH(QString, with);
    return !with.contains(QLatin1String("$TLS")) || m_tlsOnly.start(error);
}

void tst_ExplainedFailures::cleanupTestCase()
{
    m_tlsOnly.stop();
}

void tst_ExplainedFailures::windowNamesLayerAndFault_data()
{
    addMistakes();
}

void tst_ExplainedFailures::windowNamesLayerAndFault()
{
    QFETCH(QString, kind);
    QFETCH(QString, setUp);
    QFETCH(QString, partName);
    QFETCH(QString, layer);
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(hostsFileRow) && !lookupReadsHostsFileOnly())
        QSKIP("runs in tst_explainedfailures_hostsfile, whose name lookups read its own hosts file alone");
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    if (!setUp.isEmpty())
        QCOMPARE(db.exec(QString(setUp).replace(QLatin1String("$TEST_P"), db.table(QStringLiteral("TEST_P")))), QString());
    QString rowError;
    QVERIFY2(prepareRow(&rowError), qPrintable(rowError));
    QTemporaryDir directory;
    const RefusingPort refused;
    const RefusingSocket refusingSocket(socketPath(directory.path()));
    QVERIFY(refusingSocket.bound());
    const HttpListener http;
    const SshListener ssh;
    const Mistake mistake = mistakeOf(db, directory.path(), refused.port(), http.port(), ssh.port());

    // The server on a bus of the test's own, which starts it with the test's environment:
    // it reads the same driver manager files as the window.
    TestServer server(referenceServer());
    QVERIFY(server.configure(mistake.connectionString, 1, {{QStringLiteral("LoginTimeout"), 3}}));
    PrivateBus bus(directory.filePath(QStringLiteral("bus")));
    QString busError;
    QVERIFY2(bus.start(&busError), qPrintable(busError));
    TForm1 form;
    form.DCOMConnection1.BusAddress = bus.address();
    form.ADOQuery1.ConnectionString = mistake.connectionString;
    form.ADOQuery1.LoginTimeout = std::chrono::seconds(3);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!partName.isEmpty())
        form.Edit2->setText(partName);

    const struct
    {
        QAbstractButton *button;
        QString path;
    } buttons[] = {{form.Button2, QStringLiteral("direct")}, {form.Button1, QStringLiteral("appserver-database")}};
    for (const auto &click : buttons) {
        const ErrorBox box = clickAndReadErrorBox(click.button);
        QVERIFY2(box.shown, qPrintable(click.path));
        const QString heading = expectedHeading(click.path, layer);
        const qsizetype at = box.text.indexOf(heading);
        QVERIFY2(at > 0, qPrintable(click.path + QLatin1String(": ") + box.text));
        // The driver's words first, whole, then the tool's.
        QVERIFY2(!box.text.left(at).contains(QLatin1String("Failed:")), qPrintable(box.text));
        QVERIFY2(missingParts(box.text.mid(at), mistake.named).isEmpty(), qPrintable(box.text));
        if (!mistake.password.isEmpty())
            QVERIFY2(!box.text.contains(mistake.password), qPrintable(box.text));
    }
}

void tst_ExplainedFailures::checkNamesLayerAndFault_data()
{
    addMistakes();
}

// The check's JSON carries the same explanation as fields of its own; the server's own
// connection failing is its own step, with the SQLSTATE the server had.
void tst_ExplainedFailures::checkNamesLayerAndFault()
{
    QFETCH(QString, kind);
    QFETCH(QString, setUp);
    QFETCH(QString, partName);
    QFETCH(QString, layer);
    if (QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("http")))
        QSKIP("waits out the check's login timeout on both channels; the window's row covers it");
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(hostsFileRow) && !lookupReadsHostsFileOnly())
        QSKIP("runs in tst_explainedfailures_hostsfile, whose name lookups read its own hosts file alone");
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    if (!setUp.isEmpty())
        QCOMPARE(db.exec(QString(setUp).replace(QLatin1String("$TEST_P"), db.table(QStringLiteral("TEST_P")))), QString());
    QString rowError;
    QVERIFY2(prepareRow(&rowError), qPrintable(rowError));
    QTemporaryDir directory;
    const RefusingPort refused;
    const RefusingSocket refusingSocket(socketPath(directory.path()));
    QVERIFY(refusingSocket.bound());
    const HttpListener http;
    const SshListener ssh;
    const Mistake mistake = mistakeOf(db, directory.path(), refused.port(), http.port(), ssh.port());

    ToolHome home;
    QVERIFY(home.configure(mistake.connectionString));
    PrivateBus bus(home.busSocket());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    bus.setEnvironment(environment);
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QProcess check;
    check.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("--json")};
    if (!partName.isEmpty())
        arguments << QStringLiteral("--name") << partName;
    check.start(QStringLiteral(TESTTOOL_CHECK), arguments);
    QVERIFY(check.waitForFinished(120000));
    const QByteArray output = check.readAllStandardOutput();
    QVERIFY2(!mistake.password.isEmpty() ? !output.contains(mistake.password.toUtf8()) : true, output.constData());
    const QJsonArray steps = QJsonDocument::fromJson(output).object().value(QStringLiteral("steps")).toArray();
    QVERIFY2(!steps.isEmpty(), output.constData());

    QStringList explained;
    for (const QJsonValue &value : steps) {
        const QJsonObject step = value.toObject();
        if (step.value(QStringLiteral("layer")).isNull())
            continue;
        QCOMPARE(step.value(QStringLiteral("layer")).toString(), layer);
        QVERIFY2(missingParts(step.value(QStringLiteral("fix")).toString(), mistake.named).isEmpty(), output.constData());
        const QString path = step.value(QStringLiteral("path")).toString();
        explained << step.value(QStringLiteral("channel")).toString() + QLatin1Char(' ') + path;
        if (path == QLatin1String("appserver-database") && explain::isOpeningLayer(layer))
            QCOMPARE(step.value(QStringLiteral("step")).toString(), QStringLiteral("server-open"));
        if (path == QLatin1String("appserver-database") && kind != QLatin1String("sqlite"))
            QVERIFY2(!step.value(QStringLiteral("sqlstate")).toString().isEmpty(), output.constData());
    }
    QCOMPARE(explained, (QStringList{QStringLiteral("direct direct"), QStringLiteral("appserver appserver-database")}));
}

// A .service file whose program is not there: the box names the bus name and the layer.
void tst_ExplainedFailures::activationFailureNamesTheBusName()
{
    TForm1 form;
    form.DCOMConnection1.ServerGUID = QStringLiteral(TESTTOOL_MISSING_SERVER_CLASS);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const ErrorBox box = clickAndReadErrorBox(form.Button1);
    QVERIFY(box.shown);
    QVERIFY2(box.text.contains(expectedHeading(QStringLiteral("appserver-start"), QStringLiteral("activation"))),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QLatin1String("org.testtool.AppServer.Class._0D1A55E5_7E57_4A11_9D0B_5E7F1CE00007")),
             qPrintable(box.text));
}

// Without ODBCINI the driver manager reads .odbc.ini in the home of the user's password
// entry, whatever HOME says: the file named is that one, never one it does not read.
void tst_ExplainedFailures::missingDataSourceNamesTheFilesTheDriverManagerReads()
{
    const passwd *user = getpwuid(getuid());
    QVERIFY(user && user->pw_dir);
    const QString read = QFile::decodeName(user->pw_dir) + QLatin1String("/.odbc.ini");
    ToolHome home;
    QVERIFY(home.configure(QStringLiteral("DSN=testtool_no_such_source")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ODBCINI"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    QProcess check;
    check.setProcessEnvironment(environment);
    check.start(QStringLiteral(TESTTOOL_CHECK), {QStringLiteral("--direct"), QStringLiteral("--json")});
    QVERIFY(check.waitForFinished(60000));
    const QByteArray output = check.readAllStandardOutput();
    const QJsonArray steps = QJsonDocument::fromJson(output).object().value(QStringLiteral("steps")).toArray();
    QVERIFY2(!steps.isEmpty(), output.constData());
    const QString fix = steps.first().toObject().value(QStringLiteral("fix")).toString();
    QVERIFY2(fix.contains(QLatin1String("\"testtool_no_such_source\"")) && fix.contains(read), qPrintable(fix));
    QVERIFY2(!fix.contains(home.path() + QLatin1String("/.odbc")), qPrintable(fix));
}

void tst_ExplainedFailures::missingTableNamesWhatMakesIt_data()
{
    QTest::addColumn<QString>("statement"); // $TEST_P: the table as the database names it
    QTest::addColumn<QString>("fix");       // how the fix begins; empty: nothing explained
    QTest::addColumn<bool>("script");       // whether it names a script to run
    QTest::newRow("test-table") << QStringLiteral("insert into $TEST_P (PNUMBER, PNAME) values ('E0001', 'x')")
                                << QStringLiteral("The table $TEST_P does not exist in this database: create the test "
                                                  "tables with sqlite3 ")
                                << true;
    QTest::newRow("own-table") << QStringLiteral("insert into parts_of_mine (PNUMBER) values ('E0001')")
                               << QStringLiteral("The table parts_of_mine does not exist in this database: correct "
                                                 "its name in the statement, or create it.")
                               << false;
    // Named as the statement names it, its schema and quotes kept.
    QTest::newRow("own-table-in-a-schema")
        << QStringLiteral("insert into main.parts_of_mine (PNUMBER) values ('E0001')")
        << QStringLiteral("The table main.parts_of_mine does not exist in this database: correct its name in the "
                          "statement, or create it.")
        << false;
    QTest::newRow("test-table-quoted") << QStringLiteral("insert into \"$TEST_P\" (PNUMBER, PNAME) values ('E0001', 'x')")
                                       << QStringLiteral("The table \"$TEST_P\" does not exist in this database: create "
                                                         "the test tables with sqlite3 ")
                                       << true;
    // A statement whose table the explainer does not read: the database's words alone.
    QTest::newRow("table-not-read") << QStringLiteral("select PNUMBER from parts_of_mine") << QString() << false;
}

// A free statement on a table that is not there, on a real SQLite file without TEST_P: the
// scripts, which make the test tables alone, are named for those alone, and the one named
// is there to run, from the build tree as when installed.
void tst_ExplainedFailures::missingTableNamesWhatMakesIt()
{
    QFETCH(QString, statement);
    QFETCH(QString, fix);
    QFETCH(bool, script);
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    const QString table = db.table(QStringLiteral("TEST_P"));
    QCOMPARE(db.exec(QStringLiteral("drop table %1").arg(table)), QString());
    TADOQuery query;
    query.ConnectionString = db.connectionString();
    query.setSQLText(statement.replace(QLatin1String("$TEST_P"), table));
    try {
        query.ExecSQL();
        QFAIL("the statement was not refused");
    } catch (const odbc::Error &error) {
        const odbc::Explanation &explanation = error.explanation();
        if (fix.isEmpty()) {
            QVERIFY2(explanation.isEmpty(), qPrintable(explanation.fix));
            return;
        }
        QCOMPARE(explanation.layer, QStringLiteral("table-or-column"));
        QVERIFY2(explanation.fix.startsWith(fix.replace(QLatin1String("$TEST_P"), table)), qPrintable(explanation.fix));
        const QString named = QRegularExpression(QStringLiteral("< (\\S+\\.sql)")).match(explanation.fix).captured(1);
        QCOMPARE(!named.isEmpty(), script);
        if (script)
            QVERIFY2(QFile::exists(named), qPrintable(explanation.fix));
    }
}

void tst_ExplainedFailures::privilegeNamesTheGrantThatMendsIt_data()
{
    QTest::addColumn<QString>("table"); // as the statement names TEST_P
    QTest::newRow("plain") << QStringLiteral("test_p");
    QTest::newRow("in-its-schema") << QStringLiteral("public.test_p");
    QTest::newRow("quoted") << QStringLiteral("\"test_p\"");
    QTest::newRow("quoted-in-its-schema") << QStringLiteral("\"public\" . \"test_p\"");
}

// An insert refused for want of the privilege, on a real PostgreSQL database whose owner
// gave up its own: the grant the box names, run as it says, lets the same insert through.
void tst_ExplainedFailures::privilegeNamesTheGrantThatMendsIt()
{
    QFETCH(QString, table);
    TestDatabase db(QStringLiteral("postgresql"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    QCOMPARE(db.exec(QStringLiteral("revoke insert on test_p from current_user")), QString());
    TADOQuery query;
    query.ConnectionString = db.connectionString();
    query.setSQLText(QStringLiteral("insert into %1 (PNUMBER, PNAME) values ('G0001', 'x')").arg(table));
    QString fix;
    try {
        query.ExecSQL();
        QFAIL("the insert was not refused");
    } catch (const odbc::Error &error) {
        QCOMPARE(error.sqlState(), QStringLiteral("42501"));
        QCOMPARE(error.explanation().layer, QStringLiteral("privilege"));
        fix = error.explanation().fix;
    }
    const QString user = odbc::attributeValue(db.connectionString(), QStringLiteral("Uid"));
    const QString grant = QStringLiteral("GRANT INSERT ON TABLE %1 TO \"%2\"").arg(table, user);
    QCOMPARE(fix, QStringLiteral("The user \"%1\" has no INSERT privilege on %2: %3 (as the table's owner).")
                      .arg(user, table, grant));

    QCOMPARE(db.exec(grant), QString());
    query.ExecSQL();
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("G0001")});
}

void tst_ExplainedFailures::mariaDbGrantReachesTheAccountRefused_data()
{
    QTest::addColumn<bool>("onTheDatabase"); // a right on the database; else none
    QTest::newRow("no-insert-privilege") << true;
    QTest::newRow("no-database-privilege") << false;
}

// A MariaDB account refused an insert, or the database itself, on the suite's real server:
// the grant the box names, run by the administrator as it says, lets the same user through,
// from the same host.
void tst_ExplainedFailures::mariaDbGrantReachesTheAccountRefused()
{
    QFETCH(bool, onTheDatabase);
    TestDatabase db(QStringLiteral("mariadb"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    const QString database = odbc::attributeValue(db.connectionString(), QStringLiteral("Database"));
    const QString user = QStringLiteral("ttlimited");
    QString error;
    // Each host the suite's user has, so that the server matches one of them.
    QString accounts = QStringLiteral("create or replace user %1@'127.0.0.1' identified by '%2'; "
                                      "create or replace user %1@localhost identified by '%2';")
                           .arg(user, db.password());
    if (onTheDatabase)
        accounts += QStringLiteral("grant select on `%1`.* to %2@'127.0.0.1', %2@localhost;").arg(database, user);
    QVERIFY2(runAsMariaDbAdministrator(accounts, &error), qPrintable(error));
    const auto dropAccounts = qScopeGuard([&] {
        QString ignored;
        runAsMariaDbAdministrator(QStringLiteral("drop user if exists %1@'127.0.0.1', %1@localhost;").arg(user),
                                  &ignored);
    });
    TADOQuery query;
    query.ConnectionString = QString(db.connectionString()).replace(QRegularExpression(QStringLiteral("Uid=[^;]*")),
                                                                    QStringLiteral("Uid=") + user);
    query.setSQLText(QStringLiteral("insert into %1 (PNUMBER, PNAME) values ('G0001', 'x')")
                         .arg(db.table(QStringLiteral("TEST_P"))));
    QString fix;
    try {
        query.ExecSQL();
        QFAIL("the insert was not refused");
    } catch (const odbc::Error &refused) {
        QCOMPARE(refused.explanation().layer, QStringLiteral("privilege"));
        fix = refused.explanation().fix;
    }
    static const QRegularExpression named(QStringLiteral("(GRANT [^(]*) \\(as an administrator\\)"));
    const QString grant = named.match(fix).captured(1);
    const QString granted = onTheDatabase ? QStringLiteral("GRANT INSERT ON `%1`.").arg(database)
                                          : QStringLiteral("GRANT ALL ON `%1`.*").arg(database);
    QVERIFY2(grant.startsWith(granted), qPrintable(fix));

    QVERIFY2(runAsMariaDbAdministrator(grant, &error), qPrintable(fix + QLatin1Char('\n') + error));
    query.Close();
    query.ExecSQL();
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("G0001")});
}

// The key the TLS row names is the one that mends it: with it the server opens, without it
// it refuses.
void tst_ExplainedFailures::tlsKeyNamedOpensTheTlsOnlyServer()
{
    QString error;
    QVERIFY2(m_tlsOnly.start(&error), qPrintable(error));
    const QString connectionString =
        replaced(replaced(postgresConnectionString(QStringLiteral("testtool")), QStringLiteral("Port=[0-9]*"),
                          QStringLiteral("Port=") + places().value(QStringLiteral("$TLSPORT"))),
                 QStringLiteral("Pwd=[^;]*"), QStringLiteral("Pwd=") + places().value(QStringLiteral("$TLSPASSWORD")));
    const odbc::DriverKeys &keys = odbc::driverKeys(odbc::DriverKind::PostgreSQL);
    for (const bool encrypted : {false, true}) {
        odbc::Connection connection;
        connection.setConnectionString(encrypted ? connectionString + keys.tlsKey + QLatin1Char('=') + keys.tlsRequired
                                                 : connectionString);
        connection.setLoginTimeout(std::chrono::seconds(10));
        QString failure;
        try {
            connection.open();
        } catch (const odbc::Error &opening) {
            failure = opening.message();
        }
        QVERIFY2(failure.isEmpty() == encrypted, qPrintable(failure));
    }
}

TESTTOOL_WINDOW_TEST_MAIN(tst_ExplainedFailures)
#include "tst_explainedfailures.moc"
