#include "commandline.h"

#include "version.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace commandline {

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Qt's own usage line names the path the program was started by; the user's name for it is
// the one to show. Every program has options (--help at least) and takes no arguments.
QString usageLine(const Help &help)
{
    return QCoreApplication::translate("CommandLine", "Usage: %1 [options]").arg(help.program);
}

constexpr qsizetype lineWidth = 79;
constexpr qsizetype textColumn = 20;

// Whether a terminal gives c two columns, as it does the CJK characters and punctuation.
bool wide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3)
        || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60)
        || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd);
}

qsizetype columns(const QList<char32_t> &characters)
{
    qsizetype width = 0;
    for (char32_t c : characters)
        width += wide(c) ? 2 : 1;
    return width;
}

// A word cut where a line may break inside it: beside a wide character, though never
// before a closing mark nor after an opening one.
QList<QList<char32_t>> pieces(const QString &word)
{
    static const QString closing = QStringLiteral("，。、：；！？）」』…");
    static const QString opening = QStringLiteral("（「『");
    const auto isIn = [](const QString &marks, char32_t c) { return marks.toUcs4().contains(c); };
    QList<QList<char32_t>> cut;
    char32_t previous = 0;
    for (char32_t c : word.toUcs4()) {
        const bool breakBefore
            = !cut.isEmpty() && (wide(c) || wide(previous)) && !isIn(closing, c) && !isIn(opening, previous);
        if (cut.isEmpty() || breakBefore)
            cut.append(QList<char32_t>());
        cut.last().append(c);
        previous = c;
    }
    return cut;
}

// words in lines of lineWidth columns at most: the first goes on from column start, the
// others begin after indent blanks.
QString wrapped(const QString &words, qsizetype indent, qsizetype start)
{
    // Two blanks in a row belong to a text of the window ("ClientDataSet  ADD"): kept whole.
    static const QRegularExpression loneBlank(QStringLiteral("(?<! ) (?! )"));
    QString text;
    qsizetype column = start;
    bool lineEmpty = true;
    for (const QString &word : words.split(loneBlank, Qt::SkipEmptyParts)) {
        bool wordStart = true;
        for (const QList<char32_t> &piece : pieces(word)) {
            const qsizetype blank = wordStart && !lineEmpty ? 1 : 0;
            if (!lineEmpty && column + blank + columns(piece) > lineWidth) {
                text += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
                column = indent;
                lineEmpty = true;
            } else if (blank) {
                text += QLatin1Char(' ');
                ++column;
            }
            text += QString::fromUcs4(piece.constData(), piece.size());
            column += columns(piece);
            lineEmpty = false;
            wordStart = false;
        }
    }
    return text;
}

// "  term" and its text from textColumn on, as Qt lays out options: man's tagged paragraphs.
QString entryText(const Entry &entry)
{
    QString text = QLatin1String("  ") + entry.term;
    if (!entry.text.isEmpty()) {
        if (text.size() + 2 > textColumn)
            text += QLatin1Char('\n') + QString(textColumn, QLatin1Char(' '));
        else
            text += QString(textColumn - text.size(), QLatin1Char(' '));
        text += wrapped(entry.text, textColumn, textColumn);
    }
    return text + QLatin1Char('\n');
}

} // namespace

QString helpText(const QCommandLineParser &parser, const Help &help)
{
    // Qt's text: its usage line, a blank line, then the options under a heading in the
    // user's language.
    const QString qtText = parser.helpText();
    QString text = usageLine(help) + QLatin1Char('\n') + wrapped(help.description, 0, 0) + QLatin1Char('\n')
        + qtText.mid(qtText.indexOf(QLatin1String("\n\n")) + 1);
    for (const Section &section : help.sections) {
        text += QLatin1Char('\n')
            + QCoreApplication::translate("CommandLine", "%1:")
                  .arg(QCoreApplication::translate("CommandLine", section.heading))
            + QLatin1Char('\n');
        for (const Entry &entry : section.entries)
            text += entryText(entry);
    }
    return text;
}

void refuse(const Help &help, const QString &error, int status)
{
    print(stderr,
          help.program + QLatin1String(": ") + error + QLatin1Char('\n') + usageLine(help) + QLatin1Char('\n')
              + QCoreApplication::translate("CommandLine", "Try '%1 --help' for more information.").arg(help.program)
              + QLatin1Char('\n'));
    std::exit(status);
}

void process(QCommandLineParser &parser, const QStringList &arguments, const Help &help, Statuses statuses,
             const std::optional<PluginConventions> &plugin)
{
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QCoreApplication::translate("CommandLine", "Show this help, then exit."));
    const QCommandLineOption versionOption({plugin ? QStringLiteral("V") : QStringLiteral("v"), QStringLiteral("version")},
                                           QCoreApplication::translate("CommandLine", "Show the version, then exit."));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    const bool parsed = parser.parse(arguments);
    QString error = parser.errorText();
    if (parsed && !parser.positionalArguments().isEmpty())
        error = QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.")
                    .arg(parser.positionalArguments().constFirst());
    if (!error.isEmpty() && plugin)
        plugin->refusal(error);
    if (!error.isEmpty())
        refuse(help, error, statuses.usage);
    if (parser.isSet(helpOption)) {
        print(stdout, helpText(parser, help));
        std::exit(statuses.answered);
    }
    if (parser.isSet(versionOption)) {
        print(stdout, help.program + QLatin1Char(' ') + QLatin1String(testtoolVersion) + QLatin1Char('\n'));
        std::exit(statuses.answered);
    }
}

} // namespace commandline
