#pragma once

#include "testprocess.h"

#include <QString>

// A real X server of the test's own, started as tests/support/with-xvfb starts every one of
// the tree's: no TCP, a display number of its own, never reset. Ended with the object.
class XvfbDisplay
{
public:
    // serverOptions: Xvfb's, such as "-screen 0 1024x768x24 -dpi 96"; empty for the default screen.
    explicit XvfbDisplay(const QString &serverOptions = {});
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // Starts the server and waits until it takes clients; false with the reason in *error.
    bool start(QString *error);
    // The value of DISPLAY for its clients, ":N".
    const QString &display() const { return m_display; }

private:
    QString m_serverOptions;
    TestProcess m_server;
    QString m_display;
};
