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

QString decoded(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

QString decoded(const SQLCHAR *text, qsizetype length)
{
    return fromNarrowText(reinterpret_cast<const char *>(text), length);
}

// One record through SQLGetDiagRec or SQLGetDiagRecW, asked again with room enough where
// its text is longer than the first buffer; false once the records are exhausted.
template <typename Char, typename GetDiagRec>
bool readRecord(GetDiagRec getDiagRec, SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number, Record *record)
{
    Char state[SQL_SQLSTATE_SIZE + 1] = {};
    QVarLengthArray<Char, 512> text(512);
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN r = getDiagRec(handleType, handle, number, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
    if (SQL_SUCCEEDED(r) && length >= text.size()) {
        text.resize(length + 1);
        r = getDiagRec(handleType, handle, number, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(r))
        return false;
    qsizetype stateLength = 0;
    while (stateLength < SQL_SQLSTATE_SIZE && state[stateLength])
        ++stateLength;
    record->state = decoded(state, stateLength);
    record->text = decoded(text.data(), qMin<qsizetype>(length, text.size() - 1));
    return true;
}

bool readRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number, bool wide, Record *record)
{
    return wide ? readRecord<SQLWCHAR>(SQLGetDiagRecW, handleType, handle, number, record)
                : readRecord<SQLCHAR>(SQLGetDiagRec, handleType, handle, number, record);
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
