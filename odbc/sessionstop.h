#pragma once

#include <QString>

#include <chrono>

namespace odbc {

// Stops the statement that the session with the id session runs, as the database's own
// client does where the driver cannot: stopSession (see SessionRules) sent on a connection
// of its own, opened for it with connectionString. Returns the database's refusal, or
// empty when sent.
QString stopFromAnotherSession(const QString &connectionString, std::chrono::seconds loginTimeout,
                               const QString &stopSession, qint64 session);

} // namespace odbc
