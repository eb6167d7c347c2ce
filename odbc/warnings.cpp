#include "warnings.h"

#include "diagnostics.h"
#include "drivertext.h"
#include "odbcerror.h"
#include "resultrows.h"

#include <sqlext.h>
#include <sqlucode.h>

namespace odbc {

namespace {

// "Option value changed": the driver took another value for a setting than the one asked.
const QStringList driverOwnStates{QStringLiteral("01S02")};

// Whether text starts with the word INSERT.
bool startsWithInsert(QStringView text)
{
    const QStringView word = text.trimmed().left(7);
    return word.size() == 7 && word.first(6).compare(u"insert", Qt::CaseInsensitive) == 0 && word[6].isSpace();
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Whether text, outside its '…' literals, holds only what one plain INSERT is written with:
// nothing that ends a statement or hides part of one, and no RETURNING, whose rows would come
// before the warnings' and leave the block's count at nought.
bool plainOutsideLiterals(QStringView text)
{
    bool inLiteral = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (inLiteral) {
            if (c != u'\'')
                continue;
            if (at + 1 < text.size() && text[at + 1] == u'\'')
                ++at; // a doubled quote, inside the literal
            else
                inLiteral = false;
            continue;
        }
        if (c == u'\'') {
            inLiteral = true;
        } else if (c == u';' || c == u'#' || c == u'`' || c == u'"') {
            return false;
        } else if ((c == u'-' || c == u'/') && at + 1 < text.size() && text[at + 1] == (c == u'-' ? u'-' : u'*')) {
            return false;
        } else if (isWordCharacter(c)) {
            const qsizetype start = at;
            while (at + 1 < text.size() && isWordCharacter(text[at + 1]))
                ++at;
            if (text.sliced(start, at + 1 - start).compare(u"returning", Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    return !inLiteral;
}

} // namespace

QStringList infoMessages(SQLSMALLINT handleType, SQLHANDLE handle, TextPath path)
{
    QStringList messages;
    for (const DiagnosticRecord &record : readRecords(handleType, handle, path)) {
        if (!record.text.isEmpty() && !driverOwnStates.contains(record.sqlState) && !messages.contains(record.text))
            messages << record.text;
    }
    return messages;
}

QStringList serverWarnings(SQLHDBC dbc, TextPath path)
{
    const Statement statement(dbc, path);
    if (!SQL_SUCCEEDED(withDriverText(path, QStringLiteral("SHOW WARNINGS"), ExecDirect{statement.handle()})))
        throw statement.failure();
    return warningLines(fetchRows(statement));
}

QStringList warningLines(const QList<QStringList> &rows)
{
    QStringList warnings;
    for (const QStringList &row : rows)
        warnings << QStringLiteral("%1 (Code %2): %3").arg(row.value(0), row.value(1), row.value(2));
    return warnings;
}

std::optional<QString> withItsWarnings(const QString &statement)
{
    if (!startsWithInsert(statement) || !plainOutsideLiterals(statement))
        return std::nullopt;
    return QStringLiteral("BEGIN NOT ATOMIC ") + statement + QStringLiteral("; SHOW WARNINGS; END");
}

} // namespace odbc
