#pragma once

#include "isqlbatch.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

// One channel's clicks against its bare baseline and against isql, on one database.
struct ClickBench
{
    QString channel;  // "direct" or "appserver", as the figures name it
    QString kind;     // the database kind
    QString baseline; // what the baseline is, for the table
    QString goal;     // the goal of click against baseline, e.g. "<= 1.10"
    // Each takes a fresh part number and returns false when its insert failed.
    std::function<bool(const QString &part)> click, bare;
    // The statement the click sends for a part number, which isql runs as well.
    std::function<QString(const QString &part)> statement;
};

// Runs rounds of click and baseline in turn, and after every block of them the block's
// statements through isql, so that all three see the same machine; prints the median and
// 95th-percentile rows and the one against isql. Returns the number of rows inserted.
int compareClicks(const ClickBench &bench, const IsqlBatch &isql, int rounds);

// What the event loop does once a click handler has returned, before the next click: paint,
// and delete what was handed to it for deletion. Without it those would pile up.
void finishClick();

// Resident memory after 100 clicks against after 10,000 (or total), printed as one row.
void checkLeak(const QString &figure, int total, const std::function<bool(int)> &click,
               const std::function<QString()> &otherProcesses);

// The rows TEST_P holds, through the given connection; -1 when the query failed.
int testPRowCount(QSqlDatabase connection);

// The resident memory of a process (by default this one) in MB, from /proc.
double residentMegabytes(const QString &pid = QStringLiteral("self"));
