/*
 * Masks passwords in a message in two passes: a pattern blanks whatever stands as the value of a
 * password attribute, then each password of the connection string is blanked where it stands as a
 * word of its own.
 */
#include "odbcsecrets.h"

#include "connectionstring.h"

#include <QRegularExpression>

namespace odbc {

namespace {

bool isSecretKey(const QString &key)
{
    return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

bool isWordCharacter(const QString &text, qsizetype at)
{
    return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber();
}

// Each occurrence that stands on its own: no letter or digit runs on into it.
QString withoutWholeOccurrences(QString message, const QString &secret)
{
    const QLatin1String mask("***");
    for (qsizetype at = message.indexOf(secret); at >= 0; at = message.indexOf(secret, at)) {
        // Only an edge that is itself a letter or digit can be joined: "cat" stays in
        // "concatenate", but "#cat" is masked in "x#cat".
        const bool joined = (secret.front().isLetterOrNumber() && isWordCharacter(message, at - 1))
            || (secret.back().isLetterOrNumber() && isWordCharacter(message, at + secret.size()));
        if (joined) {
            ++at;
            continue;
        }
        message.replace(at, secret.size(), mask);
        // Steps past the mask, or a secret made of asterisks would be found in it again without
        // end.
        at += mask.size();
    }
    return message;
}

} // namespace

QStringList secrets(const QString &connectionString)
{
    QStringList found;
    for (const Attribute &attribute : attributes(connectionString)) {
        // Empty values must stay out: withoutWholeOccurrences() reads the secret's first and last
        // character.
        if (!attribute.value.isEmpty() && isSecretKey(attribute.key))
            found << attribute.value;
    }
    return found;
}

QString withoutSecrets(QString message, const QString &connectionString)
{
    // A connection string quoted back: whatever its password attributes hold.
    static const QRegularExpression attribute(QStringLiteral(R"(\b(PWD|Password)(\s*=\s*)(\{[^}]*\}|[^;\s]*))"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Key and spacing stay: "Pwd = {a;b}" becomes "Pwd = ***".
    message.replace(attribute, QStringLiteral("\\1\\2***"));
    for (const QString &secret : secrets(connectionString))
        message = withoutWholeOccurrences(message, secret);
    return message;
}

} // namespace odbc
