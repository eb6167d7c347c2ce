#pragma once

#include <QSqlError>
#include <QString>

// The server's own database connection, opened on the first statement and kept.
// An empty connection string means the embedded SQLite database, created with both
// test tables on first use.
class ServerDatabase
{
public:
    explicit ServerDatabase(QString connectionString);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    // Runs statement as one statement; the driver's or the database's message when
    // that fails (never with a password in it), empty when it succeeded.
    QString execute(const QString &statement);

private:
    QString open();
    QSqlError connect();
    QSqlError run(const QString &statement, bool *connectionLost);
    void close();
    QString errorText(const QSqlError &error) const;

    QString m_connectionString;
    bool m_embedded;
};
