#include "logmemo.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <utility>

namespace {

// An entry as the memo keeps it: CR LF and lone CRs as line breaks.
QString memoForm(const QString &text)
{
    QString lines = text;
    return lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Where to cut an entry: at the limit, but never between the halves of a character.
qsizetype cutAt(const QString &entry)
{
    const qsizetype at = LogMemo::shownLimit;
    return entry.at(at - 1).isHighSurrogate() ? at - 1 : at;
}

} // namespace

QString LogMemo::cutNote(qsizetype length)
{
    return QCoreApplication::translate(
               "LogMemo", "[cut here: the box shows %1 of this entry's %2 characters; copying it takes them all]")
        .arg(QLocale::c().toString(shownLimit), QLocale::c().toString(length));
}

void LogMemo::setEntries(const QStringList &entries)
{
    QString text;
    QList<Cut> cuts;
    for (const QString &entry : entries) {
        const QString lines = memoForm(entry);
        if (lines.size() <= shownLimit) {
            text += lines + QLatin1Char('\n');
            continue;
        }
        const qsizetype at = cutAt(lines);
        text += lines.left(at) + QLatin1Char('\n');
        const QString note = cutNote(entry.size());
        cuts.append({int(text.size()), int(text.size() + note.size()), lines.mid(at)});
        text += note + QLatin1Char('\n');
    }
    QTextDocument *document = this->document();
    if (!m_following) {
        connect(document, &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
            if (!m_writing)
                followEdit(position, removed, added);
        });
        m_following = true;
    }
    m_writing = true;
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
    m_writing = false;
    m_cuts = cuts;
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void LogMemo::followEdit(int position, int removed, int added)
{
    // The box is editable: a note the user edits no longer stands for its rest, and one
    // after the edit moves with the text before it. Undo and redo count as edits.
    QList<Cut> kept;
    for (Cut cut : std::as_const(m_cuts)) {
        if (position >= cut.noteEnd) {
            kept.append(cut);
        } else if (position + removed <= cut.noteStart) {
            cut.noteStart += added - removed;
            cut.noteEnd += added - removed;
            kept.append(cut);
        }
    }
    m_cuts = kept;
}

QMimeData *LogMemo::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    bool reachesACut = false;
    for (const Cut &cut : m_cuts)
        reachesACut = reachesACut || (start < cut.noteEnd && end > cut.noteStart);
    if (!reachesACut)
        return QPlainTextEdit::createMimeDataFromSelection();

    // Each note the selection reaches into gives way to the whole of what it stands for,
    // joined to the shown part without the line break put before the note.
    QString text;
    const auto appendShown = [&](int from, int to) {
        QTextCursor part(document());
        part.setPosition(from);
        part.setPosition(to, QTextCursor::KeepAnchor);
        text += part.selection().toPlainText();
    };
    int from = start;
    for (const Cut &cut : m_cuts) {
        if (end <= cut.noteStart || start >= cut.noteEnd)
            continue;
        if (const int separator = cut.noteStart - 1; from < separator)
            appendShown(from, separator);
        text += cut.rest;
        from = cut.noteEnd;
    }
    if (from < end)
        appendShown(from, end);
    auto *mime = new QMimeData;
    mime->setText(text);
    return mime;
}
