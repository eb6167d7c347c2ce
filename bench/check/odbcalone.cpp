// The driver's path alone, the least any ODBC client pays: the driver manager loads the
// driver, which connects and disconnects, as check_pgsql does with libpq. No Qt, nothing of
// the tree. The connection string comes from BENCH_CONNECTION_STRING, never the command line.
#include <cstdio>
#include <cstdlib>

#include <sql.h>
#include <sqlext.h>

namespace {

int refused(SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6] = {};
    SQLCHAR text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length)))
        std::fprintf(stderr, "bench_odbcalone: %s %s\n", reinterpret_cast<const char *>(state),
                     reinterpret_cast<const char *>(text));
    else
        std::fprintf(stderr, "bench_odbcalone: the connection failed, with no diagnostic\n");
    return 1;
}

} // namespace

int main()
{
    const char *connectionString = std::getenv("BENCH_CONNECTION_STRING");
    if (!connectionString) {
        std::fprintf(stderr, "bench_odbcalone: BENCH_CONNECTION_STRING is not set\n");
        return 2;
    }
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))
        || !SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))
        || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
        return refused(SQL_HANDLE_ENV, env);
    SQLCHAR *text = reinterpret_cast<SQLCHAR *>(const_cast<char *>(connectionString));
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, text, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        return refused(SQL_HANDLE_DBC, dbc);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    std::puts("connected");
    return 0;
}
