// testtool-setup-default: what testtool-start does before it opens the window, and the
// reader of testtool-start's command line. Creates the embedded database with both tables,
// and points the direct channel at it unless a connection string is configured already, so
// that both buttons reach one database. With --appserver-host it also points the
// application-server channel at the session bus of the user on DESTINATION, over ssh.
// Prints as its first line the settings file that sets the application server's bus, if one
// does (testtool-start then needs no session bus here), and after it, when it could not set
// up, why: testtool-start hands that to the window. Its exit status tells testtool-start
// what to do next:
//   0  set up: open the window
//   1  could not set up (said why on standard error and on standard output): open the
//      window all the same, which shows the reason, or a refused settings file, on each click
//   2  a wrong command line (the usage is on standard error): stop
//   3  --help or --version answered on standard output: stop
//   4  there is no display to show the window on (said how to get one on standard error): stop
#include "appserversettings.h"
#include "busaddress.h"
#include "directsettings.h"
#include "embeddeddatabase.h"
#include "launcherhelp.h"
#include "odbcerror.h"
#include "settingsfile.h"
#include "settingswrite.h"
#include "userlanguage.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const QString &message)
{
    std::fprintf(stderr, "testtool-start: %s\n", message.toLocal8Bit().constData());
}

QString userSettingsFile()
{
    return settingsFilePaths(QStringLiteral("testtool.conf")).constFirst();
}

void setUpDirectChannel()
{
    const QString connectionString = embeddeddatabase::connectionString();
    embeddeddatabase::create();
    if (loadDirectSettings().sourcePath.isEmpty())
        writeSetting(userSettingsFile(), QStringLiteral("direct"), QStringLiteral("ConnectionString"),
                     connectionString);
}

// Refuses a destination that ssh would take for an option or for several words, or none.
void checkDestination(const QString &destination)
{
    const auto refuse = [&destination](const QString &why) {
        throw odbc::Error(
            QCoreApplication::translate("Setup", "--appserver-host %1: %2; name the server host as [user@]host")
                .arg(destination, why));
    };
    if (destination.trimmed().isEmpty())
        refuse(QCoreApplication::translate("Setup", "the destination is empty"));
    if (destination.startsWith(QLatin1Char('-')))
        refuse(QCoreApplication::translate("Setup", "a destination cannot start with \"-\""));
    for (const QChar c : destination) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            refuse(QCoreApplication::translate("Setup", "a destination holds no blanks or control characters"));
    }
}

// Whether the window has a display to show on, as Qt would find one.
bool displayNamed()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

// The file that sets the application server's bus, if one does. A refused one is the
// window's to show, on the channel's first use.
QString appServerBusSettingsFile()
{
    try {
        const AppServerSettings settings = loadAppServerSettings();
        return settings.busAddress.isEmpty() ? QString() : settings.sourcePath;
    } catch (const odbc::Error &) {
        return {};
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const translations::UserLanguage language;
    QCommandLineParser parser;
    const QCommandLineOption host(
        QStringLiteral("appserver-host"),
        QCoreApplication::translate("Setup", "Reach the application server on DESTINATION over ssh."),
        QStringLiteral("DESTINATION"));
    const QCommandLineOption sshOption(
        QStringLiteral("ssh-option"),
        QCoreApplication::translate("Setup", "An option for ssh, e.g. -p2222 (repeatable)."), QStringLiteral("OPTION"));
    parser.addOptions({host, sshOption});
    commandline::process(parser, app.arguments(), launcherHelp(), {.answered = 3});
    if (!parser.isSet(host) && parser.isSet(sshOption)) {
        say(QCoreApplication::translate("Setup", "--ssh-option needs --appserver-host"));
        return 2;
    }

    int status = 0;
    QString refusal;
    try {
        if (parser.isSet(host))
            checkDestination(parser.value(host));
        setUpDirectChannel();
        if (parser.isSet(host))
            writeSetting(userSettingsFile(), QStringLiteral("appserver"), QStringLiteral("BusAddress"),
                         busaddress::overSsh(parser.value(host), parser.values(sshOption)));
    } catch (const odbc::Error &error) {
        say(error.message());
        refusal = error.message();
        status = 1;
    }
    if (!displayNamed()) {
        std::fprintf(stderr, "%s\n",
                     QCoreApplication::translate(
                         "Setup",
                         "There is no display to show the window on. Either\n"
                         "  - run it on a virtual one:  xvfb-run -a <this command>, or\n"
                         "  - serve it over VNC:        QT_QPA_PLATFORM=vnc <this command>, then point a VNC "
                         "viewer at port 5900.")
                         .toLocal8Bit()
                         .constData());
        return 4;
    }
    const QString file = appServerBusSettingsFile();
    if (status == 1)
        std::printf("%s\n%s\n", file.toLocal8Bit().constData(), refusal.toLocal8Bit().constData());
    else if (!file.isEmpty())
        std::printf("%s\n", file.toLocal8Bit().constData());
    return status;
}
