#include "serverchannelloader.h"

#include "odbcerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

std::shared_ptr<ServerChannel> loadServerChannel(const QString &settingsFile)
{
    // Where the build puts it, relative to the program, in the build tree as installed. Kept
    // loaded to the end: the bus's threads run its code.
    static QLibrary module(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(TESTTOOL_SERVER_CHANNEL_MODULE)));
    using Entry = ServerChannel *(*)(const QString &);
    const auto entry = reinterpret_cast<Entry>(module.resolve("testtool_check_server_channel"));
    if (!entry)
        throw odbc::Error(QStringLiteral("the server channel cannot be loaded: %1; reinstall testtool, or check the "
                                         "direct channel alone with --direct")
                              .arg(module.errorString()));
    return std::shared_ptr<ServerChannel>(entry(settingsFile));
}
