// testtool-setup-default: what testtool-start does before it opens the window. Creates the
// embedded database with both tables, and points the direct channel at it unless a
// connection string is configured already, so that both buttons reach one database.
//   testtool-setup-default [--appserver-host DESTINATION [--ssh-option OPTION]...]
// also points the application-server channel at the session bus of the user on
// DESTINATION, over ssh. Prints the settings file that sets the application server's bus,
// if one does: testtool-start then needs no session bus here.
#include "appserversettings.h"
#include "busaddress.h"
#include "directsettings.h"
#include "embeddeddatabase.h"
#include "settingsfile.h"
#include "settingswrite.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "testtool-start: %s\n", message.toLocal8Bit().constData());
    return 1;
}

QString userSettingsFile()
{
    return settingsFilePaths(QStringLiteral("testtool.conf")).constFirst();
}

std::optional<QString> setUpDirectChannel()
{
    QString connectionString;
    try {
        connectionString = embeddeddatabase::connectionString();
        embeddeddatabase::create();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    const DirectSettings direct = loadDirectSettings();
    if (!direct.error.isEmpty())
        return direct.error;
    if (!direct.sourcePath.isEmpty())
        return std::nullopt;
    return writeSetting(
        userSettingsFile(), QStringLiteral("direct"), QStringLiteral("ConnectionString"), connectionString);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption host(QStringLiteral("appserver-host"),
        QStringLiteral("Reach the application server on DESTINATION over ssh."), QStringLiteral("DESTINATION"));
    const QCommandLineOption sshOption(QStringLiteral("ssh-option"),
        QStringLiteral("An option for ssh, e.g. -p2222 (repeatable)."), QStringLiteral("OPTION"));
    parser.addOptions({host, sshOption});
    if (!parser.parse(app.arguments()) || !parser.positionalArguments().isEmpty())
        return fail(parser.errorText().isEmpty()
                ? QStringLiteral("unexpected argument ") + parser.positionalArguments().first()
                : parser.errorText());
    if (!parser.isSet(host) && parser.isSet(sshOption))
        return fail(QStringLiteral("--ssh-option needs --appserver-host"));

    if (const std::optional<QString> error = setUpDirectChannel())
        return fail(*error);
    if (parser.isSet(host)) {
        const QString address = busaddress::overSsh(parser.value(host), parser.values(sshOption));
        if (const std::optional<QString> error
            = writeSetting(userSettingsFile(), QStringLiteral("appserver"), QStringLiteral("BusAddress"), address))
            return fail(*error);
    }
    const AppServerSettings appServer = loadAppServerSettings();
    if (!appServer.busAddress.isEmpty() || !appServer.error.isEmpty())
        std::printf("%s\n", appServer.sourcePath.toLocal8Bit().constData());
    return 0;
}
