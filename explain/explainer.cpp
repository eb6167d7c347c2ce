/*
 * Turns a failed ODBC connection or statement into one explanation: the place, the layer at fault
 * and a fix that names what to change and in which file. A Path is first built from the connection
 * string and the ODBC ini files; the fault functions then read it, most of them beside the
 * driver's error, and return an explanation or nullopt. The public functions run these checks in a
 * fixed order and return the first hit, or an empty explanation if there is none, so the order
 * decides which cause is told. No result is kept between calls: files, environment and network are
 * looked at anew for each failure.
 */
#include "explainer.h"

#include "connectionstring.h"
#include "driverkeys.h"
#include "driverlibrary.h"
#include "explanationtext.h"
#include "networkprobe.h"
#include "odbcconnection.h"
#include "odbcfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace explain {

namespace {

// A value of the path and what sets it, as the reader is told to change it.
struct Setting
{
    // Empty where nothing sets the key; where, key and file then still tell the place in which to
    // add it.
    QString value;
    QString where; // "Server= in [direct] ConnectionString in FILE"
    QString key;
    QString dataSource; // empty where the connection string itself sets it
    QString file;       // the origin, or the data source's file
};

// Two settings to correct, their common place said once.
QString eitherOf(const Setting &first, const Setting &second)
{
    // Both the data source and the file have to match before the place is said once: a section
    // [main] may stand in the user's file and in the system's, and one wording for both would send
    // the reader to the wrong file.
    if (first.dataSource != second.dataSource || first.file != second.file)
        return Explain::tr("%1 or %2").arg(first.where, second.where);
    // Past the first test both settings share one file, so first.file stands for the two. With the
    // keys Server and Port set in app.conf this gives "Server= or Port= in app.conf".
    if (first.dataSource.isEmpty())
        return Explain::tr("%1= or %2= in %3").arg(first.key, second.key, first.file);
    return Explain::tr("%1= or %2= of data source [%3] in %4").arg(first.key, second.key, first.dataSource, first.file);
}

// What the connection string and the ini files say about one connection, gathered once and then
// only read. The fault functions take it by const reference and ask setting() for a value together
// with the words that tell where it is set.
class Path
{
public:
    // The members are initialised in the order of their declaration, m_place and m_files before
    // the body runs; the body needs m_files when it calls dsnDriver().
    explicit Path(const ConnectionPlace &place) : m_place(place), m_files(odbcFiles())
    {
        // Kept even where Driver= is the key that is followed, so "Driver=x;DSN=y" fills both
        // members. An empty m_driver, not an empty m_dsn, is what tells that the data source is
        // followed.
        m_dsn = odbc::attributeValue(place.connectionString, QStringLiteral("DSN"));
        // Of DSN= and Driver=, the driver manager follows the first and ignores the other
        // (which the driver may still read).
        if (odbc::followedKey(place.connectionString) == QLatin1String("DRIVER"))
            m_driver = odbc::attributeValue(place.connectionString, QStringLiteral("DRIVER"));
        // The kind is sought first in the library that the connection string leads to. It decides
        // the key names, the default port and the wording of the later checks.
        m_kind = odbc::driverKindOfLibrary(odbc::driverLibrary(place.connectionString));
        // Where the library tells nothing, the driver's name or path is tried in its place.
        // dsnDriver() reads m_dsn and m_files, so this step must stay after m_dsn is set.
        if (m_kind == odbc::DriverKind::Unknown)
            m_kind = odbc::driverKindOfLibrary(m_driver.isEmpty() ? dsnDriver() : m_driver);
    }

    const ConnectionPlace &place() const { return m_place; }
    const OdbcFiles &files() const { return m_files; }
    const QString &dsn() const { return m_dsn; }
    const QString &driver() const { return m_driver; }
    odbc::DriverKind kind() const { return m_kind; }
    const odbc::DriverKeys &keys() const { return odbc::driverKeys(m_kind); }

    // The file that defines the data source: the user's first, as the driver manager reads.
    QString dsnFile() const
    {
        // Without a DSN= neither file is searched and the result is empty, which dsnDriver() and
        // setting() take to mean that there is no section to read.
        for (const QString &file : {m_files.userDataSources, m_files.systemDataSources}) {
            if (!m_dsn.isEmpty() && iniHasSection(file, m_dsn))
                return file;
        }
        return {};
    }
    // The system file, where it defines the data source too but the user's file is read.
    QString shadowedDsnFile() const
    {
        // Empty if no file defines the data source, if the system file is itself the one read, or
        // if the system file has no such section. Only a name defined in both files gives a
        // result, for withDefinitionRead to mention.
        const QString file = dsnFile();
        if (file.isEmpty() || file == m_files.systemDataSources || !iniHasSection(m_files.systemDataSources, m_dsn))
            return {};
        return m_files.systemDataSources;
    }
    // Either a name to be looked up among the registered drivers or the path of a library;
    // registered() and libraryFault tell the two apart by a slash.
    QString dsnDriver() const
    {
        const QString file = dsnFile();
        return file.isEmpty() ? QString() : iniValue(file, m_dsn, QStringLiteral("Driver"));
    }

