#pragma once

#include <QString>
#include <QStringList>

namespace odbc {

// The values of the password attributes (PWD, Password) of an ODBC connection string.
QStringList secrets(const QString &connectionString);

// message with every password of connectionString replaced by "***" where the message
// gives it as the value of a password attribute, or quotes it whole: not where its text
// happens to be part of a longer word or number.
QString withoutSecrets(QString message, const QString &connectionString);

} // namespace odbc
