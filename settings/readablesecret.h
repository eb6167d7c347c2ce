#pragma once

#include <QString>

// Throws odbc::Error where the settings file at path holds a password in connectionString
// and can be read by others than its owner, saying how to restrict it.
void refuseReadableSecret(const QString &path, const QString &connectionString);

// The same for the testtool.conf whose [direct] ConnectionString is used, for every channel
// that reads testtool.conf: a file so refused is refused by all of them alike.
void refuseReadableToolSecret();