    // Used inside sentences, so it has to give words even where the place names no origin.
    QString origin() const
    {
        return m_place.origin.isEmpty() ? Explain::tr("the connection string") : m_place.origin;
    }

    // The first of keys that the connection string sets, else its data source's section.
    Setting setting(const QStringList &keys) const
    {
        // The order of keys outranks the order in the connection string: for keys A and B,
        // "B=1;A=2" gives 2. The message repeats the key as the string spells it, so the reader
        // can search for it.
        for (const QString &key : keys) {
            for (const odbc::Attribute &attribute : odbc::attributes(m_place.connectionString)) {
                if (attribute.key.compare(key, Qt::CaseInsensitive) == 0)
                    return {attribute.value, Explain::tr("%1= in %2").arg(attribute.key, origin()), attribute.key, {},
                            origin()};
            }
        }
        // Reached only if the connection string sets none of the keys, so any one of them there
        // wins over the whole section: "B=1" in the string beats A=2 in the data source.
        const QString file = dsnFile();
        // A null value means that the section lacks the key, and the next one is tried. An empty
        // value that is not null counts as set and ends the search.
        for (const QString &key : keys) {
            if (const QString value = file.isEmpty() ? QString() : iniValue(file, m_dsn, key); !value.isNull())
                return {value, Explain::tr("%1= of data source [%2] in %3").arg(key, m_dsn, file), key, m_dsn, file};
        }
        // Nothing sets any of the keys. The first one is offered as the key to add, in the data
        // source if the connection names one, else in the connection string. An empty list gives
        // an empty key, as value(0) does not fail on it.
        const QString first = keys.value(0);
        if (m_dsn.isEmpty())
            return {{}, Explain::tr("%1= in %2").arg(first, origin()), first, {}, origin()};
        return {{}, Explain::tr("%1= of data source [%2] in %3").arg(first, m_dsn, file), first, m_dsn, file};
    }

private:
    ConnectionPlace m_place;
    OdbcFiles m_files;
    QString m_dsn;
    QString m_driver;
    odbc::DriverKind m_kind = odbc::DriverKind::Unknown;
};

// The layer is a fixed word that isOpeningLayer compares as it stands, so a new or changed word
// here has to be weighed there too.
odbc::Explanation at(const Path &path, const char *layer, const QString &fix)
{
    return {path.place().path, QLatin1String(layer), fix};
}

// Starts with a space because it is appended to a finished sentence, and is empty if no candidate
// is near enough, so callers can add it without a test.
QString didYouMean(const QString &name, const QStringList &candidates)
{
    const QString near = closestName(name, candidates);
    return near.isEmpty() ? QString() : Explain::tr(" Did you mean \"%1\"?").arg(near);
}

// What a server started by the bus sees, which the user's shell may not.
QString environmentSeen(const Path &path)
{
    // For any other path the text is empty. The values come from the environment of the process
    // that runs this code, so the sentence holds only where that process is the application server
    // itself.
    if (path.place().path != QLatin1String("appserver-database"))
        return {};
    QStringList seen;
    for (const char *name : {"ODBCINI", "ODBCSYSINI", "HOME"}) {
        const QByteArray value = qgetenv(name);
        seen << QStringLiteral("%1=%2").arg(QLatin1String(name),
                                            value.isNull() ? Explain::tr("(not set)") : QString::fromLocal8Bit(value));
    }
    return Explain::tr(" The application server, started by the bus, sees %1; a variable exported in your shell alone "
              "does not reach it (dbus-update-activation-environment VARIABLE passes one on).")
        .arg(seen.join(QLatin1String(", ")));
}

// A name with a slash is the path of a library, which needs no section in odbcinst.ini. It counts
// as registered here, and libraryFault looks at whether the file exists.
bool registered(const QString &driver)
{
    return driver.contains(QLatin1Char('/')) || driverNames().contains(driver, Qt::CaseInsensitive);
}

// Finds names that the driver manager cannot follow: a driver without a section, a connection
// string without a data source or driver, or a data source that no file defines. Returns nullopt
// once the names hold good, which leaves the failure to the next check.
std::optional<odbc::Explanation> driverManagerFault(const Path &path, const odbc::Error &error)
{
    const OdbcFiles &files = path.files();
    // With Driver= followed, the data source plays no part and the branch always returns. An
    // unregistered driver is explained whatever the error's state, since no such connection string
    // can open.
    if (!path.driver().isEmpty()) {
        if (registered(path.driver()))
            return std::nullopt;
        return at(path, "driver-manager",
                  Explain::tr("Driver={%1} (%2) is registered nowhere: %3 has no section [%1].")
                          .arg(path.driver(), path.origin(), files.drivers)
                      + didYouMean(path.driver(), driverNames()));
    }
    // From here on the connection goes by data source, and IM002 is the driver manager's state for
    // a data source that is not found or has no driver. With any other state the name was found,
    // so the tests below would mislead.
    if (error.sqlState() != QLatin1String("IM002"))
        return std::nullopt;
    if (path.dsn().isEmpty())
        return at(path, "settings", Explain::tr("%1 names neither DSN= nor Driver=.").arg(path.origin()));
    // Comes before the search by name: if ODBCINI points at a missing file, the data source is
    // missing as a consequence, and a message about its name would send the reader to the wrong
    // place.
    if (const QByteArray odbcIni = qgetenv("ODBCINI"); !odbcIni.isEmpty() && !QFileInfo::exists(QFile::decodeName(odbcIni)))
        return at(path, "settings",
                  Explain::tr("ODBCINI names %1, which does not exist: correct or unset ODBCINI.")
                          .arg(QFile::decodeName(odbcIni))
                      + environmentSeen(path));
    const QStringList sources = dataSourceNames();
    if (!sources.contains(path.dsn(), Qt::CaseInsensitive))
        return at(path, "driver-manager",
                  Explain::tr("No data source is named \"%1\" (DSN= in %2) in %3 or %4.")
                          .arg(path.dsn(), path.origin(), files.userDataSources, files.systemDataSources)
                      + didYouMean(path.dsn(), sources) + environmentSeen(path));
    // The data source exists, so what is left is its driver. An empty Driver= gives no explanation
    // here, as there is no name to report.
    const QString driver = path.dsnDriver();
    if (!driver.isEmpty() && !registered(driver))
        return at(path, "driver-manager",
                  Explain::tr("Data source [%1] in %2 has Driver=%3, which is registered nowhere: %4 has no section [%3].")
                          .arg(path.dsn(), path.dsnFile(), driver, files.drivers)
                      + didYouMean(driver, driverNames()));
    return std::nullopt;
}

std::optional<odbc::Explanation> libraryFault(const Path &path, const odbc::Error &error)
{
    // Either sign is enough: the state IM003, or the driver manager's own words, which may arrive
    // under another state.
    if (error.sqlState() != QLatin1String("IM003") && !error.message().contains(QLatin1String("Can't open lib")))
        return std::nullopt;
    // Two views of one driver: library is the file that the connection string leads to, driver the
    // name or path as the user wrote it. The messages need the second to name the setting to
    // correct.
    const QString library = odbc::driverLibrary(path.place().connectionString);
    const QString driver = path.driver().isEmpty() ? path.dsnDriver() : path.driver();
    // A driver named by its library's path has no odbcinst.ini section: the path is the fault.
    if (driver.contains(QLatin1Char('/'))) {
        // The file is there, so the load failed for a reason that this check cannot tell, and the
        // driver manager's own message has to do.
        if (QFileInfo::exists(driver))
            return std::nullopt;
        const QString where = path.driver().isEmpty()
            ? Explain::tr("Driver= of data source [%1] in %2").arg(path.dsn(), path.dsnFile())
            : Explain::tr("Driver= in %1").arg(path.origin());
        return at(path, "driver-library",
                  Explain::tr("%1 does not exist: install the driver's package, or correct %2.").arg(driver, where));
    }
    const QString drivers = path.files().drivers;
    // A library is called missing only if it is given as a path. A bare name such as libfoo.so is
    // sought by the system's loader in its own directories, so a look at the file system would
    // prove nothing. A file that exists but did not load gets the same general sentence.
    if (library.isEmpty() || QFileInfo::exists(library) || !library.contains(QLatin1Char('/')))
        return at(path, "driver-library",
                  Explain::tr("The driver manager could not load the library of driver \"%1\" (Driver= of [%1] in %2).")
                      .arg(driver, drivers));
    // The server's odbcinst.ini may not be the window's: what it sees is said.
    return at(path, "driver-library",
              Explain::tr("%1 does not exist: install the driver's package, or correct Driver= of [%2] in %3, line %4.")
                      .arg(library, driver, drivers)
                      .arg(iniLine(drivers, driver, QStringLiteral("Driver")))
                  + environmentSeen(path));
}

// Takes no error: SQLite creates a missing database file but not its directory, and a look at the
// disk settles that whatever the driver said.
std::optional<odbc::Explanation> fileFault(const Path &path)
{
    if (path.kind() != odbc::DriverKind::SQLite)
        return std::nullopt;
    const Setting database = path.setting(path.keys().database);
    const QFileInfo file(database.value);
    // For /data/new/test.db the test is whether /data/new exists; test.db itself may be absent. A
    // bare file name has the current directory, so it passes.
    if (database.value.isEmpty() || file.dir().exists())
        return std::nullopt;
    return at(path, "database",
              Explain::tr("The directory %1 does not exist: create it (mkdir -p %1), or correct %2.")
                  .arg(file.absolutePath(), database.where));
}

// The Unix socket of Socket=, which the driver uses in place of TCP for a local host.
std::optional<odbc::Explanation> socketFault(const Path &path, const Setting &socket)
{
    const QString product = odbc::driverKindName(path.kind());
    const NetworkProbe probe = probeSocket(socket.value);
    // Cases are listed without a default, so that the compiler can warn when an outcome is added.
    // The outcomes that return nothing leave the driver's message to stand alone.
    switch (probe.outcome) {
    case NetworkProbe::Outcome::NoSuchFile:
        return at(path, "socket",
                  Explain::tr("There is no socket at %1: the database server is not running, or its socket is "
                              "elsewhere; correct %2.")
                      .arg(socket.value, socket.where));
    case NetworkProbe::Outcome::Refused:
        return at(path, "socket",
                  Explain::tr("Nothing listens on the socket %1: start the database server, or correct %2.")
                      .arg(socket.value, socket.where));
    // Something accepted the connection, so the server's absence is ruled out and the path of the
    // socket is what the reader is asked to correct.
    case NetworkProbe::Outcome::OtherProtocol:
    case NetworkProbe::Outcome::Silent:
        return at(path, "socket",
                  Explain::tr("The socket %1 accepts connections, but what answers there is not %2: correct %3.")
                      .arg(socket.value, product.isEmpty() ? Explain::tr("the database") : product, socket.where));
    case NetworkProbe::Outcome::NoSuchHost:
    case NetworkProbe::Outcome::Unreachable:
    case NetworkProbe::Outcome::DatabaseSpoke:
    case NetworkProbe::Outcome::Untold:
        break;
    }
    return std::nullopt;
}

// Asks the network itself instead of reading the driver's text: settles host, socket and port as
// the driver would, probes once and words the outcome. openingFault calls it last, when the text
// has told nothing.
std::optional<odbc::Explanation> networkFault(const Path &path)
{
    const odbc::DriverKeys &keys = path.keys();
    // A kind of driver without a host key has no server to reach, so there is nothing to probe.
    if (keys.host.isEmpty())
        return std::nullopt;
    const Setting host = path.setting(keys.host);
    // A host that begins with a slash is, to PostgreSQL's client library, the directory of a Unix
    // socket, so there is no name to resolve and no TCP port to try.
    if (host.value.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // An unset host counts as localhost, which also lets the socket test below apply to it.
    // host.value stays empty, while host.where still tells where a host can be set.
    const QString hostName = host.value.isEmpty() ? QStringLiteral("localhost") : host.value;
    // The driver reads Socket= only for the local host; elsewhere it goes by TCP.
    if (const Setting socket = path.setting(keys.socket); !socket.value.isEmpty()) {
        if (hostName.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            return socketFault(path, socket);
    }
    const Setting portSetting = path.setting(keys.port);
    bool numeric = false;
    // toUShort accepts 0 to 65535: "5432" passes, while "70000" and "54x2" leave numeric false and
    // end in the message below. With the default port numeric is false as well, which is why the
    // next test also asks whether a value was given.
    const quint16 port = portSetting.value.isEmpty() ? keys.defaultPort : portSetting.value.toUShort(&numeric);
    if (!portSetting.value.isEmpty() && !numeric)
        return at(path, "settings", Explain::tr("%1 is \"%2\", not a port number.").arg(portSetting.where, portSetting.value));
    const NetworkProbe probe = probeNetwork(hostName, port);
    // May be empty for a driver that is not recognised; the messages then say "the database". The
    // place after it adds the answering address in brackets only where it differs from the host as
    // written, so an address is not said twice.
    const QString product = odbc::driverKindName(path.kind());
    // The address that answered, where the host is a name for it.
    const QString place = probe.answered.isEmpty() || probe.answered == hostName
        ? Explain::tr("%1 port %2").arg(hostName).arg(port)
        : Explain::tr("%1 port %2 (%3)").arg(hostName).arg(port).arg(probe.answered);
    switch (probe.outcome) {
    case NetworkProbe::Outcome::NoSuchHost:
        return at(path, "name-lookup", Explain::tr("The host name \"%1\" does not resolve: correct %2.").arg(hostName, host.where));
    // No address took the connection, so host and port are equally suspect and eitherOf names
    // both. Where something did accept it, in the cases further down, the port alone is named.
    case NetworkProbe::Outcome::Refused:
        return at(path, "tcp",
                  Explain::tr("Nothing listens on %1 port %2 (%3): start the database server there, or correct %4.")
                      .arg(hostName)
                      .arg(port)
                      .arg(probe.addresses.join(QLatin1String(", ")), eitherOf(host, portSetting)));
    case NetworkProbe::Outcome::Unreachable:
        return at(path, "tcp",
                  Explain::tr("No address of %1 (%2) answered on port %3: a firewall, or a host that is down; check %4.")
                      .arg(hostName, probe.addresses.join(QLatin1String(", ")))
                      .arg(port)
                      .arg(host.where));
    case NetworkProbe::Outcome::OtherProtocol:
        return at(path, "tcp",
                  Explain::tr("%1 is answered by an %2 server, not by %3: correct %4.")
                      .arg(place, probe.protocol, product.isEmpty() ? Explain::tr("the database") : product,
                           portSetting.where));
    case NetworkProbe::Outcome::Silent:
        return at(path, "tcp",
                  Explain::tr("%1 accepts connections, but what answers there is not %2: correct %3.")
                      .arg(place, product.isEmpty() ? Explain::tr("the database") : product, portSetting.where));
    // A database that spoke shows that the way to it is open, so the network is not the cause and
    // no explanation is given.
    case NetworkProbe::Outcome::DatabaseSpoke:
    case NetworkProbe::Outcome::NoSuchFile:
    case NetworkProbe::Outcome::Untold:
        break;
    }
    return std::nullopt;
}

// The account MariaDB matched, as its refusal names it ('testtool'@'localhost', in any of its
// languages); the user at any host where the refusal names none. A grant to another host's
// account would not reach the one refused.
QString mariaDbAccount(const QString &said, const QString &user)
{
    // Inside the quotes a doubled quote belongs to the name, so 'it''s'@'%' is matched whole. Only
    // this shape is sought, not the words around it, which is what makes the language of the
    // message irrelevant.
    static const QRegularExpression account(QStringLiteral(R"('(?:[^']|'')*'@'(?:[^']|'')*')"));
    const QString named = account.match(said).captured(0);
    return named.isEmpty() ? QStringLiteral("'%1'@'%'").arg(user) : named;
}

// What the database said about the login, as its driver tells it: MariaDB by its number,
// psqlODBC (which reports every refusal as 08001) in the server's own words.
std::optional<odbc::Explanation> loginFault(const Path &path, const odbc::Error &error)
{
    const QString &said = error.message();
    const odbc::DriverKeys &keys = path.keys();
    const Setting user = path.setting(keys.user);
    const Setting database = path.setting(keys.database);
    const int native = error.nativeError();
    // A missing role and a missing database both say "does not exist", so the word before the
    // quoted name has to be tested with it. A missing role is reported like a wrong password, as
    // the user setting is the one to correct in both cases.
    if (native == 1045 || said.contains(QLatin1String("password authentication failed"))
        || (said.contains(QLatin1String("role \"")) && said.contains(QLatin1String("does not exist"))))
        return at(path, "login",
                  Explain::tr("The user \"%1\" or its password is refused: correct %2 or the password beside it.")
                      .arg(user.value, user.where));
    if (native == 1049 || (said.contains(QLatin1String("database \"")) && said.contains(QLatin1String("does not exist"))))
        return at(path, "database",
                  Explain::tr("There is no database \"%1\" on that server: correct %2, or create it.")
                      .arg(database.value, database.where));
    // The text uses %4 ahead of %3. The arguments are matched by number and not by their place in
    // the sentence, so they must keep the order user, database, setting, account.
    if (native == 1044)
        return at(path, "privilege",
                  Explain::tr("The user \"%1\" may not use the database \"%2\": GRANT ALL ON `%2`.* TO %4 (as an "
                     "administrator), or correct %3.")
                      .arg(user.value, database.value, database.where, mariaDbAccount(said, user.value)));
    // The words "no encryption" are needed beside "pg_hba.conf": that file's name also appears in
    // refusals that have nothing to do with encryption, and those must fall through.
    if (native == 3159 || (said.contains(QLatin1String("pg_hba.conf")) && said.contains(QLatin1String("no encryption"))))
        return at(path, "tls",
                  Explain::tr("The server accepts only encrypted connections: set %1=%2 in %3.")
                      .arg(keys.tlsKey, keys.tlsRequired, path.origin()));
    return std::nullopt;
}

// The insert's table, its columns and its values, as the window writes one.
struct Insert
{
    QString table;
    QStringList columns;
    QStringList values;
};

// Accepts one plain form: an unquoted table without a schema, a list of columns and a list of
// values that ends the statement. Anything after the last bracket, even a semicolon, gives
// nullopt.
std::optional<Insert> parsedInsert(const QString &statement)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*insert\s+into\s+([A-Za-z_][A-Za-z0-9_]*)\s*\(([^)]*)\)\s*values\s*\((.*)\)\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(statement);
    if (!match.hasMatch())
        return std::nullopt;
    Insert insert{match.captured(1), {}, {}};
    for (const QString &column : match.captured(2).split(QLatin1Char(',')))
        insert.columns << column.trimmed();
    // Collects quoted literals only, so (1, 'abc') yields one value for two columns. tooLong
    // compares the two counts and gives up on such a statement instead of pairing a value with the
    // wrong column.
    static const QRegularExpression literal(QStringLiteral("'((?:[^']|'')*)'"));
    // A doubled quote is one character of the value: 'it''s' becomes it's, four characters, which
    // is the length to hold against the column.
    for (auto it = literal.globalMatch(match.captured(3)); it.hasNext();)
        insert.values << it.next().captured(1).replace(QLatin1String("''"), QLatin1String("'"));
    return insert;
}

// The table an insert, update or delete writes, as the statement names it: quoted or not,
// with its schema or database if it names one. Empty for any other statement.
QString tableOf(const QString &statement)
{
    // One part of a name in the four spellings accepted: plain, in double quotes, in backticks or
    // in square brackets. The pattern below uses it twice, so that names such as public."my table"
    // are captured whole. It is anchored at the start, so a table inside a select is not picked
    // up.
    static const QString part = QStringLiteral(R"((?:[A-Za-z_][A-Za-z0-9_$]*|"(?:[^"]|"")+"|`(?:[^`]|``)+`|\[[^\]]+\]))");
    static const QRegularExpression table(
        QStringLiteral(R"(^\s*(?:insert\s+into|update|delete\s+from)\s+(%1(?:\s*\.\s*%1)*))").arg(part),
        QRegularExpression::CaseInsensitiveOption);
    return table.match(statement).captured(1);
}

// The last part of a table's name, without its quotes: what tells the test tables.
QString bareName(const QString &table)
{
    // The separator matches only a dot with no other dot after it, and the piece behind it is
    // taken: public.TEST_P gives TEST_P, and a name without a dot comes back whole.
    QString name = table.section(QRegularExpression(QStringLiteral(R"(\s*\.\s*(?=[^.]*$))")), -1).trimmed();
    if (name.size() >= 2 && QStringLiteral("\"`[").contains(name.front())) {
        // The quote has to be read before the name is cut. Inside double quotes or backticks a
        // doubled mark stands for one, so "a""b" becomes a"b; square brackets are left out because
        // tableOf accepts no closing bracket within them.
        const QChar quote = name.front();
        name = name.mid(1, name.size() - 2);
        if (quote != QLatin1Char('['))
            name.replace(QString(2, quote), QString(quote));
    }
    return name;
}

// The scripts as installed; a program of a build tree, with nothing installed, names the tree's own.
QString schemaDirectory()
{
    const QString installed = QLatin1String(TESTTOOL_SCHEMA_DIR);
    const QString tree = QLatin1String(TESTTOOL_TREE_SCHEMA_DIR);
    // The tree's directory is given only if it exists and the installed one does not. If neither
    // exists the installed path is named, so the result is never empty for want of a directory.
    return QFileInfo(installed).isDir() || !QFileInfo(tree).isDir() ? installed : tree;
}

// A command for the reader to run, never run here. Each kind has its own client and script; a kind
// without one gets a phrase that fits the same place in missingTable's sentence.
QString schemaCommand(const Path &path)
{
    const QString directory = schemaDirectory();
    switch (path.kind()) {
    case odbc::DriverKind::PostgreSQL:
        return QStringLiteral("psql -d %1 -f %2/postgresql.sql").arg(path.setting(path.keys().database).value, directory);
    case odbc::DriverKind::MariaDB:
        return QStringLiteral("mariadb %1 < %2/mariadb.sql").arg(path.setting(path.keys().database).value, directory);
    case odbc::DriverKind::SQLite:
        return QStringLiteral("sqlite3 %1 < %2/sqlite.sql").arg(path.setting(path.keys().database).value, directory);
    case odbc::DriverKind::FreeTDS:
    case odbc::DriverKind::Unknown:
        break;
    }
    return Explain::tr("the script for your database in %1").arg(directory);
}

// Finds which value was too long by setting each one against the column sizes that the catalogue
// reports. Uses the given connection for that, unlike the other statement checks, and names the
// first column that is exceeded.
std::optional<odbc::Explanation> tooLong(const Path &path, const QString &statement, odbc::Connection &catalogue)
{
    const std::optional<Insert> insert = parsedInsert(statement);
    if (!insert || insert->columns.size() != insert->values.size())
        return std::nullopt;
    QList<odbc::Connection::Column> columns;
    try {
        // The name is tried as written and then in lower case, since PostgreSQL folds unquoted
        // names: TEST_P in the statement is test_p in its catalogue.
        columns = catalogue.columns(insert->table);
        if (columns.isEmpty())
            columns = catalogue.columns(insert->table.toLower());
    } catch (const odbc::Error &) {
        // A lookup that fails must not replace the error being explained, so it ends as no
        // explanation.
        return std::nullopt;
    }
    for (qsizetype i = 0; i < insert->columns.size(); ++i) {
        for (const odbc::Connection::Column &column : std::as_const(columns)) {
            // Counts code points, not QChars: a character outside the basic plane takes two QChars
            // but is one character to the column. Twelve characters for a column of ten are
            // reported; a column whose size is 0 or less is passed over.
            const qsizetype length = insert->values.at(i).toUcs4().size();
            if (column.name.compare(insert->columns.at(i), Qt::CaseInsensitive) == 0 && column.size > 0
                && length > column.size)
                return at(path, "table-or-column",
                          Explain::tr("Column %1 of %2 holds at most %3 characters; the value sent has %4: shorten it, or "
                             "widen the column.")
                              .arg(column.name, insert->table)
                              .arg(column.size)
                              .arg(length));
        }
    }
    return std::nullopt;
}

// The table qualified by the connection's database, where the statement leaves it to the
// session: the administrator's own session has another, or none.
QString inDatabase(const QString &table, const QString &database)
{
    // A table that already has a qualifier is left alone. Otherwise the database is put before it
    // in backticks, with any backtick inside it doubled: shop and orders give `shop`.orders.
    if (database.isEmpty() || table.contains(QLatin1Char('.')))
        return table;
    return QLatin1Char('`') + QString(database).replace(QLatin1String("`"), QLatin1String("``")) + QLatin1String("`.")
        + table;
}

std::optional<odbc::Explanation> privilegeFault(const Path &path, const odbc::Error &error, const QString &statement)
{
    const QString table = tableOf(statement);
    // The first word in capitals serves as the name of the privilege, so "insert into orders ..."
    // asks for INSERT.
    const QString verb = statement.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    const Setting user = path.setting(path.keys().user);
    // A grant needs the table: for one the statement does not show, the database's words alone.
    if (table.isEmpty() && (error.sqlState() == QLatin1String("42501") || error.nativeError() == 1142))
        return std::nullopt;
    // PostgreSQL's form: the role in double quotes and the table as the statement names it. The
    // next block has MariaDB's, where the account includes a host and the database is spelled out.
    if (error.sqlState() == QLatin1String("42501"))
        return at(path, "privilege",
                  Explain::tr("The user \"%1\" has no %2 privilege on %3: GRANT %2 ON TABLE %3 TO \"%1\" (as the table's "
                     "owner).")
                      .arg(user.value, verb, table));
    if (error.nativeError() == 1142)
        return at(path, "privilege",
                  Explain::tr("The user \"%1\" has no %2 privilege on %3: GRANT %2 ON %4 TO %5 (as an "
                     "administrator).")
                      .arg(user.value, verb, table, inDatabase(table, path.setting(path.keys().database).value),
                           mariaDbAccount(error.message(), user.value)));
    // This check needs no table, as the permission lies with the file, so it also serves a
    // statement that tableOf cannot read.
    if (path.kind() == odbc::DriverKind::SQLite && error.message().contains(QLatin1String("readonly database"))) {
        const Setting database = path.setting(path.keys().database);
        return at(path, "privilege",
                  Explain::tr("The file %1 (%2) may not be written by this user: chmod u+w %1, or use a copy of your own.")
                      .arg(database.value, database.where));
    }
    return std::nullopt;
}

std::optional<odbc::Explanation> missingTable(const Path &path, const odbc::Error &error, const QString &statement)
{
    // Four signs of one fault, since the drivers differ: PostgreSQL's state, ODBC's state,
    // MariaDB's number and SQLite's words. Without a table to name, the function returns nullopt
    // even if one of them is present.
    const bool missing = error.sqlState() == QLatin1String("42P01") || error.sqlState() == QLatin1String("42S02")
        || error.nativeError() == 1146 || error.message().contains(QLatin1String("no such table"));
    const QString table = tableOf(statement);
    if (!missing || table.isEmpty())
        return std::nullopt;
    // The scripts make the two test tables only; any other is the statement's own to name or make.
    if (bareName(table).compare(QLatin1String("TEST_P"), Qt::CaseInsensitive) != 0
        && bareName(table).compare(QLatin1String("REQUIRE"), Qt::CaseInsensitive) != 0)
        return at(path, "table-or-column",
                  Explain::tr("The table %1 does not exist in this database: correct its name in the statement, or "
                              "create it.")
                      .arg(table));
    return at(path, "table-or-column",
              Explain::tr("The table %1 does not exist in this database: create the test tables with %2.")
                  .arg(table, schemaCommand(path)));
}

// The driver's states of a connection that did not open: classes 08, 28, IM, HYT00, MariaDB's
// client and login numbers, and none for the layer's own deadline.
bool openingState(const odbc::Error &error)
{
    const QString &state = error.sqlState();
    const int native = error.nativeError();
    return state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("28"))
        || state.startsWith(QLatin1String("IM")) || state == QLatin1String("HYT00") || (native >= 2000 && native < 2100)
        || native == 1044 || native == 1045 || native == 1049 || native == 3159;
}

// Which of two definitions of the data source the driver manager read.
odbc::Explanation withDefinitionRead(const Path &path, odbc::Explanation explanation)
{
    if (const QString shadowed = path.shadowedDsnFile(); !explanation.isEmpty() && !shadowed.isEmpty())
        explanation.fix += Explain::tr(" Data source [%1] is defined in both %2 and %3: the driver manager reads the "
                                       "definition in %2, which comes first.")
                               .arg(path.dsn(), path.dsnFile(), shadowed);
    return explanation;
}

// Goes outward from the settings to the server: names, library, file, login, network. Each step
// assumes that the ones before it found nothing, so a reordering could blame the network for a
// misspelt driver.
odbc::Explanation openingFault(const Path &path, const odbc::Error &error)
{
    // Both functions run before the loop looks at either result, and the first in the list wins.
    for (const auto &fault : {driverManagerFault(path, error), libraryFault(path, error)}) {
        if (fault)
            return *fault;
    }
    // Stands ahead of openingState because it depends on the disk and not on the error's state.
    if (auto fault = fileFault(path))
        return *fault;
    if (!openingState(error))
        return {};
    // Comes before the network check because a refused login proves that a server answered; a
    // probe would only add delay.
    if (auto fault = loginFault(path, error))
        return *fault;
    if (auto fault = networkFault(path))
        return *fault;
    return {};
}

} // namespace

