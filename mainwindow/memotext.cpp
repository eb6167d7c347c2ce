#include "memotext.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// An entry as the memo keeps it: CR LF and lone CRs as line breaks, one more at its end.
QString memoEntry(const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines + QLatin1Char('\n');
}

} // namespace

QString memoText(const QPlainTextEdit *memo)
{
    // Block by block, so that no-break spaces and the like reach the channels as typed.
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        lines << block.text().replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return lines.join(QLatin1String("\r\n"));
}

QStringList memoLines(const QPlainTextEdit *memo)
{
    QStringList lines = memoText(memo).split(QLatin1String("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void setMemoEntries(QPlainTextEdit *memo, const QStringList &entries)
{
    QString text;
    for (const QString &entry : entries)
        text += memoEntry(entry);
    QTextDocument *document = memo->document();
    QTextCursor all(document);
    // One edit: the document is laid out once, at its end. The old entries go without an
    // undo step, as clear() drops them; the new text is one step.
    all.beginEditBlock();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    document->setUndoRedoEnabled(undo);
    all.insertText(text);
    all.endEditBlock();
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->minimum());
}
