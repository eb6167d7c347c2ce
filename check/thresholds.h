#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Thresholds in milliseconds, as -w and -c give them: "MS" for the total time (the label
// "time"), "LABEL=MS" for one step ("direct_insert=500"), "STEP=MS" for that step of each
// channel ("insert=500").
class Thresholds
{
public:
    // Adds one option value; false when it is not of those forms.
    bool add(const QString &value);
    // The threshold for a performance label ("time", "direct_insert"), if any.
    std::optional<double> forLabel(const QString &label) const;

private:
    QHash<QString, double> m_byName;
};
