#include "serversettings.h"

#include "secretfile.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

const QString connectionStringKey = QStringLiteral("ConnectionString");
const QString idleSecondsKey = QStringLiteral("IdleSeconds");

QString readError(const QSettings &file, const QString &path)
{
    if (file.status() == QSettings::AccessError)
        return path + QLatin1String(": cannot be read");
    if (file.status() == QSettings::FormatError)
        return path + QLatin1String(": is not a valid settings file");
    return {};
}

} // namespace

QString defaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/testtool/appserver.conf");
}

QString loadSettings(const QString &path, ServerSettings *settings)
{
    QSettings file(path, QSettings::IniFormat);
    if (const QString error = readError(file, path); !error.isEmpty())
        return error;
    const QVariant connectionString = file.value(connectionStringKey);
    // Unquoted, a "," splits the value into a list that would read as empty.
    if (connectionString.metaType() == QMetaType::fromType<QStringList>())
        return path + QLatin1String(": ConnectionString must be written in double quotes");
    settings->connectionString = connectionString.toString();
    if (const QString refusal = secretFileRefusal(path, settings->connectionString); !refusal.isEmpty())
        return refusal;
    if (file.contains(idleSecondsKey)) {
        bool ok = false;
        settings->idleSeconds = file.value(idleSecondsKey).toInt(&ok);
        if (!ok || settings->idleSeconds <= 0)
            return path + QLatin1String(": IdleSeconds must be a whole number of seconds above 0");
    }
    return {};
}
