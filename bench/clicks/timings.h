#pragma once

#include <QString>

#include <functional>
#include <vector>

// The nanoseconds one step took; a failed step ends the benchmark, since its time means nothing.
qint64 timedStep(const std::function<bool()> &step, const char *what);

// The value below which the given fraction of the samples lie (0.5: the median).
double percentileMicroseconds(std::vector<qint64> nanoseconds, double fraction);

// One row of bench/run's table: figure, measured, ratio, goal ("<= 1.10", "< 2.00", "-").
void printResult(const QString &figure, const QString &measured, double ratio, const QString &goal);
