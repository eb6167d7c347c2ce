#pragma once

#include <QString>

class QCoreApplication;

// What the command line of the server (the Exec= line of its .service file) says.
struct ServerOptions
{
    QString settingsPath;
    QString classId;
    QString progId;
};

// --config FILE, --class-id ID, --prog-id ID; each defaults to the reference server's.
ServerOptions parseOptions(const QCoreApplication &app);
