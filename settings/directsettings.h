#pragma once

#include <QString>

// What the deployment configured for the direct channel: [direct] ConnectionString of
// testtool.conf, from the first settings file (the user's, then the system-wide ones)
// that sets it.
struct DirectSettings
{
    // The ODBC connection string; empty when none is configured.
    QString connectionString;
    // The file that set it; empty when none did.
    QString sourcePath;
    // [direct] LoginTimeout: how long opening the connection may take, in seconds.
    int loginTimeoutSeconds = 15;
    // When none is configured: why testtool-start could not set up the embedded default, in
    // its own words, as it handed them on in setupRefusalVariable; empty when it did not say.
    QString setupRefusal;
};

// The environment variable in which testtool-start hands the window the set-up's refusal.
inline constexpr char setupRefusalVariable[] = "TESTTOOL_SETUP_REFUSAL";

// Throws odbc::Error for a settings file that cannot be read or breaks the rules, or a
// password that others can read.
DirectSettings loadDirectSettings();
