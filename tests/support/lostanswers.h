#pragma once

#include "holdingproxy.h"

#include <QMetaType>
#include <QString>

#include <memory>

class TestDatabase;

Q_DECLARE_METATYPE(HoldingProxy::Cut)

// The cases of a connection cut while a statement is on its way, one table for both channels:
// columns "kind" (a server database), "cut", "composed" (the TEST_P insert the window
// composes, or a free statement storing the same row), "slow" (TEST_P's inserts slowed down
// by slowInserts(db), so that the database is still at the statement when the cut comes),
// "words" (what the error must say; empty: it succeeds) and "rows" (how often part number
// P0001 is then stored).
void addLostAnswerRows();

// From now on each insert into db's TEST_P (PostgreSQL or MariaDB) takes seconds, spent by
// a trigger, slow_insert, in the database; the error's text, or empty.
QString slowInserts(const TestDatabase &db, double seconds = 1.5);

// A free statement that stores part number P0001, written other than the window writes it.
QString freeInsertOfP0001(const TestDatabase &db);

// A relay in front of db's server and db's connection string pointed at it; an empty
// string with a failed check's message where either cannot be made.
struct RelayedDatabase
{
    std::unique_ptr<HoldingProxy> relay;
    QString connectionString;
    QString error;
};
RelayedDatabase relayTo(const TestDatabase &db);
