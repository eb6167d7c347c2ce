#pragma once

#include <QString>

class QSqlDatabase;

// The direct channel's own ODBC connection, under a name unique to it: opened on the
// first execution, kept, and opened afresh once the database has dropped it.
class DirectConnection
{
public:
    DirectConnection();
    ~DirectConnection();
    DirectConnection(const DirectConnection &) = delete;
    DirectConnection &operator=(const DirectConnection &) = delete;

    bool isOpen() const;
    // Runs commandText once by direct execution, opening the connection from
    // connectionString first if none is open. Returns the affected rows; throws
    // OperationError with the driver's or the database's message.
    int execute(const QString &connectionString, const QString &commandText);

private:
    struct Outcome;

    QSqlDatabase open(const QString &connectionString);
    Outcome runOnce(QSqlDatabase db, const QString &commandText);
    void drop();

    QString m_name;
};
