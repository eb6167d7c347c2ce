#pragma once

#include <QString>

// Run the control script of one of the test suite's database servers (tests/support/
// pg-cluster, tests/support/mariadb-server) with command ("stop", "start", "restart", and
// for MariaDB "kill"); false with a message when that fails.
bool controlPostgres(const QString &command, QString *error);
bool controlMariaDb(const QString &command, QString *error);
// Runs statements as the administrator of the suite's MariaDB server (through its socket).
bool runAsMariaDbAdministrator(const QString &statements, QString *error);
