#include "diagnostics.h"

#include <QVarLengthArray>

#include <sqlext.h>
#include <sqlucode.h>

namespace odbc {

namespace {

struct Record
{
    QString state;
    QString text;
};

// One record, or nothing once the records are exhausted.
bool readRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number, bool wide, Record *record)
{
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (wide) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        QVarLengthArray<SQLWCHAR, 512> text(512);
        SQLRETURN r = SQLGetDiagRecW(handleType, handle, number, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
        if (SQL_SUCCEEDED(r) && length >= text.size()) {
            text.resize(length + 1);
            r = SQLGetDiagRecW(handleType, handle, number, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(r))
            return false;
        record->state = QString::fromUtf16(reinterpret_cast<const char16_t *>(state));
        record->text = QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data()), qMin<qsizetype>(length, text.size() - 1));
        return true;
    }
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    QVarLengthArray<SQLCHAR, 1024> text(1024);
    SQLRETURN r = SQLGetDiagRec(handleType, handle, number, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
    if (SQL_SUCCEEDED(r) && length >= text.size()) {
        text.resize(length + 1);
        r = SQLGetDiagRec(handleType, handle, number, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(r))
        return false;
    record->state = QString::fromLatin1(reinterpret_cast<const char *>(state));
    record->text = fromNarrowText(reinterpret_cast<const char *>(text.data()), qMin<qsizetype>(length, text.size() - 1));
    return true;
}

// libpq ends its messages with a line break and some drivers with a blank: neither is
// part of what was said, and both would defeat the error box's full-stop rule.
QString withoutTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace

Diagnostics readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, TextPath path)
{
    Diagnostics diagnostics;
    Record record;
    QString previous;
    for (SQLSMALLINT number = 1; readRecord(handleType, handle, number, path == TextPath::Wide, &record); ++number) {
        if (number == 1)
            diagnostics.sqlState = record.state;
        const QString text = withoutTrailingSpace(record.text);
        if (text.isEmpty() || text == previous)
            continue;
        if (!diagnostics.message.isEmpty())
            diagnostics.message += QLatin1Char(' ');
        diagnostics.message += text;
        previous = text;
    }
    return diagnostics;
}

bool isConnectionLost(const QString &sqlState)
{
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01")
        || sqlState == QLatin1String("57P02");
}

} // namespace odbc
