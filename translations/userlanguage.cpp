#include "userlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace translations {

UserLanguage::UserLanguage()
{
    // The tool's own are built into it; Qt's are those of the Qt it runs on.
    if (m_tool.load(QLocale(), QStringLiteral("testtool"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&m_tool);
    if (m_qt.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qt);
}

} // namespace translations
