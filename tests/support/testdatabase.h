#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QTemporaryDir>

// A fresh database holding both test tables, for one test case: a temporary SQLite
// file through sqliteodbc, or a new database in the test suite's PostgreSQL cluster
// through psqlODBC. Rows are read back through a second connection of its own.
class TestDatabase
{
public:
    // kind is "sqlite", "postgresql" (UTF8) or "postgresql-euctw" (a Big5-like
    // encoding), as the tests' data tables name them.
    explicit TestDatabase(const QString &kind);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // Empty when the database is ready; otherwise what went wrong.
    const QString &setupError() const { return m_error; }
    // The ODBC connection string of the database, password included.
    const QString &connectionString() const { return m_connectionString; }
    // The second connection, for reading back what the channels wrote.
    QSqlDatabase reader() const { return QSqlDatabase::database(m_readerName, false); }
    // The values of one column of a table, ordered by orderBy, as the bytes stored read as
    // UTF-8; a NULL reads as empty.
    QStringList column(const QString &table, const QString &column, const QString &orderBy) const;
    // TEST_P's part numbers, in order.
    QStringList partNumbers() const;
    // Runs one statement on the second connection; its error text, or empty.
    QString exec(const QString &statement) const;

private:
    void createPostgresDatabase();
    QString openReader();

    QString m_kind;
    QString m_error;
    QString m_connectionString;
    QString m_readerName;
    QString m_pgDatabase;
    QTemporaryDir m_dir;
};

// What the database said about a statement that a judge's own QtSql connection ran, as
// the product shows it: the driver's text with its trailing blanks and the passwords of
// connectionString left out.
QString databaseMessage(const QSqlError &error, const QString &connectionString);

// The cluster's connection string for one of its databases.
QString postgresConnectionString(const QString &database);
// Restarts the test suite's PostgreSQL server; false with a message when that fails.
bool restartPostgres(QString *error);
// The test suite's PostgreSQL password, to prove it leaks nowhere.
QString postgresPassword();
