#pragma once

#include <QString>

// Runs tests/support/pg-cluster with command ("stop", "start", "restart") on the test
// suite's PostgreSQL cluster; false with a message when that fails.
bool controlPostgres(const QString &command, QString *error);
