#pragma once

#include "xvfbdisplay.h"

#include <QPoint>
#include <QString>
#include <QStringList>

// An X display of the test's own (XvfbDisplay), and what a user does on it: find a
// program's windows, click, type, read the selection.
class VirtualDisplay
{
public:
    VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // ":N"; empty when the server did not start.
    const QString &name() const { return m_name; }
    // The top-level windows of the X class resClass that are viewable, and so take input,
    // oldest first.
    QStringList windows(const QString &resClass) const;
    // Waits for a viewable window of resClass that is not one of known; empty after timeoutMs.
    QString waitForNewWindow(const QString &resClass, const QStringList &known, int timeoutMs) const;
    // Waits until window of resClass is no longer viewable; false after timeoutMs.
    bool waitUntilGone(const QString &resClass, const QString &window, int timeoutMs) const;
    // Clicks the left button clicks times at point, in window's coordinates.
    void click(const QString &window, QPoint point, int clicks = 1) const;
    // Types keys ("Return") into window.
    void key(const QString &window, const QString &keys) const;
    // Every window of the display, for a failure's message.
    QString windowTree() const;
    // Triple-clicks point in window, selecting its paragraph, and returns what the program
    // put in the primary selection; empty when it took none within timeoutMs.
    QString selectParagraph(const QString &window, QPoint point, int timeoutMs = 10000) const;

private:
    QString run(const QString &program, const QStringList &arguments, const QByteArray &input = {}) const;

    XvfbDisplay m_server;
    QString m_name;
};
