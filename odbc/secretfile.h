#pragma once

#include <QString>

namespace odbc {

// Why a settings file whose connection string holds a password must not be used: it can
// be read by others than its owner. Empty when the file may be used.
QString secretFileRefusal(const QString &path, const QString &connectionString);

} // namespace odbc