odbc::Explanation explainOpening(const ConnectionPlace &place, const odbc::Error &error)
{
    // An error marked as stopped gets an empty explanation before any file is read or host probed.
    if (error.stopped())
        return {};
    const Path path(place);
    return withDefinitionRead(path, openingFault(path, error));
}

odbc::Explanation explainStatement(const ConnectionPlace &place, const odbc::Error &error, const QString &statement,
                                   odbc::Connection &catalogue)
{
    // The first two checks read the error and the statement's text; catalogue is used only for an
    // error that says a value was too long. A missing table is tested first, since a grant on it
    // would be of no use.
    const Path path(place);
    if (auto fault = missingTable(path, error, statement))
        return *fault;
    if (auto fault = privilegeFault(path, error, statement))
        return *fault;
    if (error.sqlState() == QLatin1String("22001") || error.nativeError() == 1406) {
        if (auto fault = tooLong(path, statement, catalogue))
            return *fault;
    }
    return {};
}

odbc::Explanation explainFailure(const ConnectionPlace &place, const odbc::Error &error, const QString &statement,
                                 odbc::Connection &catalogue)
{
    // Statement checks go first because they are the more specific. If they find nothing, the
    // cause may be a connection that was lost or never opened, which explainOpening looks into.
    if (const odbc::Explanation explanation = explainStatement(place, error, statement, catalogue);
        !explanation.isEmpty())
        return explanation;
    return explainOpening(place, error);
}

bool isOpeningLayer(const QString &layer)
{
    // Compared exactly and with case. "table-or-column" and "privilege" are not in the list, so
    // isOpeningLayer is false for them, as for an empty layer.
    static const QStringList opening{QStringLiteral("settings"), QStringLiteral("driver-manager"),
                                     QStringLiteral("driver-library"), QStringLiteral("name-lookup"),
                                     QStringLiteral("tcp"), QStringLiteral("socket"), QStringLiteral("tls"),
                                     QStringLiteral("login"), QStringLiteral("database")};
    return opening.contains(layer);
}

// Takes the error by value, so the caller's own stays as it was and the result can be thrown or
// returned in one expression.
odbc::Error explained(odbc::Error error, odbc::Explanation explanation)
{
    error.setExplanation(std::move(explanation));
    return error;
}

} // namespace explain
