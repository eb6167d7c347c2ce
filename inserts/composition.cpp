#include "composition.h"

namespace {

const QString insertStart = QStringLiteral(" insert into test_P  (pnumber,pname)  values  ( ");

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

QString composeValues(const QString &partNumber, const QString &partName)
{
    return insertStart + QuoteLiteral(partNumber) + QLatin1Char(',') + QLatin1Char(' ')
        + QuoteLiteral(partName);
}

} // namespace

QString QuoteLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text.at(first)))
        ++first;
    while (last > first && isBlank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QString composeAppServerStatement(const QString &partNumber, const QString &partName)
{
    return composeValues(partNumber, partName) + QLatin1Char(' ') + QLatin1Char(')');
}

QString composeDirectStatement(const QString &partNumber, const QString &partName)
{
    return composeValues(partNumber, partName) + QLatin1Char(')');
}
