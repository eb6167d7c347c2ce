#include "directsettings.h"

#include "secretfile.h"
#include "settingsfile.h"

DirectSettings loadDirectSettings()
{
    DirectSettings settings;
    const std::optional<SettingsFile> file =
        firstFileSetting(QStringLiteral("testtool.conf"), QStringLiteral("direct"), QStringLiteral("ConnectionString"));
    if (!file)
        return settings;
    settings.sourcePath = file->path();
    settings.error = file->error();
    if (!settings.error.isEmpty())
        return settings;
    const QString value = *file->value(QStringLiteral("direct"), QStringLiteral("ConnectionString"));
    settings.error = odbc::secretFileRefusal(file->path(), value);
    if (settings.error.isEmpty())
        settings.connectionString = value;
    return settings;
}
