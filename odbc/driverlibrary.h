#pragma once

#include <QString>

#include <optional>

namespace odbc {

// Whether the driver that a connection string names exports the wide-character
// functions. Where it does not, the driver manager turns wide text into the process's
// narrow character set, keeping one byte of each character it cannot convert; text for
// such a driver must be handed over as narrow bytes of our own choosing instead.
// Empty when the driver's library cannot be found: the driver manager will say why.
// The library the driver manager loads for the connection string, as odbcinst.ini or the
// string names it (a path, or a file name in the driver manager's directory); empty when
// nothing names one.
QString driverLibrary(const QString &connectionString);

std::optional<bool> driverTakesWideText(const QString &connectionString);

// The driver that a connection string names: its Driver= attribute or the Driver= of its
// data source, whichever of Driver= and DSN= comes first, else that of its file data source,
// as the driver manager reads them (a name of odbcinst.ini's, or a library's path); empty
// when none is named.
QString driverName(const QString &connectionString);

// The path of the library of that file name that the process has loaded; empty when none.
QString loadedLibrary(const QString &fileName);

} // namespace odbc
