#include "applysettings.h"
#include "connectionstring.h"
#include "errorbox.h"
#include "settingsfile.h"
#include "testdatabase.h"
#include "tform1.h"
#include "windowtestmain.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// The window as the program sets it up, under LANG=zh_TW.UTF-8 (CTest sets it, and leaves
// LANGUAGE, LC_ALL and LC_MESSAGES unset): a message of the tool's own shows in Traditional
// Chinese, what the bus or the database said shows byte for byte as they said it, and the
// box's button is Qt's own Chinese one.
class tst_UserLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void boxInTheUsersLanguage_data();
    void boxInTheUsersLanguage();

private:
    QTemporaryDir m_dir;
};

namespace {

// libdbus reads the session bus's address once per process, on the first connection: every
// row's bus is this one, which nobody listens on.
QString absentBus(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("no-bus"));
}

// The database's own words for the same statement, as its driver gives them to any client.
const QString noSuchTable = QStringLiteral("[SQLite]no such table: test_P (1)");

const QString warningTrigger = QStringLiteral(
    "create function warn_on_insert() returns trigger language plpgsql as $$ begin "
    "raise warning 'part name % needs a second look', new.pname; return new; end $$; "
    "create trigger warn_on_insert before insert on TEST_P for each row execute function warn_on_insert()");

bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.setPermissions(permissions);
}

} // namespace

void tst_UserLanguage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + QFile::encodeName(absentBus(m_dir)));
    const QString first = QStringLiteral("tst_userlanguage");
    QVERIFY(!QDBusConnection::connectToBus(QDBusConnection::SessionBus, first).isConnected());
    QDBusConnection::disconnectFromBus(first);
    // Nothing else of the machine's: no settings but the rows'.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("no-system-config"))));
}

void tst_UserLanguage::boxInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("channel"); // whose button is clicked
    QTest::addColumn<QString>("database"); // the direct channel's: a test database's kind; empty: settings
    QTest::addColumn<QString>("setUp"); // a statement run on that database first
    QTest::addColumn<bool>("busAddressSet"); // DBUS_SESSION_BUS_ADDRESS set (to the absent bus), or not
    QTest::addColumn<QString>("expected"); // the box's whole text; $FILE the settings file, $BUS the bus's socket,
                                           // $DB the database file, $SCHEMA where the schema scripts are

    QTest::newRow("settings-refusal") << QStringLiteral("direct") << QString() << QString() << true
                                      << QStringLiteral(
                                             "$FILE 含有密碼，且其他人可以讀取；請以此指令限制：chmod 600 $FILE.");
    QTest::newRow("no-session-bus")
        << QStringLiteral("appserver") << QString() << QString() << false
        << QStringLiteral("未連上 D-Bus 伺服器：沒有工作階段匯流排。請以 testtool-start 啟動本工具，它會啟動一個.");
    // The tool's words around libdbus's, which stay as libdbus wrote them.
    QTest::newRow("bus-refuses")
        << QStringLiteral("appserver") << QString() << QString() << true
        << QStringLiteral("未連上 D-Bus 伺服器：Failed to connect to socket $BUS: No such file or directory.");
    // The database's words, then the tool's explanation of them.
    QTest::newRow("database-refuses")
        << QStringLiteral("direct") << QStringLiteral("sqlite") << QStringLiteral("drop table TEST_P") << true
        << noSuchTable
            + QStringLiteral("\n\n失敗處：與資料庫的直接連線，所在層：資料表或欄位。\n要更改的：此資料庫中沒有資料表 "
                             "test_P：請以 sqlite3 $DB < $SCHEMA/sqlite.sql 建立測試資料表。");
    // The warnings box: the tool's heading, then what PostgreSQL said beside the stored row.
    QTest::newRow("database-warns")
        << QStringLiteral("direct") << QStringLiteral("postgresql") << warningTrigger << true
        << QStringLiteral("資料列已存入，資料庫的訊息如下：\nWARNING: part name 鋼管  1\" needs a second look");
}

void tst_UserLanguage::boxInTheUsersLanguage()
{
    QFETCH(QString, channel);
    QFETCH(QString, database);
    QFETCH(QString, setUp);
    QFETCH(bool, busAddressSet);
    QFETCH(QString, expected);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString settings = home.filePath(QStringLiteral("testtool/testtool.conf"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    if (busAddressSet)
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + QFile::encodeName(absentBus(m_dir)));
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    // The direct channel's settings: the row's database, or a password in a file that others
    // can read, which is refused; the application-server rows have none.
    std::optional<TestDatabase> db;
    if (!database.isEmpty()) {
        db.emplace(database);
        QVERIFY2(db->setupError().isEmpty(), qPrintable(db->setupError()));
        QCOMPARE(db->exec(setUp), QString());
        QVERIFY(writeFile(settings,
                          "[direct]\nConnectionString=" + quotedSettingsValue(db->connectionString()).toUtf8() + '\n',
                          QFile::ReadOwner | QFile::WriteOwner));
    } else if (channel == QLatin1String("direct")) {
        QVERIFY(writeFile(settings,
                          "[direct]\nConnectionString=\"Driver=SQLite3;Database=/nonexistent/t.db;Pwd=secret;\"\n",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    TForm1 window;
    applySettings(window);
    const ErrorBox box = clickAndReadErrorBox(channel == QLatin1String("direct") ? window.Button2 : window.Button1);

    QVERIFY(box.shown);
    const QString databaseFile = db ? odbc::attributeValue(db->connectionString(), QStringLiteral("Database")) : QString();
    // The scripts' directory is the one installed, or the tree's where none is: whichever the
    // box names must hold the script.
    const QString schema = QRegularExpression(QStringLiteral("< (\\S+)/sqlite\\.sql")).match(box.text).captured(1);
    if (expected.contains(QLatin1String("$SCHEMA")))
        QVERIFY2(QFile::exists(schema + QLatin1String("/sqlite.sql")), qPrintable(box.text));
    QCOMPARE(box.text,
             expected.replace(QLatin1String("$FILE"), settings)
                 .replace(QLatin1String("$BUS"), absentBus(m_dir))
                 .replace(QLatin1String("$DB"), databaseFile)
                 .replace(QLatin1String("$SCHEMA"), schema));
    QCOMPARE(box.okText, QStringLiteral("確定"));
}

TESTTOOL_WINDOW_TEST_MAIN(tst_UserLanguage)
#include "tst_userlanguage.moc"
