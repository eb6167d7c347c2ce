#pragma once

#include <QList>
#include <QString>

// One keyword=value attribute of an ODBC connection string, with where it stands.
struct OdbcAttribute
{
    QString key;
    QString value; // without the braces of a braced value
    qsizetype start = 0;
    qsizetype end = 0; // one past the attribute's last character, before its ";"
};

// The attributes of an ODBC connection string, in order; empty ones (";;") are skipped.
QList<OdbcAttribute> odbcAttributes(const QString &connectionString);

// The database name to give QtSql's ODBC driver so that the driver manager receives
// connectionString as it is meant.
QString qodbcDatabaseName(const QString &connectionString);
