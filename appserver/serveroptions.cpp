#include "serveroptions.h"

#include "serversettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>

ServerOptions parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference application server, started by the session bus."));
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Settings file."), QStringLiteral("file"),
                                    defaultSettingsPath());
    const QCommandLineOption classId(QStringLiteral("class-id"), QStringLiteral("Class identifier to answer for."),
                                     QStringLiteral("id"), QStringLiteral("{AAD8F758-EC3F-454C-9341-1C94CD61AF7B}"));
    const QCommandLineOption progId(QStringLiteral("prog-id"), QStringLiteral("Program identifier to answer for."),
                                    QStringLiteral("id"), QStringLiteral("quenbrix001.quenbrixdata001"));
    parser.addOptions({config, classId, progId});
    parser.process(app);
    return {parser.value(config), parser.value(classId), parser.value(progId)};
}
