#include "appserversettings.h"

#include "busaddress.h"
#include "readablesecret.h"
#include "settingsfile.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

const QString group = QStringLiteral("appserver");

// Refuses a TCP address unless the file allows it: D-Bus over TCP is not encrypted, and its
// cookie authentication needs a home directory shared with the server.
void refuseUnallowedTcp(const SettingsFile &file, const QString &address)
{
    const std::optional<QList<busaddress::Entry>> entries = busaddress::parse(address);
    if (!entries || std::none_of(entries->cbegin(), entries->cend(), busaddress::isTcp))
        return;
    const QString allow = file.value(group, QStringLiteral("AllowUnencryptedTcp")).value_or(QStringLiteral("false"));
    if (allow.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return;
    if (allow.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        file.refuseValue(group, QStringLiteral("AllowUnencryptedTcp"),
                         QCoreApplication::translate(
                             "AppServerSettings", "[appserver] AllowUnencryptedTcp is \"%1\"; set it to true or false")
                             .arg(allow));
    file.refuseValue(
        group, QStringLiteral("BusAddress"),
        QCoreApplication::translate("AppServerSettings",
                                    "[appserver] BusAddress is a TCP address, which carries every statement "
                                    "unencrypted; reach the server's bus over SSH (testtool-start --appserver-host "
                                    "HOST), or set AllowUnencryptedTcp=true in [appserver] to use it anyway"));
}

} // namespace

AppServerSettings loadAppServerSettings()
{
    // The file is one for both channels: one that shows its password to others serves neither.
    refuseReadableToolSecret();
    const std::optional<Setting> setting =
        firstToolSetting(group, QStringLiteral("BusAddress"));
    if (!setting)
        return {};
    refuseUnallowedTcp(setting->file, setting->value);
    return {setting->value, setting->file.path()};
}
