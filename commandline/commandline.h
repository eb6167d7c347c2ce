#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace commandline {

// One item of a section: a file, a variable, a status, a command; text says what it is.
struct Entry
{
    QString term;
    QString text;
};

// One part of --help after the options, as a manual page has it ("Files", "Environment",
// "Exit status", "Examples", "See also"): the manual page is made from this text.
struct Section
{
    const char *heading; // QT_TRANSLATE_NOOP("CommandLine", ...): printed in the user's language
    QList<Entry> entries;
};

struct Help
{
    QString program;     // the name the user types
    QString description; // one paragraph: what the program does
    QList<Section> sections;
};

// The text --help prints: usage, description, parser's options, then the sections.
QString helpText(const QCommandLineParser &parser, const Help &help);

// The exit statuses of process().
struct Statuses
{
    int answered = 0; // --help or --version
    int usage = 2;    // a wrong command line
};

// A monitor's check speaks as monitoring plugins do: -V is --version (-v is its --verbose),
// and a wrong command line is told by refusal, which ends the process, in place of
// refuse(): the monitor reads it on standard output, in the form of the check's answer.
struct PluginConventions
{
    std::function<void(const QString &error)> refusal;
};

// Refuses a wrong command line: the message error, the usage and a pointer to --help on
// standard error, then ends the process with status.
[[noreturn]] void refuse(const Help &help, const QString &error, int status);

// Reads arguments (the first is the program's path) with parser, to which it adds --help
// and --version. Answers those on standard output; refuses a wrong option, or any argument
// that is not an option, with the message and the usage on standard error. Either ends the
// process. Returns when the program is to go on. Needs no application object, so that a
// window program answers before it needs a display.
void process(QCommandLineParser &parser, const QStringList &arguments, const Help &help, Statuses statuses = {},
             const std::optional<PluginConventions> &plugin = std::nullopt);

} // namespace commandline
