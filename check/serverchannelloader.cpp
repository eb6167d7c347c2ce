#include "serverchannelloader.h"

#include "odbcerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

std::shared_ptr<ServerChannel> loadServerChannel(const QString &settingsFile)
{
    // Where the build puts it, relative to the program, in the build tree as installed. Never
    // closed: the bus's threads run its code to the end.
    const QString path = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                         + QLatin1String(TESTTOOL_SERVER_CHANNEL_MODULE));
    const QByteArray file = QFile::encodeName(path);
    // A program the user may run, whose module the user may not read: a build tree in
    // another user's home, say. Reinstalling would not mend that.
    if (::access(file.constData(), R_OK) != 0 && errno == EACCES)
        throw odbc::Error(QStringLiteral("the server channel's module %1 may not be read by this user (%2): let the "
                                         "user read it and search the directories above it, or check the direct "
                                         "channel alone with --direct")
                              .arg(path, QString::fromLocal8Bit(std::strerror(EACCES))));
    using Entry = decltype(&testtool_check_server_channel);
    void *module = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    const auto entry = module ? reinterpret_cast<Entry>(::dlsym(module, "testtool_check_server_channel")) : nullptr;
    if (!entry)
        throw odbc::Error(QStringLiteral("the server channel's module cannot be loaded: %1; reinstall testtool, or "
                                         "check the direct channel alone with --direct")
                              .arg(QString::fromLocal8Bit(::dlerror())));
    return std::shared_ptr<ServerChannel>(entry(settingsFile));
}
