#include "driverlibrary.h"

#include "connectionstring.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>
#include <odbcinst.h>
#include <sql.h>

namespace odbc {

namespace {

QString profileString(const QString &section, const char *key, const char *file);
QString fileDsnDriver(const QString &path);

} // namespace

QString driverName(const QString &connectionString)
{
    // Of DSN= and Driver=, the driver manager follows the first and ignores the other.
    const QString followed = followedKey(connectionString);
    const QString dsn = attributeValue(connectionString, QStringLiteral("DSN"));
    if (followed == QLatin1String("DSN") && !dsn.isEmpty())
        return profileString(dsn, "Driver", "ODBC.INI");
    if (const QString driver = attributeValue(connectionString, QStringLiteral("DRIVER"));
        followed == QLatin1String("DRIVER") && !driver.isEmpty())
        return driver;
    if (const QString fileDsn = attributeValue(connectionString, QStringLiteral("FILEDSN")); !fileDsn.isEmpty())
        return fileDsnDriver(fileDsn);
    return profileString(dsn.isEmpty() ? QStringLiteral("DEFAULT") : dsn, "Driver", "ODBC.INI");
}

namespace {

QString profileString(const QString &section, const char *key, const char *file)
{
    char value[1024] = {};
    const QByteArray sectionName = section.toUtf8();
    const int length = SQLGetPrivateProfileString(sectionName.constData(), key, "", value, sizeof value, file);
    return length > 0 ? QString::fromUtf8(value, length) : QString();
}

// The DRIVER of a file data source's [ODBC] section, from the file the driver manager reads
// (a relative name is in its file-DSN directory, ".dsn" may be left out).
QString fileDsnDriver(const QString &path)
{
    char value[1024] = {};
    WORD length = 0;
    const QByteArray file = QFile::encodeName(path);
    if (!SQLReadFileDSN(file.constData(), "ODBC", "DRIVER", value, sizeof value, &length))
        return {};
    return QString::fromUtf8(value);
}

// A driver is named by its odbcinst.ini section or by the path of its library.
QString libraryOfDriver(const QString &driver)
{
    if (driver.contains(QLatin1Char('/')) || driver.isEmpty())
        return driver;
    return profileString(driver, "Driver", "ODBCINST.INI");
}

} // namespace

QString driverLibrary(const QString &connectionString)
{
    return libraryOfDriver(driverName(connectionString));
}

namespace {

struct LoadedSearch
{
    QByteArray fileName;
    QByteArray found;
};

int matchLoaded(dl_phdr_info *info, size_t, void *data)
{
    auto *search = static_cast<LoadedSearch *>(data);
    const QByteArray name(info->dlpi_name);
    if (name.endsWith('/' + search->fileName) || name == search->fileName) {
        search->found = name;
        return 1;
    }
    return 0;
}

// Opens the library without running anything of it: a copy the driver manager already
// loaded, else the file itself, else the file in the driver manager's own directory.
void *openLibrary(const QString &library)
{
    const QByteArray path = QFile::encodeName(library);
    if (const QByteArray loaded = QFile::encodeName(loadedLibrary(library)); !loaded.isEmpty()) {
        if (void *handle = dlopen(loaded.constData(), RTLD_LAZY | RTLD_NOLOAD))
            return handle;
    }
    if (void *handle = dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL))
        return handle;
    Dl_info manager{};
    if (library.contains(QLatin1Char('/')) || !dladdr(reinterpret_cast<void *>(&SQLAllocHandle), &manager))
        return nullptr;
    const QByteArray managerDirectory = QFile::encodeName(QFileInfo(QFile::decodeName(manager.dli_fname)).path());
    return dlopen((managerDirectory + "/odbc/" + path).constData(), RTLD_LAZY | RTLD_LOCAL);
}

} // namespace

QString loadedLibrary(const QString &fileName)
{
    LoadedSearch search{QFile::encodeName(QFileInfo(fileName).fileName()), {}};
    dl_iterate_phdr(matchLoaded, &search);
    return QFile::decodeName(search.found);
}

std::optional<bool> driverTakesWideText(const QString &connectionString)
{
    const QString library = driverLibrary(connectionString);
    if (library.isEmpty())
        return std::nullopt;
    void *handle = openLibrary(library);
    if (!handle)
        return std::nullopt;
    // dlsym also searches the library's dependencies: the symbol counts only where it is
    // the driver's own, not one of a driver manager that the driver links.
    link_map *map = nullptr;
    void *wide = dlsym(handle, "SQLExecDirectW");
    Dl_info owner{};
    const bool inDriver = wide && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && dladdr(wide, &owner)
        && qstrcmp(owner.dli_fname, map->l_name) == 0;
    // Left loaded: the driver manager loads the same driver for the connection right after,
    // which then finds it in place instead of mapping and relocating it and its libraries again.
    return inDriver;
}

} // namespace odbc
