#include "serverdatabase.h"

#include "composition.h"
#include "embeddeddatabase.h"

#include <mutex>

ServerDatabase::ServerDatabase(QString connectionString, std::chrono::seconds loginTimeout)
    : m_connectionString(std::move(connectionString))
{
    m_connection.setLoginTimeout(loginTimeout);
}

void ServerDatabase::chooseDatabase()
{
    if (m_connectionString.isEmpty()) {
        // Workers open their connections at the same time; the file and its tables are made once.
        static std::mutex creation;
        const std::lock_guard lock(creation);
        embeddeddatabase::create();
        m_connection.setConnectionString(embeddeddatabase::connectionString());
    } else {
        m_connection.setConnectionString(m_connectionString);
    }
}

odbc::Connection &ServerDatabase::connection()
{
    // The connection opens inside the call that uses it, where a cancel meant for an earlier
    // call is forgotten.
    if (!m_connection.isOpen())
        chooseDatabase();
    return m_connection;
}

QStringList ServerDatabase::execute(const QString &statement)
{
    connection().execute(statement, storedRowCheck(statement));
    return m_connection.warnings();
}

QList<QStringList> ServerDatabase::query(const QString &query)
{
    return connection().query(query);
}

odbc::PathDescription ServerDatabase::describe()
{
    return odbc::describePath(connection());
}
