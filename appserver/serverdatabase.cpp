#include "serverdatabase.h"

#include "embeddeddatabase.h"

ServerDatabase::ServerDatabase(QString connectionString) : m_connectionString(std::move(connectionString)) {}

void ServerDatabase::open()
{
    if (m_connectionString.isEmpty()) {
        embeddeddatabase::create();
        m_connection.setConnectionString(embeddeddatabase::connectionString());
    } else {
        m_connection.setConnectionString(m_connectionString);
    }
    m_connection.open();
}

std::optional<QString> ServerDatabase::execute(const QString &statement)
{
    try {
        if (!m_connection.isOpen())
            open();
        m_connection.execute(statement);
        return std::nullopt;
    } catch (const odbc::Error &error) {
        return error.message();
    }
}
