#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace odbc {

class Connection;
struct SessionRules;

// How the wait for a lost session ended.
struct SessionWait
{
    // The database no longer lists the session: its statement is over, stored or undone.
    bool ended = false;
    std::chrono::milliseconds waited{0};
};

// How long a lost session is waited for where the login timeout sets no bound.
constexpr std::chrono::seconds unboundedLoginWait{30};

// Asks on fresh, a tenth of a second apart, whether the session with the id session still
// runs, until it has ended or bound has passed. Once stopRequested() is true, its statement
// is stopped through stop (once), and the wait goes on for what that made of it. Throws
// odbc::Error where fresh cannot be asked.
SessionWait awaitSessionEnd(Connection &fresh, const SessionRules &rules, qint64 session,
                            std::chrono::milliseconds bound, const std::function<bool()> &stopRequested,
                            const std::function<void()> &stop);

} // namespace odbc
