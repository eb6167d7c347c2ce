/*
 * Asks the driver manager which configuration files, data sources and drivers it knows, and reads
 * single entries of those files. The three ini lookups share visitSection, which scans the file
 * anew at each call and keeps nothing between calls. closestName picks a likely intended name from
 * a list by counting edits. A file that cannot be opened looks the same to callers as one without
 * the section.
 */
#include "odbcfiles.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

// unixODBC's own answers to "which files?", as odbcinst -j prints them; odbcinst.h does not
// declare them.
extern "C" {
char *odbcinst_system_file_path(char *buffer);
char *odbcinst_system_file_name(char *buffer);
// The data source files that the driver manager itself reads: $ODBCINI, else .odbc.ini in the
// home directory of the user's password entry (not $HOME); odbc.ini in $ODBCSYSINI, else the
// system directory.
int _odbcinst_UserINI(char *buffer, int verify);
int _odbcinst_SystemINI(char *buffer, int verify);
}

namespace explain {

namespace {

// The pointer that ask returns may lead into buffer, so it is copied into a QString before the
// buffer goes out of scope.
QString fromBuffer(char *(*ask)(char *))
{
    char buffer[4096] = {};
    return QFile::decodeName(ask(buffer));
}

// What one listing function of the driver manager names, each once, in its order.
template <typename List>
QStringList listed(List list)
{
    QStringList names;
    SQLHENV env = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    // The ODBC version must be set before the listing functions are called; without it the driver
    // manager refuses them with a sequence error.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[512];
    SQLCHAR other[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT otherLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(list(env, direction, name, SQLSMALLINT(sizeof name), &nameLength, other,
                            SQLSMALLINT(sizeof other), &otherLength));
         direction = SQL_FETCH_NEXT) {
        const QString found = QString::fromUtf8(reinterpret_cast<const char *>(name));
        // A data source defined for both the user and the system can be listed twice; the first
        // mention keeps its place.
        if (!names.contains(found))
            names << found;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

// Levenshtein distance with case ignored, kept in a single row. After round i, row[j] is the
// number of edits from the first i letters of a to the first j of b. "Tset" against "test" gives
// 2, as a swap counts as two changes.
int editDistance(const QString &a, const QString &b)
{
    QList<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Holds the previous round's value at j - 1, which row[j - 1] no longer has once it is
        // overwritten.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            const bool same = a.at(i - 1).toCaseFolded() == b.at(j - 1).toCaseFolded();
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Calls each line of file's section with its key, its value and its line number.
template <typename Visit>
bool visitSection(const QString &file, const QString &section, Visit visit)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inside = false;
    bool seen = false;
    QTextStream stream(&in);
    QString line;
    int number = 0;
    while (stream.readLineInto(&line)) {
        ++number;
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Sections match aside from case and inner blanks, so "[ Main ]" is "main". A section
            // that appears twice is visited both times.
            inside = trimmed.mid(1, trimmed.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            seen = seen || inside;
            continue;
        }
        // Only the first equals sign divides, so "Option = a=b" has the value "a=b". A line that
        // starts with the sign has no key and is skipped.
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (inside && eq > 0 && !trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#')))
            visit(trimmed.left(eq).trimmed(), trimmed.mid(eq + 1).trimmed(), number);
    }
    return seen;
}

} // namespace

OdbcFiles odbcFiles()
{
    OdbcFiles files;
    char buffer[4096] = {};
    if (_odbcinst_UserINI(buffer, 0))
        files.userDataSources = QFile::decodeName(buffer);
    buffer[0] = '\0';
    if (_odbcinst_SystemINI(buffer, 0))
        files.systemDataSources = QFile::decodeName(buffer);
    const QDir system(fromBuffer(odbcinst_system_file_path));
    files.drivers = system.filePath(fromBuffer(odbcinst_system_file_name));
    const QByteArray odbcInstIni = qgetenv("ODBCINSTINI");
    // A value with a slash is taken as a path as it stands; a bare name such as "my.ini" is looked
    // for in the system directory.
    if (!odbcInstIni.isEmpty())
        files.drivers = QFile::decodeName(odbcInstIni).contains(QLatin1Char('/'))
            ? QFile::decodeName(odbcInstIni)
            : system.filePath(QFile::decodeName(odbcInstIni));
    return files;
}

QStringList dataSourceNames()
{
    return listed(SQLDataSources);
}

QStringList driverNames()
{
    return listed(SQLDrivers);
}

QString iniValue(const QString &file, const QString &section, const QString &key)
{
    QString value;
    visitSection(file, section, [&](const QString &k, const QString &v, int) {
        if (value.isNull() && k.compare(key, Qt::CaseInsensitive) == 0)
            value = v;
    });
    return value;
}

int iniLine(const QString &file, const QString &section, const QString &key)
{
    int line = 0;
    visitSection(file, section, [&](const QString &k, const QString &, int number) {
        // Lines count from 1, so 0 can mean "not found yet", and the first of repeated keys is
        // kept.
        if (line == 0 && k.compare(key, Qt::CaseInsensitive) == 0)
            line = number;
    });
    return line;
}

bool iniHasSection(const QString &file, const QString &section)
{
    return visitSection(file, section, [](const QString &, const QString &, int) {});
}

QString closestName(const QString &name, const QStringList &candidates)
{
    QString best;
    // The limit is exclusive: a name of 9 letters starts at 4, so 3 edits pass and 4 do not. A
    // name of 2 letters starts at 1 and matches only itself, aside from case. On a tie the earlier
    // candidate stays.
    int bestDistance = int(name.size() / 3) + 1;
    for (const QString &candidate : candidates) {
        const int distance = editDistance(name, candidate);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace explain
