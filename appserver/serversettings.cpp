#include "serversettings.h"

#include "secretfile.h"
#include "settingsfile.h"

#include <QStandardPaths>

namespace {

const QString group = QStringLiteral("General");

} // namespace

QString defaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/testtool/appserver.conf");
}

std::optional<QString> loadSettings(const QString &path, ServerSettings *settings)
{
    const SettingsFile file = SettingsFile::read(path);
    if (!file.error().isEmpty())
        return file.error();
    settings->connectionString = file.value(group, QStringLiteral("ConnectionString")).value_or(QString());
    if (const QString refusal = odbc::secretFileRefusal(path, settings->connectionString); !refusal.isEmpty())
        return refusal;
    if (const std::optional<QString> idle = file.value(group, QStringLiteral("IdleSeconds"))) {
        bool ok = false;
        settings->idleSeconds = idle->toInt(&ok);
        if (!ok || settings->idleSeconds <= 0)
            return path + QLatin1String(": IdleSeconds must be a whole number of seconds above 0");
    }
    return std::nullopt;
}
