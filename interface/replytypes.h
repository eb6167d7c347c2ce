#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The types of the replies of Query and Describe as they travel: a column of a row read is
// (b Null, s Text), as D-Bus has no null string.
struct QueryValue
{
    bool null = false;
    QString text;
};
using QueryRow = QList<QueryValue>;
using QueryRows = QList<QueryRow>;
// Describe's answer, a{ss}.
using ServerDescription = QMap<QString, QString>;

Q_DECLARE_METATYPE(QueryValue)

QDBusArgument &operator<<(QDBusArgument &argument, const QueryValue &value);
const QDBusArgument &operator>>(const QDBusArgument &argument, QueryValue &value);

// Once per process, before the first call or answer.
void registerReplyTypes();

// Rows as the ODBC layer gives them (a NULL is a null QString) and as they travel.
QueryRows toQueryRows(const QList<QStringList> &rows);
QList<QStringList> fromQueryRows(const QueryRows &rows);
