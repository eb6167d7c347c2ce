#include "odbcmessage.h"

#include <QSqlError>

QStringList connectionSecrets(const QString &connectionString)
{
    QStringList secrets;
    // Attributes are separated by ";"; a value in braces may itself hold ";".
    qsizetype pos = 0;
    while (pos < connectionString.size()) {
        const qsizetype eq = connectionString.indexOf(QLatin1Char('='), pos);
        if (eq < 0)
            break;
        const QString key = connectionString.mid(pos, eq - pos).trimmed();
        qsizetype end;
        QString value;
        if (eq + 1 < connectionString.size() && connectionString.at(eq + 1) == QLatin1Char('{')) {
            end = connectionString.indexOf(QLatin1String("};"), eq + 1);
            end = end < 0 ? connectionString.size() : end + 1;
            value = connectionString.mid(eq + 2, end - eq - 3);
        } else {
            end = connectionString.indexOf(QLatin1Char(';'), eq + 1);
            if (end < 0)
                end = connectionString.size();
            value = connectionString.mid(eq + 1, end - eq - 1);
        }
        if (!value.isEmpty()
            && (key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
                || key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)) {
            secrets << value;
        }
        pos = end + 1;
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
    return withoutSecrets(text, connectionString);
}
