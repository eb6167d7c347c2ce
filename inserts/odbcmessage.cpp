#include "odbcmessage.h"

#include "connectionstring.h"

#include <QSqlError>

namespace {

bool isSecretKey(const QString &key)
{
    return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

// Qt ends each diagnostic it collects with a blank, and libpq ends its own with a line
// break: neither is part of what was said, and both would defeat the full-stop rule.
QString withoutTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace

QStringList connectionSecrets(const QString &connectionString)
{
    QStringList secrets;
    for (const OdbcAttribute &attribute : odbcAttributes(connectionString)) {
        if (!attribute.value.isEmpty() && isSecretKey(attribute.key))
            secrets << attribute.value;
    }
    return secrets;
}

QString withoutSecrets(QString message, const QString &connectionString)
{
    for (const QString &secret : connectionSecrets(connectionString))
        message.replace(secret, QLatin1String("***"));
    return message;
}

QString odbcErrorMessage(const QSqlError &error, const QString &connectionString)
{
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return withoutTrailingSpace(withoutSecrets(text, connectionString));
}
