#include "serverchannelloader.h"

#include "odbcerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

std::shared_ptr<ServerChannel> loadServerChannel(const QString &settingsFile)
{
    // Where the build puts it, relative to the program, in the build tree as installed. Never
    // closed: the bus's threads run its code to the end.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(TESTTOOL_SERVER_CHANNEL_MODULE)));
    using Entry = decltype(&testtool_check_server_channel);
    void *module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    const auto entry = module ? reinterpret_cast<Entry>(::dlsym(module, "testtool_check_server_channel")) : nullptr;
    if (!entry)
        throw odbc::Error(QStringLiteral("the server channel's module cannot be loaded: %1; reinstall testtool, or "
                                         "check the direct channel alone with --direct")
                              .arg(QString::fromLocal8Bit(::dlerror())));
    return std::shared_ptr<ServerChannel>(entry(settingsFile));
}
