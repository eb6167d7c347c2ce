#pragma once

#include <QString>

#include <optional>

namespace odbc {

// Whether the driver that a connection string names exports the wide-character
// functions. Where it does not, the driver manager turns wide text into the process's
// narrow character set, keeping one byte of each character it cannot convert; text for
// such a driver must be handed over as narrow bytes of our own choosing instead.
// Empty when the driver's library cannot be found: the driver manager will say why.
std::optional<bool> driverTakesWideText(const QString &connectionString);

} // namespace odbc
