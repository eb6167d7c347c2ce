#pragma once

#include <QMessageBox>
#include <QString>

class QAbstractButton;

// What the error box showed, read from the real QMessageBox before it was closed.
struct ErrorBox
{
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    QMessageBox::StandardButtons buttons;
};

// Clicks the button with the mouse; if a modal error box opens, reads it and
// presses its OK button. Returns when the click has been handled.
ErrorBox clickAndReadErrorBox(QAbstractButton *button);
