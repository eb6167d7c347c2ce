#pragma once

#include <QString>

class TADOQuery;

// What the deployment configured for the direct channel, in the [direct] group of
// $XDG_CONFIG_HOME/testtool/testtool.conf, or of /etc/xdg/testtool/testtool.conf
// where the user's file does not set it.
struct DirectSettings
{
    // The ODBC connection string or "DSN=…"; empty when none is configured.
    QString connectionString;
    // Why the file that sets it was refused (its password is readable by others);
    // the connection string is then empty.
    QString error;
};

DirectSettings loadDirectSettings();

// Gives query the deployment's connection string, or the reason it was refused, which
// then reaches the user on the query's first execution.
void applyDirectSettings(TADOQuery &query);
