#include "errorbox.h"
#include "explainer.h"
#include "explanationtext.h"
#include "loopbacklistener.h"
#include "privatebus.h"
#include "testdatabase.h"
#include "testserver.h"
#include "testservers.h"
#include "tform1.h"
#include "toolinstance.h"
#include "windowtestmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

private:
    QTemporaryDir m_odbcIni;
};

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

// A listener on loopback that answers whatever it is sent as a web server would.
class HttpListener
{
public:
    HttpListener()
    {
        m_listener.serve([this] {
            while (!m_listener.stopping()) {
                pollfd fds[2] = {{m_listener.socket(), POLLIN, 0}, {m_listener.wakeFd(), POLLIN, 0}};
                if (::poll(fds, 2, 1000) <= 0 || !(fds[0].revents & POLLIN))
                    continue;
                const int client = ::accept(m_listener.socket(), nullptr, nullptr);
                if (client < 0)
                    continue;
                pollfd in{client, POLLIN, 0};
                char buffer[512];
                if (::poll(&in, 1, 5000) > 0 && ::recv(client, buffer, sizeof buffer, 0) > 0) {
                    static const char answer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
                    (void)::send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
                }
                ::close(client);
            }
        });
    }
    quint16 port() const { return m_listener.port(); }

private:
    LoopbackListener m_listener;
};

// A listener on loopback that greets as a remote shell server does, before it is sent anything.
class SshListener
{
public:
    SshListener()
    {
        m_listener.serve([this] {
            while (!m_listener.stopping()) {
                pollfd fds[2] = {{m_listener.socket(), POLLIN, 0}, {m_listener.wakeFd(), POLLIN, 0}};
                if (::poll(fds, 2, 1000) <= 0 || !(fds[0].revents & POLLIN))
                    continue;
                const int client = ::accept(m_listener.socket(), nullptr, nullptr);
                if (client < 0)
                    continue;
                static const char greeting[] = "SSH-2.0-listener_1.0\r\n";
                (void)::send(client, greeting, sizeof greeting - 1, MSG_NOSIGNAL);
                pollfd in{client, POLLIN, 0};
                char buffer[512];
                if (::poll(&in, 1, 2000) > 0)
                    (void)::recv(client, buffer, sizeof buffer, 0);
                ::close(client);
            }
        });
    }
    quint16 port() const { return m_listener.port(); }

private:
    LoopbackListener m_listener;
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
    QTest::addColumn<QString>("with"); // $REFUSED, $HTTP, $SSH: those ports; $DIR: a temporary directory
    QTest::addColumn<QString>("setUp"); // $TEST_P: the table as the database names it
    QTest::addColumn<QString>("partName");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("named");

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
    QTest::newRow("mariadb-missing-table") << QStringLiteral("mariadb") << none << none
                                           << QStringLiteral("drop table $TEST_P") << none
                                           << QStringLiteral("table-or-column") << QStringLiteral("mariadb.sql");
    QTest::newRow("mariadb-too-long") << QStringLiteral("mariadb") << none << none << none << longName
                                      << QStringLiteral("table-or-column") << QStringLiteral("PNAME");
}

struct Mistake
{
    QString connectionString;
    QString named;
    QString password; // of the mistaken string, never to be shown
};

Mistake mistakeOf(const TestDatabase &db, const QString &directory, quint16 refused, quint16 http, quint16 ssh)
{
    QFETCH(QString, pattern);
    QFETCH(QString, with);
    QFETCH(QString, named);
    const auto ports = [&](QString text) {
        return text.replace(QLatin1String("$REFUSED"), QString::number(refused))
            .replace(QLatin1String("$HTTP"), QString::number(http))
            .replace(QLatin1String("$SSH"), QString::number(ssh))
            .replace(QLatin1String("$DIR"), directory);
    };
    Mistake mistake{db.connectionString(), ports(named), {}};
    if (!pattern.isEmpty())
        mistake.connectionString = replaced(mistake.connectionString, pattern, ports(with));
    const QRegularExpressionMatch password = QRegularExpression(QStringLiteral("Pwd=\\{?([^;}]*)")).match(mistake.connectionString);
    mistake.password = password.captured(1);
    return mistake;
}

QString expectedHeading(const QString &path, const QString &layer)
{
    return QStringLiteral("\n\nFailed: %1, at the layer: %2.\nTo change: ")
        .arg(explain::pathWords(path), explain::layerWords(layer));
}

} // namespace

// A user data source file of the test's own, which the direct channel and the check read:
// its one data source is the one the misspelt name is near.
void tst_ExplainedFailures::initTestCase()
{
    QVERIFY(m_odbcIni.isValid());
    const QString file = m_odbcIni.filePath(QStringLiteral("odbc.ini"));
    QFile ini(file);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[testtool_explain]\nDriver=SQLite3\nDatabase=/nonexistent/explain.db\n");
    ini.close();
    qputenv("ODBCINI", QFile::encodeName(file));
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
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    if (!setUp.isEmpty())
        QCOMPARE(db.exec(QString(setUp).replace(QLatin1String("$TEST_P"), db.table(QStringLiteral("TEST_P")))), QString());
    QTemporaryDir directory;
    const RefusingPort refused;
    const HttpListener http;
    const SshListener ssh;
    const Mistake mistake = mistakeOf(db, directory.path(), refused.port(), http.port(), ssh.port());

    TestServer server(referenceServer());
    QVERIFY(server.configure(mistake.connectionString, 0, {{QStringLiteral("LoginTimeout"), 3}}));
    TForm1 form;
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
        QVERIFY2(box.text.mid(at).contains(mistake.named), qPrintable(box.text));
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
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    if (!setUp.isEmpty())
        QCOMPARE(db.exec(QString(setUp).replace(QLatin1String("$TEST_P"), db.table(QStringLiteral("TEST_P")))), QString());
    QTemporaryDir directory;
    const RefusingPort refused;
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
        QVERIFY2(step.value(QStringLiteral("fix")).toString().contains(mistake.named), output.constData());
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

TESTTOOL_WINDOW_TEST_MAIN(tst_ExplainedFailures)
#include "tst_explainedfailures.moc"
