#include "baredisplay.h"

#include "memotext.h"

#include <QTextCursor>

BareDisplay::BareDisplay(const QPlainTextEdit *like)
{
    m_box.setFont(like->font());
    m_box.setFrameShape(like->frameShape());
    m_box.setLineWrapMode(like->lineWrapMode());
    m_box.setWordWrapMode(like->wordWrapMode());
    m_box.setTabStopDistance(like->tabStopDistance());
    m_box.setVerticalScrollBarPolicy(like->verticalScrollBarPolicy());
    m_box.setHorizontalScrollBarPolicy(like->horizontalScrollBarPolicy());
    m_box.resize(like->size());
    m_box.move(like->window()->geometry().topRight());
    m_box.show();
}

void BareDisplay::show(const QStringList &entries)
{
    // The entries as the log box holds them (appendToMemo's line breaks), in one edit.
    QTextCursor all(m_box.document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    for (const QString &entry : entries)
        appendToMemo(&m_box, entry);
    all.endEditBlock();
    m_box.repaint();
}
