#pragma once

#include "thresholds.h"

#include <QString>

#include <chrono>
#include <optional>

// What one run of testtool-check tries, from its command line.
struct CheckOptions
{
    bool direct = true;
    bool appServer = true;
    bool keep = false;
    // The part number; empty: a new one for this run.
    QString number;
    QString name;
    // A free statement sent instead of the TEST_P insert.
    std::optional<QString> statement;
    bool json = false;
    // 1 with -v: what the path is; 2 with -vv: each channel's settings and where they came from.
    int verbosity = 0;
    // The whole run, both channels at once, cancelling and removing its row included.
    std::chrono::seconds timeout{20};
    Thresholds warning;
    Thresholds critical;
    // A testtool.conf of this run's own instead of the user's and the system's.
    QString settingsFile;
    // Where node_exporter's textfile collector reads this run's metrics.
    QString openMetricsFile;
};

// Reads the command line (the first argument is the program's path). Answers --help and
// --version and ends the process; refuses a wrong one on standard output, in the form of the
// answer (one line, or one JSON document under --json), with status 3, the check not run.
CheckOptions readCheckOptions(const QStringList &arguments);
