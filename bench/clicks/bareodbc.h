#pragma once

#include <QString>

#include <sql.h>

// One ODBC connection with nothing around it, text handed over as the ODBC layer hands it
// (UTF-16 or UTF-8 bytes, by the driver's library). With commitEach, autocommit is off and
// each statement is committed on its own, a transaction per statement, against which the
// layer's autocommit is priced; with askWarnings the server's warnings are fetched with each
// insert, in the block the layer sends on MariaDB (odbc::withItsWarnings).
class BareOdbc
{
public:
    BareOdbc(const QString &connectionString, bool commitEach, bool askWarnings = false);
    ~BareOdbc();
    BareOdbc(const BareOdbc &) = delete;
    BareOdbc &operator=(const BareOdbc &) = delete;

    // Runs statement; false when it (or its commit) failed or affected no row.
    bool execute(const QString &statement);

private:
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_wide = true;
    bool m_commitEach;
    bool m_askWarnings;
};
