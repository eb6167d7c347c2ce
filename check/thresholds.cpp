/*
 * Keeps thresholds in a table by name and finds them by performance label, trying the whole label
 * before the part after its first underscore.
 */
#include "thresholds.h"

#include <QRegularExpression>

bool Thresholds::add(const QString &value)
{
    // "500", "2.5" and "insert=500" match; "-5", ".5" and "1e3" do not. Without a name the first
    // capture is empty, and the value goes to "time".
    static const QRegularExpression form(QStringLiteral("^(?:([a-z_]+)=)?([0-9]+(?:\\.[0-9]+)?)$"));
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1).isEmpty() ? QStringLiteral("time") : match.captured(1);
    // insert replaces, so the last value given for a name wins.
    m_byName.insert(name, match.captured(2).toDouble());
    return true;
}

std::optional<double> Thresholds::forLabel(const QString &label) const
{
    if (const auto found = m_byName.constFind(label); found != m_byName.cend())
        return *found;
    // "insert" for "direct_insert" and "appserver_insert".
    const qsizetype separator = label.indexOf(QLatin1Char('_'));
    if (separator > 0) {
        if (const auto found = m_byName.constFind(label.mid(separator + 1)); found != m_byName.cend())
            return *found;
    }
    return std::nullopt;
}
