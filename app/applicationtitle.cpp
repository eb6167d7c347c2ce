#include "applicationtitle.h"

QString applicationTitle(const QString &executablePath)
{
    const QString fileName = executablePath.mid(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString name = fileName.left(fileName.indexOf(QLatin1Char('.')));
    return name.left(1).toUpper() + name.mid(1).toLower();
}
