#include "testdatabase.h"

#include "odbcsecrets.h"
#include "pgcluster.h"
#include "schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

QString uniqueName(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// EUC_TW stands for a Big5 column: it holds Traditional Chinese and little else. It
// needs the C locale, and template0, since template1 is in UTF8.
QString encodingClause(const QString &kind)
{
    if (kind == QLatin1String("postgresql-euctw"))
        return QStringLiteral("encoding 'EUC_TW' lc_collate 'C' lc_ctype 'C' template template0");
    return QStringLiteral("encoding 'UTF8'");
}

} // namespace

QString databaseMessage(const QSqlError &error, const QString &connectionString)
{
    QString text = odbc::withoutSecrets(error.databaseText().isEmpty() ? error.driverText() : error.databaseText(),
                                        connectionString);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString postgresConnectionString(const QString &database)
{
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
        .arg(env("TESTTOOL_PG_HOST"), env("TESTTOOL_PG_PORT"), database, env("TESTTOOL_PG_USER"),
             env("TESTTOOL_PG_PASSWORD"));
}

QString postgresPassword()
{
    return env("TESTTOOL_PG_PASSWORD");
}

bool restartPostgres(QString *error)
{
    return controlPostgres(QStringLiteral("restart"), error);
}

TestDatabase::TestDatabase(const QString &kind) : m_kind(kind), m_readerName(uniqueName(QStringLiteral("reader")))
{
    if (kind == QLatin1String("sqlite")) {
        if (!m_dir.isValid()) {
            m_error = m_dir.errorString();
            return;
        }
        m_connectionString = QStringLiteral("Driver=SQLite3;Database=%1;").arg(m_dir.filePath(QStringLiteral("test.db")));
    } else if (kind == QLatin1String("postgresql") || kind == QLatin1String("postgresql-euctw")) {
        if (env("TESTTOOL_PG_PORT").isEmpty()) {
            m_error = QStringLiteral("no PostgreSQL cluster: run the suite with scripts/run-tests");
            return;
        }
        createPostgresDatabase();
        if (!m_error.isEmpty())
            return;
    } else {
        m_error = QStringLiteral("unknown database kind ") + kind;
        return;
    }
    m_error = openReader();
}

TestDatabase::~TestDatabase()
{
    QSqlDatabase::database(m_readerName, false).close();
    QSqlDatabase::removeDatabase(m_readerName);
    if (m_pgDatabase.isEmpty())
        return;
    const QString admin = uniqueName(QStringLiteral("admin"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), admin);
        db.setDatabaseName(postgresConnectionString(env("TESTTOOL_PG_DATABASE")));
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_pgDatabase));
    }
    QSqlDatabase::removeDatabase(admin);
}

void TestDatabase::createPostgresDatabase()
{
    m_pgDatabase = uniqueName(QStringLiteral("tt")).toLower();
    const QString admin = uniqueName(QStringLiteral("admin"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), admin);
        db.setDatabaseName(postgresConnectionString(env("TESTTOOL_PG_DATABASE")));
        QSqlQuery query(db);
        if (!db.open())
            m_error = db.lastError().text();
        else if (!query.exec(QStringLiteral("create database %1 %2").arg(m_pgDatabase, encodingClause(m_kind))))
            m_error = query.lastError().text();
    }
    QSqlDatabase::removeDatabase(admin);
    m_connectionString = postgresConnectionString(m_pgDatabase);
}

QString TestDatabase::openReader()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_readerName);
    db.setDatabaseName(m_connectionString);
    if (!db.open())
        return db.lastError().text();
    QSqlQuery query(db);
    for (const QString &statement : schema::statements(m_kind == QLatin1String("sqlite") ? schema::Dialect::Sqlite
                                                                                          : schema::Dialect::PostgreSql)) {
        if (!query.exec(statement))
            return query.lastError().text();
    }
    return {};
}

QStringList TestDatabase::column(const QString &table, const QString &column, const QString &orderBy) const
{
    // Read as the hex of its UTF-8 bytes, which no driver or locale can change on the way.
    const QString hex = m_kind == QLatin1String("sqlite") ? QStringLiteral("hex(%1)").arg(column)
                                                          : QStringLiteral("encode(convert_to(%1, 'UTF8'), 'hex')").arg(column);
    QSqlQuery query(reader());
    QStringList values;
    if (!query.exec(QStringLiteral("select %1 from %2 order by %3").arg(hex, table, orderBy)))
        return {QStringLiteral("<query failed: %1>").arg(query.lastError().text())};
    while (query.next())
        values << QString::fromUtf8(QByteArray::fromHex(query.value(0).toString().toLatin1()));
    return values;
}

QStringList TestDatabase::partNumbers() const
{
    return column(QStringLiteral("TEST_P"), QStringLiteral("PNUMBER"), QStringLiteral("PNUMBER"));
}

QString TestDatabase::exec(const QString &statement) const
{
    QSqlQuery query(reader());
    return query.exec(statement) ? QString() : query.lastError().text();
}
