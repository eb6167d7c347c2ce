#pragma once

#include <QString>
#include <QStringList>

class QSqlError;

// The values of the secret keys (PWD, Password) of an ODBC connection string.
QStringList connectionSecrets(const QString &connectionString);

// message with every secret of connectionString replaced by "***".
QString withoutSecrets(QString message, const QString &connectionString);

// What the driver or the database said about a failed ODBC call, as they said it,
// less any secret of the connection string.
QString odbcErrorMessage(const QSqlError &error, const QString &connectionString);
