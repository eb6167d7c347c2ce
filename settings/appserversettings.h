#pragma once

#include <QString>

// Where the application server's bus is: [appserver] BusAddress of testtool.conf, from
// the first settings file (the user's, then the system-wide ones) that sets it, with
// AllowUnencryptedTcp of that same file.
struct AppServerSettings
{
    // The D-Bus address; empty for the session bus, or when it was refused.
    QString busAddress;
    // Why it was refused: a file that cannot be read or breaks the rules, or a TCP
    // address that the file does not allow.
    QString error;
    // The file that set it, or that was refused.
    QString sourcePath;
};

AppServerSettings loadAppServerSettings();
