#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

// A memo's whole text: its lines joined by CR LF, whatever Qt keeps inside.
QString memoText(const QPlainTextEdit *memo);

// The memo's lines as a list of lines counts them: a trailing line break adds none.
QStringList memoLines(const QPlainTextEdit *memo);

// Adds text and a line break at the end, as a log box does.
void appendToMemo(QPlainTextEdit *memo, const QString &text);

// Leaves the memo as clear() and appendToMemo for each entry would (text, caret, view at
// its top, nothing before it to undo), in one edit of the document, which keeps its formats
// and is laid out once; the entries are one undo step instead of one each.
void setMemoEntries(QPlainTextEdit *memo, const QStringList &entries);
