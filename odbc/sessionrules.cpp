#include "sessionrules.h"

namespace odbc {

namespace {

bool named(const QString &dbmsName, const char *name)
{
    return dbmsName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

SessionRules sessionRules(const QString &dbmsName, TextPath path)
{
    SessionRules rules;
    if (named(dbmsName, "MariaDB") || named(dbmsName, "MySQL")) {
        // A backslash in a literal is an escape there, unless the session's mode says not:
        // the window writes standard SQL. The rest of the server's mode, strict or not, stays.
        rules.setUp << QStringLiteral(
            "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_BACKSLASH_ESCAPES')");
        rules.askForWarnings = true;
        // Only MariaDB runs a block of statements outside a stored program.
        rules.askWithinStatement = named(dbmsName, "MariaDB");
    } else if (named(dbmsName, "PostgreSQL") && path == TextPath::Narrow) {
        // psqlODBC's narrow driver gives the connection the locale's code set (LATIN1 under
        // en_US.ISO-8859-1), while the layer hands it UTF-8.
        rules.setUp << QStringLiteral("SET client_encoding TO 'UTF8'");
    }
    return rules;
}

} // namespace odbc
