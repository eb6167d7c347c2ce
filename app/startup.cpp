#include "startup.h"

#include "applicationtitle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFont>

void setUpApplication()
{
    QApplication::setApplicationDisplayName(applicationTitle(QApplication::applicationFilePath()));
    // The window's stored font is rarely installed here; these have its proportions and CJK glyphs.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    // Connecting activates nothing. Without a bus start-up goes on, and the
    // application-server channel reports the bus's error when it is used.
    QDBusConnection::sessionBus();
}
