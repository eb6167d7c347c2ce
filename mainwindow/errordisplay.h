#pragma once

#include "fullstop.h"

#include <QString>

#include <exception>

// The modal error box: message with its full stop in a read-only view, the application
// title as caption, the critical icon, one OK button that Enter presses. Its object name
// is "errorBox". An explanation, where there is one, follows the message after a blank line.
// Returns when the user has closed it.
void showErrorBox(const QString &message, const QString &explanation = {});

// Runs a click handler; an error escaping it ends in the error box, here, so that
// no exception unwinds through Qt's frames. What the handler wrote stays.
template <typename Handler>
void runGuarded(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &error) {
        showErrorBox(QString::fromUtf8(error.what()));
    }
}
