#include "appserversettings.h"

#include "busaddress.h"
#include "settingsfile.h"

#include <algorithm>

namespace {

const QString group = QStringLiteral("appserver");

// The reason to refuse address, empty when it may be used: D-Bus over TCP is not
// encrypted, and its cookie authentication needs a home directory shared with the server.
QString tcpRefusal(const SettingsFile &file, const QString &address)
{
    const std::optional<QList<busaddress::Entry>> entries = busaddress::parse(address);
    if (!entries || std::none_of(entries->cbegin(), entries->cend(), busaddress::isTcp))
        return {};
    const QString allow = file.value(group, QStringLiteral("AllowUnencryptedTcp")).value_or(QStringLiteral("false"));
    if (allow.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return {};
    if (allow.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("%1: [appserver] AllowUnencryptedTcp is \"%2\"; set it to true or false")
            .arg(file.path(), allow);
    return QStringLiteral("%1: [appserver] BusAddress is a TCP address, which carries every statement "
                          "unencrypted; reach the server's bus over SSH (testtool-start --appserver-host HOST), "
                          "or set AllowUnencryptedTcp=true in [appserver] to use it anyway")
        .arg(file.path());
}

} // namespace

AppServerSettings loadAppServerSettings()
{
    AppServerSettings settings;
    const std::optional<SettingsFile> file =
        firstFileSetting(QStringLiteral("testtool.conf"), group, QStringLiteral("BusAddress"));
    if (!file)
        return settings;
    settings.sourcePath = file->path();
    settings.error = file->error();
    if (!settings.error.isEmpty())
        return settings;
    const QString value = *file->value(group, QStringLiteral("BusAddress"));
    settings.error = tcpRefusal(*file, value);
    if (settings.error.isEmpty())
        settings.busAddress = value;
    return settings;
}
