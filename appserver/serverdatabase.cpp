#include "serverdatabase.h"

#include "embeddeddatabase.h"
#include "odbcmessage.h"
#include "odbcstate.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString connectionName = QStringLiteral("appserver");

} // namespace

ServerDatabase::ServerDatabase(QString connectionString)
    : m_connectionString(std::move(connectionString)), m_embedded(m_connectionString.isEmpty())
{
    if (m_embedded)
        m_connectionString = embeddeddatabase::connectionString();
}

ServerDatabase::~ServerDatabase()
{
    close();
}

QString ServerDatabase::execute(const QString &statement)
{
    if (!QSqlDatabase::contains(connectionName)) {
        if (const QString error = open(); !error.isEmpty())
            return error;
    }
    bool connectionLost = false;
    const QSqlError error = run(statement, &connectionLost);
    if (!error.isValid())
        return {};
    // Opened again on the next statement, so a restarted database is reached.
    if (connectionLost)
        close();
    return errorText(error);
}

QString ServerDatabase::open()
{
    if (m_embedded)
        QDir().mkpath(QFileInfo(embeddeddatabase::path()).path());
    const QSqlError error = connect();
    if (!error.isValid())
        return {};
    close();
    return errorText(error);
}

QSqlError ServerDatabase::connect()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    db.setDatabaseName(m_connectionString);
    if (!db.open())
        return db.lastError();
    return m_embedded ? schema::create(db, schema::Dialect::Sqlite) : QSqlError();
}

QSqlError ServerDatabase::run(const QString &statement, bool *connectionLost)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    if (query.exec(statement))
        return {};
    *connectionLost = isConnectionLost(sqlState(query));
    return query.lastError();
}

void ServerDatabase::close()
{
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

QString ServerDatabase::errorText(const QSqlError &error) const
{
    return odbcErrorMessage(error, m_connectionString);
}
