#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QAbstractButton;

// What the error box (or the warnings box beside a success) showed, read from its widgets
// before it was closed: the icon as the message box icon it matches, the buttons as the
// message box's standard buttons.
struct ErrorBox
{
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    QMessageBox::StandardButtons buttons;
    // What keeps part of the text from being seen or scrolled to; empty when all of it can be.
    QString unreadable;
    // The caption of its OK button, as the user reads it.
    QString okText;
};

// Runs the event loop until no window waits for a call (a click's call runs off the
// window's thread and ends later).
void awaitCalls();

// Clicks the button with the mouse; if a modal error box opens, reads it and
// presses its OK button. Returns when the click has been handled and its call has ended.
ErrorBox clickAndReadErrorBox(QAbstractButton *button);

// Runs run() and waits for the calls it started; if a modal error box opens meanwhile,
// reads it and presses its OK button.
ErrorBox runAndReadErrorBox(const std::function<void()> &run);

// Runs the event loop until an error box opens (a queued click's, say), reads it and
// presses OK; shown stays false when none opened within timeoutMs.
ErrorBox waitAndReadErrorBox(int timeoutMs);
