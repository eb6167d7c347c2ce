#pragma once

#include <QString>

#include <optional>

// Sets key in group of the settings file at path to value, written so that SettingsFile
// reads it back as it is; every other line stays as it was. The file is created where
// missing and readable by its owner alone. The reason when that fails.
std::optional<QString> writeSetting(const QString &path, const QString &group, const QString &key,
                                    const QString &value);
