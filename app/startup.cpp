#include "startup.h"

#include "applicationtitle.h"
#include "userlanguage.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

void setUpApplication()
{
    QApplication::setApplicationDisplayName(applicationTitle(QApplication::applicationFilePath()));
    static const translations::UserLanguage language;
    // Drawn by Qt's SVG image plugin, a dependency of the package: the window manager's
    // task bar and switcher show it beside the title.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/testtool.svg")));
    // The window's stored font is rarely installed here; these have its proportions and CJK glyphs.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
}
