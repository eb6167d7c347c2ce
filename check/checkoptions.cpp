#include "checkoptions.h"

#include "checkstatements.h"
#include "commandline.h"
#include "userlanguage.h"

#include <QCoreApplication>
#include <QCommandLineParser>

namespace {

constexpr int couldNotRun = 3;
constexpr int longestTimeout = 24 * 3600;

commandline::Help checkHelp()
{
    return {QStringLiteral("testtool-check"),
            QCoreApplication::translate(
                "CheckHelp",
                "Tries the window's two database paths without a window, for a script, a deployment or a "
                "monitor: through the application server on the D-Bus session bus (as \"ClientDataSet  ADD\") "
                "and directly through ODBC (as \"ADO ADD\"), with the window's settings. On each it opens the "
                "path, inserts one TEST_P row, reads it back and compares it with what was sent, character "
                "for character, then deletes it through the same channel. The server's row is read back "
                "through the direct channel. The first line of the answer is in the form that monitoring "
                "plugins print; one line follows for each channel and step, with its time and, where it "
                "failed, the database's or the server's message."),
            {
                {QT_TRANSLATE_NOOP("CommandLine", "Files"),
                 {{QStringLiteral("~/.config/testtool/testtool.conf"),
                   QCoreApplication::translate(
                       "CheckHelp",
                       "The window's settings, read by the window's reader: [direct] ConnectionString and "
                       "LoginTimeout, [appserver] BusAddress ($XDG_CONFIG_HOME/testtool/testtool.conf, then "
                       "/etc/xdg/testtool/testtool.conf). A file the window refuses is refused here too.")},
                  {QStringLiteral("~/.config/testtool/appserver.conf"),
                   QCoreApplication::translate(
                       "CheckHelp", "The reference server's database, read by the server that the bus starts.")}}},
                {QT_TRANSLATE_NOOP("CommandLine", "Environment"),
                 {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QCoreApplication::translate(
                       "CheckHelp",
                       "The session bus that starts and reaches the application server, where testtool.conf "
                       "names no BusAddress.")},
                  {QStringLiteral("XDG_CONFIG_HOME, XDG_CONFIG_DIRS"),
                   QCoreApplication::translate("CheckHelp", "Where the settings are.")},
                  {QStringLiteral("LANGUAGE, LC_ALL, LC_MESSAGES, LANG"),
                   QCoreApplication::translate("CheckHelp",
                                               "The language of this help and of the refusal of a wrong "
                                               "command line (Traditional Chinese for zh_TW). The answer does "
                                               "not change with it, as monitors read it.")}}},
                {QT_TRANSLATE_NOOP("CommandLine", "Exit status"),
                 {{QStringLiteral("0"),
                   QCoreApplication::translate("CheckHelp", "OK: every channel stored the row exactly as sent.")},
                  {QStringLiteral("1"),
                   QCoreApplication::translate(
                       "CheckHelp",
                       "WARNING: a row was stored, but differently from what was sent, or with a warning of "
                       "the database's, or the server's row could not be read back (the two channels reach "
                       "different databases, or the direct channel is not configured).")},
                  {QStringLiteral("2"),
                   QCoreApplication::translate("CheckHelp",
                                               "CRITICAL: a channel failed, or gave no answer within the timeout.")},
                  {QStringLiteral("3"),
                   QCoreApplication::translate(
                       "CheckHelp", "UNKNOWN: the check could not run (a wrong option, settings refused).")}}},
                {QT_TRANSLATE_NOOP("CommandLine", "Examples"),
                 {{QStringLiteral("testtool-check"),
                   QCoreApplication::translate("CheckHelp", "Both channels, each as configured.")},
                  {QStringLiteral("testtool-check --direct --timeout 10"),
                   QCoreApplication::translate("CheckHelp", "The direct channel alone, given up after 10 s.")},
                  {QStringLiteral("testtool-check --json | jq .status"),
                   QCoreApplication::translate("CheckHelp", "The answer for a program.")},
                  {QStringLiteral("*/5 * * * * out=$(testtool-check) || echo \"$out\" | logger -t testtool-check"),
                   QCoreApplication::translate(
                       "CheckHelp",
                       "A crontab line: every five minutes, the answer in the system log when a path is not "
                       "exact. The server channel needs DBUS_SESSION_BUS_ADDRESS there, which cron does not "
                       "set.")}}},
                {QT_TRANSLATE_NOOP("CommandLine", "See also"),
                 {{QStringLiteral("testtool(1), testtool-appserver(1), isql(1)"), {}}}},
            }};
}

} // namespace

