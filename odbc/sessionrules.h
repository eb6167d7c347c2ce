#pragma once

#include "statementtext.h"

#include <QStringList>

namespace odbc {

// What a connection needs of its database's session so that the window's statements mean
// there what the window shows, and where the database keeps a statement's warnings.
struct SessionRules
{
    // Run right after connecting, before any statement.
    QStringList setUp;
    // The database keeps its warnings to itself (its driver returns plain SQL_SUCCESS):
    // they are asked for after each statement.
    bool askForWarnings = false;
    // They can be asked for within the statement's own exchange, where its text allows (see
    // withItsWarnings), rather than in one more.
    bool askWithinStatement = false;

    // Gives, in one row, the id the database knows the session by; run last in the set-up,
    // once for each connection opened. Empty where the database cannot be asked.
    QString sessionId;
    // Counts the sessions that have the id %1 and run a statement: whether the statement of
    // a session the layer lost is still under way. A session left idle is over with it (each
    // statement commits itself), though the database may list it until it sees the loss.
    QString sessionRunning;
    // Stops the statement that the session with the id %1 runs, sent on another connection.
    QString stopSession;
    // The driver's SQLCancel interrupts a running statement; where it does not, stopSession
    // is the only way.
    bool driverCancels = true;
};

// The rules for the database that ODBC's SQL_DBMS_NAME names, reached on path.
SessionRules sessionRules(const QString &dbmsName, TextPath path);

} // namespace odbc
