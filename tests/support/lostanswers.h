#pragma once

#include "holdingproxy.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TestDatabase;

Q_DECLARE_METATYPE(HoldingProxy::Cut)

// The server databases whose sessions the layer looks for after a lost answer.
QStringList lostSessionKinds();
// A data table's column "kind", one row for each of lostSessionKinds().
void addLostSessionKindRows();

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

// The cases of a reset while another session holds the row's lock, one table for both
// channels: columns "kind" (a server database) and "lockerCommits" (whether the other
// session commits its row or rolls it back).
void addLockedResetRows();

// What a click said whose connection was reset while another session of db held part
// number P0001 of TEST_P uncommitted; that session commits or rolls back a second into the
// click. Either way TEST_P then holds P0001 once.
struct LockedReset
{
    // The click's message; empty where it succeeded.
    QString message;
    // A step of the fixture's own that failed; empty where all went as planned.
    QString error;
};
// click runs on a thread of its own, on a connection that goes through relay, whose next
// request it cuts while the database runs it.
LockedReset resetUnderALock(const TestDatabase &db, HoldingProxy &relay, bool lockerCommits,
                            const std::function<QString()> &click);