CheckOptions readCheckOptions(const QStringList &arguments)
{
    // The help and the refusals in the user's language; what the check reports stays in one
    // language, as a monitor reads it.
    const translations::UserLanguage language;
    const QCommandLineOption direct(QStringLiteral("direct"),
                                    QCoreApplication::translate("CheckHelp", "Try the direct channel (ODBC) alone."));
    const QCommandLineOption appServer(
        QStringLiteral("appserver"),
        QCoreApplication::translate("CheckHelp", "Try the application-server channel alone."));
    const QCommandLineOption keep(QStringLiteral("keep"),
                                  QCoreApplication::translate("CheckHelp", "Leave the rows inserted in TEST_P."));
    const QCommandLineOption number(
        QStringLiteral("number"),
        QCoreApplication::translate("CheckHelp",
                                    "The part number to insert (default: a new one of 10 characters "
                                    "for every run, so that checks running at once never collide)."),
        QStringLiteral("text"));
    const QCommandLineOption name(
        QStringLiteral("name"),
        QCoreApplication::translate("CheckHelp",
                                    "The part name to insert (default: %1, which shows a path that "
                                    "converts characters in silence).")
            .arg(defaultPartName()),
        QStringLiteral("text"));
    const QCommandLineOption statement(
        QStringLiteral("statement"),
        QCoreApplication::translate("CheckHelp",
                                    "Send this free statement instead of the TEST_P insert, as "
                                    "\"新增 Require Table\" does; nothing is read back or deleted."),
        QStringLiteral("sql"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QCoreApplication::translate("CheckHelp", "Print one JSON object instead of lines."));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QCoreApplication::translate("CheckHelp",
                                    "Give up a channel that has not answered within this many seconds "
                                    "(default 30)."),
        QStringLiteral("seconds"), QStringLiteral("30"));
    QCommandLineParser parser;
    parser.addOptions({direct, appServer, keep, number, name, statement, json, timeout});
    const commandline::Help help = checkHelp();
    commandline::process(parser, arguments, help, {0, couldNotRun});

    CheckOptions options;
    // Neither named: both.
    if (parser.isSet(direct) || parser.isSet(appServer)) {
        options.direct = parser.isSet(direct);
        options.appServer = parser.isSet(appServer);
    }
    options.keep = parser.isSet(keep);
    options.json = parser.isSet(json);
    options.number = parser.value(number);
    if (parser.isSet(number) && options.number.isEmpty())
        commandline::refuse(help, QCoreApplication::translate("CheckHelp", "--number: the part number is empty."),
                            couldNotRun);
    options.name = parser.isSet(name) ? parser.value(name) : defaultPartName();
    if (parser.isSet(statement))
        options.statement = parser.value(statement);
    bool valid = false;
    const int seconds = parser.value(timeout).toInt(&valid);
    if (!valid || seconds < 1 || seconds > longestTimeout)
        commandline::refuse(
            help,
            QCoreApplication::translate("CheckHelp", "--timeout: '%1' is not a whole number of seconds from 1 to %2.")
                .arg(parser.value(timeout))
                .arg(longestTimeout),
            couldNotRun);
    options.timeout = std::chrono::seconds(seconds);
    return options;
}
