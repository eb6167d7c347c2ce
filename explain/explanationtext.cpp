/*
 * Turns an explanation's codes into translated sentences for the reader. The path and the layer
 * are each looked up by exact code and joined into one sentence, to which the fix, where there is
 * one, is added on a line of its own. A code without an entry is passed through as it stands, so
 * an unknown one still shows in the text.
 */
#include "explanationtext.h"

#include <QCoreApplication>

namespace explain {

QString pathWords(const QString &path)
{
    if (path == QLatin1String("direct"))
        return QCoreApplication::translate("Explain", "the direct connection to the database");
    if (path == QLatin1String("appserver-database"))
        return QCoreApplication::translate("Explain", "the application server's own connection to its database");
    if (path == QLatin1String("appserver-start"))
        return QCoreApplication::translate("Explain", "the bus, starting the application server");
    return path;
}

QString layerWords(const QString &layer)
{
    // The macro only marks the words for translation and leaves plain literals in this static
    // table. The lookup is made at each call, so the words follow the translator installed at that
    // time.
    static const struct
    {
        const char *code;
        const char *words;
    } layers[] = {
        {"settings", QT_TRANSLATE_NOOP("Explain", "settings")},
        {"driver-manager", QT_TRANSLATE_NOOP("Explain", "ODBC driver manager")},
        {"driver-library", QT_TRANSLATE_NOOP("Explain", "ODBC driver library")},
        {"name-lookup", QT_TRANSLATE_NOOP("Explain", "host name lookup")},
        {"tcp", QT_TRANSLATE_NOOP("Explain", "TCP connection")},
        {"socket", QT_TRANSLATE_NOOP("Explain", "Unix socket connection")},
        {"tls", QT_TRANSLATE_NOOP("Explain", "encryption (TLS)")},
        {"login", QT_TRANSLATE_NOOP("Explain", "login")},
        {"database", QT_TRANSLATE_NOOP("Explain", "database")},
        {"table-or-column", QT_TRANSLATE_NOOP("Explain", "table or column")},
        {"privilege", QT_TRANSLATE_NOOP("Explain", "privilege")},
        {"activation", QT_TRANSLATE_NOOP("Explain", "activation")},
    };
    for (const auto &known : layers) {
        if (layer == QLatin1String(known.code))
            return QCoreApplication::translate("Explain", known.words);
    }
    return layer;
}

QString explanationText(const odbc::Explanation &explanation)
{
    if (explanation.isEmpty())
        return {};
    // Both values go in through one arg() call, so a "%2" inside the path's words would not be
    // taken for a placeholder.
    QString text = QCoreApplication::translate("Explain", "Failed: %1, at the layer: %2.")
                       .arg(pathWords(explanation.path), layerWords(explanation.layer));
    if (!explanation.fix.isEmpty())
        text += QLatin1Char('\n') + QCoreApplication::translate("Explain", "To change: %1").arg(explanation.fix);
    return text;
}

} // namespace explain
