#pragma once

#include <QString>

// What the deployment configured for the direct channel: [direct] ConnectionString of
// testtool.conf, from the first settings file (the user's, then the system-wide ones)
// that sets it.
struct DirectSettings
{
    // The ODBC connection string; empty when none is configured or it was refused.
    QString connectionString;
    // Why it was refused: a file that cannot be read or breaks the rules, or a password
    // that others can read.
    QString error;
    // The file that set it, or that was refused.
    QString sourcePath;
};

DirectSettings loadDirectSettings();
