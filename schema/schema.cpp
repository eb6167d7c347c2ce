#include "schema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

namespace schema {

Dialect dialectOf(const QSqlDatabase &db)
{
    return db.driver()->dbmsType() == QSqlDriver::PostgreSQL ? Dialect::PostgreSql : Dialect::Sqlite;
}

QSqlError create(QSqlDatabase &db, Dialect dialect)
{
    const QString name = dialect == Dialect::Sqlite ? QStringLiteral(":/schema/sqlite.sql")
                                                    : QStringLiteral(":/schema/postgresql.sql");
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QSqlError(QString(), file.errorString(), QSqlError::UnknownError);
    const QString script = QString::fromUtf8(file.readAll());
    QSqlQuery query(db);
    for (const QString &statement : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        if (!query.exec(statement))
            return query.lastError();
    }
    return {};
}

} // namespace schema
