#pragma once

#include <QString>

#include <optional>

// What the server's own settings file says: which database to use, how many statements
// to run at once and how long to stay without calls before leaving.
struct ServerSettings
{
    // The ODBC connection string; empty means the embedded default database.
    QString connectionString;
    int idleSeconds = 60;
    // Statements of different clients run at once on up to this many connections.
    int workers = 8;
};

// The default place of the settings file: $XDG_CONFIG_HOME/testtool/appserver.conf
QString defaultSettingsPath();

// Reads the settings file at path (absent means all defaults). The reason when the file
// cannot be used: unreadable, against the settings rules, or a password others can read.
std::optional<QString> loadSettings(const QString &path, ServerSettings *settings);
