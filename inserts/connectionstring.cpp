#include "connectionstring.h"

#include <algorithm>

namespace {

const QLatin1Char separator(';');

// A braced value may hold ";": it ends at a "}" that is followed by ";" or the end.
qsizetype bracedValueEnd(const QString &text, qsizetype open)
{
    for (qsizetype close = text.indexOf(QLatin1Char('}'), open + 1); close >= 0;
         close = text.indexOf(QLatin1Char('}'), close + 1)) {
        if (close + 1 == text.size() || text.at(close + 1) == separator)
            return close + 1;
    }
    return text.size();
}

OdbcAttribute attributeAt(const QString &text, qsizetype start, qsizetype eq)
{
    OdbcAttribute attribute;
    attribute.key = text.mid(start, eq - start).trimmed();
    attribute.start = start;
    const qsizetype valueStart = eq + 1;
    if (valueStart < text.size() && text.at(valueStart) == QLatin1Char('{')) {
        attribute.end = bracedValueEnd(text, valueStart);
        const bool closed = attribute.end - 1 > valueStart && text.at(attribute.end - 1) == QLatin1Char('}');
        const qsizetype braces = closed ? 2 : 1;
        attribute.value = text.mid(valueStart + 1, attribute.end - valueStart - braces);
    } else {
        attribute.end = text.indexOf(separator, valueStart);
        if (attribute.end < 0)
            attribute.end = text.size();
        attribute.value = text.mid(valueStart, attribute.end - valueStart);
    }
    return attribute;
}

// Qt's rule (6.4): a name that contains ".dsn" is sent as "FILEDSN=" + name; one that
// contains neither "DRIVER=" nor "SERVER=" as "DSN=" + name; any other one unchanged.
QString keyQtPrepends(const QString &name)
{
    if (name.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("FILEDSN");
    if (name.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
        || name.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("DSN");
}

} // namespace

QList<OdbcAttribute> odbcAttributes(const QString &connectionString)
{
    QList<OdbcAttribute> attributes;
    qsizetype pos = 0;
    while (pos < connectionString.size()) {
        const qsizetype next = connectionString.indexOf(separator, pos);
        const qsizetype eq = connectionString.indexOf(QLatin1Char('='), pos);
        if (eq < 0)
            break;
        if (next >= 0 && next < eq) { // an attribute without "=", e.g. the empty one of ";;"
            pos = next + 1;
            continue;
        }
        attributes << attributeAt(connectionString, pos, eq);
        pos = attributes.last().end + 1;
    }
    return attributes;
}

QString qodbcDatabaseName(const QString &connectionString)
{
    const QString prepended = keyQtPrepends(connectionString);
    if (prepended.isEmpty())
        return connectionString;
    const QList<OdbcAttribute> attributes = odbcAttributes(connectionString);
    const auto named = std::find_if(attributes.cbegin(), attributes.cend(), [&](const OdbcAttribute &a) {
        return a.key.compare(prepended, Qt::CaseInsensitive) == 0;
    });
    if (named == attributes.cend())
        return connectionString; // nothing to move; the driver manager will say what is wrong
    // The value as written, braces included, so that Qt's "KEY=" in front restores the attribute.
    const QString written = connectionString.mid(named->start, named->end - named->start);
    QString name = written.mid(written.indexOf(QLatin1Char('=')) + 1);
    for (const OdbcAttribute &attribute : attributes) {
        if (attribute.start != named->start)
            name += separator + connectionString.mid(attribute.start, attribute.end - attribute.start);
    }
    return name;
}
