#include "directconnection.h"

#include "connectionstring.h"
#include "odbcmessage.h"
#include "odbcstate.h"
#include "operationerror.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// What one attempt gave. certainlyNotRun holds when the statement cannot have taken
// effect: it ran inside a transaction that was never committed, or never started.
struct DirectConnection::Outcome
{
    bool succeeded = false;
    int rowsAffected = 0;
    QSqlError error;
    bool connectionLost = false;
    bool certainlyNotRun = false;
};

namespace {

const QString odbcDriver = QStringLiteral("QODBC");

} // namespace

DirectConnection::DirectConnection()
    : m_name(QStringLiteral("direct-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

DirectConnection::~DirectConnection()
{
    drop();
}

bool DirectConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name);
}

int DirectConnection::execute(const QString &connectionString, const QString &commandText)
{
    const bool kept = isOpen();
    Outcome outcome = runOnce(open(connectionString), commandText);
    if (outcome.connectionLost) {
        drop();
        // A connection kept from an earlier click may have been dropped by the database
        // since (a server restart); one fresh try is safe only if nothing took effect.
        if (kept && outcome.certainlyNotRun) {
            outcome = runOnce(open(connectionString), commandText);
            if (outcome.connectionLost)
                drop();
        }
    }
    if (!outcome.succeeded)
        throw OperationError(odbcErrorMessage(outcome.error, connectionString));
    return outcome.rowsAffected;
}

QSqlDatabase DirectConnection::open(const QString &connectionString)
{
    if (isOpen())
        return QSqlDatabase::database(m_name, false);
    QSqlError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(odbcDriver, m_name);
        db.setDatabaseName(qodbcDatabaseName(connectionString));
        if (db.open())
            return db;
        error = db.lastError();
    }
    QSqlDatabase::removeDatabase(m_name);
    throw OperationError(odbcErrorMessage(error, connectionString));
}

// Runs the statement in a transaction of its own where the driver has them, so that a
// lost connection leaves it either committed and reported as such, or certainly undone.
DirectConnection::Outcome DirectConnection::runOnce(QSqlDatabase db, const QString &commandText)
{
    Outcome outcome;
    const bool inTransaction = db.transaction();
    if (!inTransaction && isConnectionLost(sqlState(db))) {
        outcome.error = db.lastError();
        outcome.connectionLost = outcome.certainlyNotRun = true;
        return outcome;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(commandText)) {
        outcome.error = query.lastError();
        outcome.connectionLost = isConnectionLost(sqlState(query));
        outcome.certainlyNotRun = inTransaction;
        if (inTransaction)
            db.rollback();
        return outcome;
    }
    outcome.rowsAffected = query.numRowsAffected();
    if (inTransaction && !db.commit()) {
        outcome.error = db.lastError();
        outcome.connectionLost = isConnectionLost(sqlState(db));
        db.rollback();
        return outcome;
    }
    outcome.succeeded = true;
    return outcome;
}

void DirectConnection::drop()
{
    if (!isOpen())
        return;
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}
