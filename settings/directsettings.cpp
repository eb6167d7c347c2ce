#include "directsettings.h"

#include "secretfile.h"
#include "settingsfile.h"

DirectSettings loadDirectSettings()
{
    DirectSettings settings;
    for (const QString &path : settingsFilePaths(QStringLiteral("testtool.conf"))) {
        const SettingsFile file = SettingsFile::read(path);
        if (!file.error().isEmpty()) {
            settings.error = file.error();
            settings.sourcePath = path;
            return settings;
        }
        const std::optional<QString> value = file.value(QStringLiteral("direct"), QStringLiteral("ConnectionString"));
        if (!value)
            continue;
        settings.sourcePath = path;
        settings.error = odbc::secretFileRefusal(path, *value);
        if (settings.error.isEmpty())
            settings.connectionString = *value;
        return settings;
    }
    return settings;
}
