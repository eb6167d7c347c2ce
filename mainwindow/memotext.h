#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

// A memo's whole text: its lines joined by CR LF, whatever Qt keeps inside.
QString memoText(const QPlainTextEdit *memo);

// The memo's lines as a list of lines counts them: a trailing line break adds none.
QStringList memoLines(const QPlainTextEdit *memo);

// Replaces the memo's text with the entries, each followed by a line break (CR LF and lone
// CRs become line breaks too), as clearing it and appending each would (text, caret, view
// at its top, nothing before it to undo), in one edit of the document, which keeps its
// formats and is laid out once; the entries are one undo step.
void setMemoEntries(QPlainTextEdit *memo, const QStringList &entries);
