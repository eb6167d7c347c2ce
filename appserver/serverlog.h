#pragma once

#include <QString>
#include <QStringList>

namespace odbc {
class Error;
}
struct ServerSettings;

// The server's own log: one line to standard error for each start, failed call, caller that
// left with calls unfinished, idle exit and lost bus. The bus passes it on: to the journal on a
// systemd session (journalctl --user -u testtool-appserver), to the bus's own standard
// error elsewhere.
// Safe to call from any thread; no password reaches it.
namespace serverlog {

// The database of settings, its passwords masked, or the reason the settings were refused.
void started(const QStringList &busNames, const ServerSettings &settings, const QString &settingsRefusal);
// caller is the unique bus name of the client; error's message is already free of passwords.
void callFailed(const QString &caller, const odbc::Error &error);
// A caller left the bus with calls queued (dropped unrun) or one running (cancelled).
void callerLeft(const QString &caller, int dropped, bool cancelled);
void idleExit(int idleSeconds);
// The bus connection was lost: calls still queued were dropped and the running ones cancelled.
void busLost(int dropped, int cancelled);

} // namespace serverlog
