#include "startup.h"

#include "applicationtitle.h"

#include <QApplication>
#include <QFont>

void setUpApplication()
{
    QApplication::setApplicationDisplayName(applicationTitle(QApplication::applicationFilePath()));
    // The window's stored font is rarely installed here; these have its proportions and CJK glyphs.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
}
