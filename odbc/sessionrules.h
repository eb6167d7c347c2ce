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
};

// The rules for the database that ODBC's SQL_DBMS_NAME names, reached on path.
SessionRules sessionRules(const QString &dbmsName, TextPath path);

} // namespace odbc
