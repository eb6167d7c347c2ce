#pragma once

#include <QList>
#include <QString>

namespace odbc {

// One keyword=value attribute of an ODBC connection string.
struct Attribute
{
    QString key;
    QString value; // without the braces of a braced value
    qsizetype end = 0; // one past the attribute's last character, before its ";"
};

// The attributes of an ODBC connection string, in order; empty ones (";;") are skipped.
QList<Attribute> attributes(const QString &connectionString);

// The value of the first attribute named key (case aside); empty when there is none.
QString attributeValue(const QString &connectionString, const QString &key);

// Which of DSN= and DRIVER= the driver manager follows: the first that the string gives a
// value (it ignores the other); empty when it gives neither.
QString followedKey(const QString &connectionString);

} // namespace odbc
