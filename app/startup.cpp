#include "startup.h"

#include "applicationtitle.h"
#include "userlanguage.h"

#include <QApplication>
#include <QFont>

void setUpApplication()
{
    QApplication::setApplicationDisplayName(applicationTitle(QApplication::applicationFilePath()));
    static const translations::UserLanguage language;
    // The window's stored font is rarely installed here; these have its proportions and CJK glyphs.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
}
