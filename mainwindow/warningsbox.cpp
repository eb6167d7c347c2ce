#include "warningsbox.h"

#include "messagedialog.h"

#include <QCoreApplication>

QString warningsBoxHeading()
{
    return QCoreApplication::translate("WarningsBox", "The row was stored, and the database said:");
}

void showDatabaseWarnings(const QStringList &warnings)
{
    if (warnings.isEmpty())
        return;
    // Not an error: the row is there, as the database stored it.
    showMessageDialog(QStyle::SP_MessageBoxWarning, QStringLiteral("warningsBox"),
                      warningsBoxHeading() + QLatin1Char('\n') + warnings.join(QLatin1Char('\n')));
}
