/*
 * Turns the outcome of a check into what is printed and returned: an exit status, a one-line
 * summary with performance data, a longer text and a JSON object. The text and the JSON both
 * contain the summary line, whose state word comes from exitStatus(), so the forms agree on the
 * state. Thresholds are weighed by one function for both uses, once for the status and once for
 * the words. Step times are looked up by labels made of channel and step name, so both names must
 * be spelled the same in the reports and in the lists of the answer.
 */
#include "checkanswer.h"

#include "comparison.h"
#include "composition.h"
#include "fullstop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// Indexed by the exit status, so the order is fixed and a status must stay within 0 to 3.
const char *const states[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

// These words also stand as "result" in the JSON, so rewording one changes what its readers have
// to match.
QString resultName(StepReport::Result result)
{
    switch (result) {
    case StepReport::Result::Done:
        return QStringLiteral("done");
    case StepReport::Result::StoredExactly:
        return QStringLiteral("stored exactly");
    case StepReport::Result::StoredDifferently:
        return QStringLiteral("stored differently");
    case StepReport::Result::NotVerified:
        return QStringLiteral("not verified");
    case StepReport::Result::Failed:
        return QStringLiteral("failed");
    case StepReport::Result::NoAnswer:
        return QStringLiteral("no answer");
    case StepReport::Result::Stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

// Monitors split the first line at "|": none may stand in what is said.
QString withoutBars(QString text)
{
    // The broken bar looks alike but takes two bytes in UTF-8 instead of one, so lengths must be
    // measured after this call.
    return text.replace(QLatin1Char('|'), QChar(0x00A6));
}

// The longest answer a monitor keeps whole.
constexpr qsizetype longestText = 4096;

// Each step's time in milliseconds, by performance label; a step run twice counts both.
QHash<QString, double> stepTimes(const CheckAnswer &answer)
{
    QHash<QString, double> times;
    for (const StepReport &step : answer.steps) {
        // The time of an unanswered step tells only how long it was waited for. Left out, it has
        // no value in the performance data and passes no threshold; the total time is weighed all
        // the same.
        if (step.result != StepReport::Result::NoAnswer && step.result != StepReport::Result::Stopped)
            times[step.channel + QLatin1Char('_') + step.step] += step.milliseconds;
    }
    return times;
}

// Lists each channel with each step name, whether or not the step ran, so the set of labels does
// not depend on how far a check came. A step whose name is not in stepNames is neither weighed
// against a threshold nor shown in the performance data.
QStringList labels(const CheckAnswer &answer)
{
    QStringList labels{QStringLiteral("time")};
    for (const QString &channel : answer.channels) {
        for (const QString &step : answer.stepNames)
            labels << channel + QLatin1Char('_') + step;
    }
    return labels;
}

// No value means that the step was not measured, which is kept apart from a step that took 0 ms.
std::optional<double> timeOf(const CheckAnswer &answer, const QHash<QString, double> &times, const QString &label)
{
    if (label == QLatin1String("time"))
        return answer.milliseconds;
    if (const auto found = times.constFind(label); found != times.cend())
        return *found;
    return std::nullopt;
}

// The thresholds passed: status 1 or 2, and in words.
int thresholdStatus(const CheckAnswer &answer, QStringList *said)
{
    const QHash<QString, double> times = stepTimes(answer);
    int status = 0;
    for (const QString &label : labels(answer)) {
        const std::optional<double> value = timeOf(answer, times, label);
        if (!value)
            continue;
        // A value equal to its limit has not passed it: with a limit of 500, 500.0 is accepted and
        // 500.1 is not. Without a list to fill, only the status is worked out.
        const auto passed = [&](const Thresholds &thresholds, int level, const char *name) {
            const std::optional<double> limit = thresholds.forLabel(label);
            if (!limit || *value <= *limit)
                return false;
            status = qMax(status, level);
            if (said)
                *said << QStringLiteral("%1 %2 ms over the %3 threshold of %4 ms")
                             .arg(label, QString::number(*value, 'f', 1), QLatin1String(name), QString::number(*limit));
            return true;
        };
        // Warning is tried only when critical was not passed, so a label is told once: 1200 ms
        // against 500 and 1000 gives status 2 and one sentence, about the critical threshold.
        if (!passed(answer.critical, 2, "critical"))
            passed(answer.warning, 1, "warning");
    }
    return status;
}

QString milliseconds(double ms)
{
    // QString::number() ignores the locale, so the decimal separator is a dot, and 'f' keeps long
    // times out of exponent notation.
    return QString::number(ms, 'f', 1);
}

// The differences of one column, in words: "PNAME stored differently: character 1 …; …".
QStringList differenceLines(const StepReport &step)
{
    QStringList lines;
    QString column;
    QStringList described;
    const auto flush = [&] {
        if (!described.isEmpty())
            lines << column + QStringLiteral(" stored differently: ") + described.join(QStringLiteral("; "));
        described.clear();
    };
    // A line is closed whenever the column changes, so the differences of a column must stand next
    // to each other, as compareRow() leaves them by listing PNUMBER before PNAME.
    for (const Difference &difference : step.differences) {
        if (difference.column != column) {
            flush();
            column = difference.column;
        }
        described << describe(difference);
    }
    // No change of column follows the last one, so its line is closed here.
    flush();
    return lines;
}

// What a channel came to, for the first line: its worst step.
QString channelSummary(const CheckAnswer &answer, const QString &channel)
{
    // The step that says most: a failure over a changed or unread row over a row read back
    // exactly over a step that had nothing to compare. Warnings are told beside it.
    const auto rank = [](const StepReport &step) {
        switch (step.result) {
        case StepReport::Result::Failed:
        case StepReport::Result::NoAnswer:
        case StepReport::Result::Stopped:
            return 3;
        case StepReport::Result::StoredDifferently:
        case StepReport::Result::NotVerified:
            return 2;
        case StepReport::Result::StoredExactly:
            return 1;
        case StepReport::Result::Done:
            break;
        }
        return 0;
    };
    const StepReport *worst = nullptr;
    bool warned = false;
    for (const StepReport &step : answer.steps) {
        if (step.channel != channel)
            continue;
        // Gathered over all steps of the channel, since the step with the warning need not be the
        // one named in the summary.
        warned = warned || !step.warnings.isEmpty();
        // Only a higher rank replaces the step held, so the earlier of two equals is named: an
        // insert that got no answer stays, even when the delete after it fails too.
        if (!worst || rank(step) > rank(*worst))
            worst = &step;
    }
    // An empty summary tells monitoringLine() that the channel has no report at all.
    if (!worst)
        return {};
    QString summary;
    switch (worst->result) {
    case StepReport::Result::Failed:
        summary = worst->step + QStringLiteral(" failed");
        break;
    case StepReport::Result::NoAnswer:
    case StepReport::Result::Stopped:
        // Cuts off the late-answer note or the channel's own error, both of which follow a
        // semicolon: "no answer within 10 s; the database may still store the row" leaves "insert:
        // no answer within 10 s". The full message stays in the step's own line.
        summary = worst->step + QStringLiteral(": ") + worst->message.section(QLatin1Char(';'), 0, 0);
        break;
    case StepReport::Result::StoredDifferently:
    case StepReport::Result::NotVerified:
    case StepReport::Result::StoredExactly:
        summary = resultName(worst->result);
        break;
    case StepReport::Result::Done:
        summary = worst->step == QLatin1String("statement") ? QStringLiteral("statement ran")
                                                            : worst->step + QStringLiteral(" done");
        break;
    }
    // A failed or unanswered step is summed up without mention of warnings; they are still listed
    // under their steps.
    if (warned && rank(*worst) < 3)
        summary += QStringLiteral(" with warnings");
    return channel + QStringLiteral(" ") + summary;
}

// Returns several lines, each ended by a newline: the step itself, then indented ones for its
// path, fix, differences and warnings. textAnswer() splits them again.
QString stepLine(const StepReport &step)
{
    QString line = step.channel + QLatin1Char(' ') + step.step + QStringLiteral(": ") + resultName(step.result)
        + QStringLiteral(", ") + milliseconds(step.milliseconds) + QStringLiteral(" ms");
    if (!step.message.isEmpty()) {
        line += QStringLiteral(": ");
        // The SQLSTATE is told only together with a message, and below, the path only together
        // with a layer.
        if (!step.sqlState.isEmpty())
            line += QStringLiteral("SQLSTATE ") + step.sqlState + QLatin1Char(' ');
        line += withFullStop(step.message);
    }
    line += QLatin1Char('\n');
    if (!step.layer.isEmpty())
        line += QStringLiteral("  path: %1; layer: %2\n").arg(step.path, step.layer);
    if (!step.fix.isEmpty())
        line += QStringLiteral("  fix: ") + step.fix + QLatin1Char('\n');
    for (const QString &difference : differenceLines(step))
        line += QStringLiteral("  ") + difference + QLatin1Char('\n');
    for (const QString &warning : step.warnings)
        line += QStringLiteral("  warning: ") + warning + QLatin1Char('\n');
    return line;
}

QJsonValue codePoint(const std::optional<char32_t> &value)
{
    return value ? QJsonValue(codePointName(*value)) : QJsonValue(QJsonValue::Null);
}

// An empty text becomes null, so that a JSON reader has one form of "nothing" to test for.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

int exitStatus(const CheckAnswer &answer)
{
    // The highest status wins: a step of status 2 beside a passed warning threshold gives 2. No
    // list is handed over, as the words are added by monitoringLine().
    int status = thresholdStatus(answer, nullptr);
    for (const StepReport &step : answer.steps)
        status = qMax(status, statusOf(step));
    return status;
}

QString monitoringLine(const CheckAnswer &answer)
{
    QStringList summaries;
    for (qsizetype i = 0; i < answer.channels.size(); ++i) {
        QString summary = channelSummary(answer, answer.channels.at(i));
        // A channel without reports is still named, so that its absence shows in the summary.
        if (summary.isEmpty())
            summary = answer.channels.at(i) + QStringLiteral(" not started");
        // value() allows fewer targets than channels; at() is reached only when the entry exists.
        if (!answer.targets.value(i).isEmpty())
            summary += QLatin1Char(' ') + answer.targets.at(i);
        summaries << summary;
    }
    // Called for the words alone; the status it returns is worked out again in exitStatus().
    thresholdStatus(answer, &summaries);
    for (const QString &channel : answer.rowsMayRemain)
        summaries << QStringLiteral("part number %1 may remain in TEST_P (%2)")
                         .arg(QuoteLiteral(answer.numbers.value(answer.channels.indexOf(channel))), channel);
    const QHash<QString, double> times = stepTimes(answer);
    QStringList performance;
    for (const QString &label : labels(answer)) {
        const std::optional<double> value = timeOf(answer, times, label);
        // A threshold not set leaves its field empty but keeps the semicolon, as the fields are
        // told apart by position. A total of 812.4 ms with a warning limit of 500 and no critical
        // one gives "time=812.4ms;500;;0".
        const auto limit = [&](const Thresholds &thresholds) {
            const std::optional<double> ms = thresholds.forLabel(label);
            return ms ? QString::number(*ms) : QString();
        };
        // In the plugin format "U" stands for a value that could not be determined, and the
        // closing 0 is the minimum.
        performance << QStringLiteral("%1=%2;%3;%4;0")
                           .arg(label, value ? milliseconds(*value) + QStringLiteral("ms") : QStringLiteral("U"),
                                limit(answer.warning), limit(answer.critical));
    }
    // Bars are replaced in the summaries alone, so the one in the pattern marks where the
    // performance data begin. All texts go into a single arg() call: a "%3" inside a database
    // message is then left as it is, where chained calls would fill it in.
    return QStringLiteral("TESTTOOL %1 - %2 | %3")
        .arg(QLatin1String(states[exitStatus(answer)]), withoutBars(summaries.join(QStringLiteral("; "))),
             performance.join(QLatin1Char(' ')));
}

QByteArray textAnswer(const CheckAnswer &answer)
{
    QStringList numbers;
    for (qsizetype i = 0; i < answer.channels.size(); ++i)
        numbers << QuoteLiteral(answer.numbers.value(i)) + QStringLiteral(" (") + answer.channels.at(i) + QLatin1Char(')');
    // The number is told once when there is only one or the first two are equal; otherwise each is
    // listed with its channel.
    QStringList lines{answer.numbers.size() == 1 || answer.numbers.value(0) == answer.numbers.value(1)
                          ? QStringLiteral("part number %1, part name %2")
                                .arg(QuoteLiteral(answer.numbers.value(0)), QuoteLiteral(answer.name))
                          : QStringLiteral("part numbers %1, part name %2")
                                .arg(numbers.join(QStringLiteral(", ")), QuoteLiteral(answer.name))};
    // One entry per printed line, since the cut below counts entries. The empty part after the
    // final newline is dropped.
    for (const StepReport &step : answer.steps)
        lines += stepLine(step).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const PathFact &fact : answer.path)
        lines << QStringLiteral("%1 %2: %3").arg(fact.channel, fact.name, fact.value);
    // The monitoring line goes in whole, before the limit is looked at.
    QByteArray text = monitoringLine(answer).toUtf8() + '\n';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Measured in bytes and after the bars are replaced, as that is what is sent.
        const QByteArray line = withoutBars(lines.at(i)).toUtf8() + '\n';
        const QByteArray cut = QStringLiteral("(cut at 4 KB: %1 more lines; --json gives them all)\n")
                                   .arg(lines.size() - i)
                                   .toUtf8();
        // The last line that fits leaves room for the note, unless it is the last of all.
        const bool last = i == lines.size() - 1;
        // With 4000 bytes written, a line of 60 and five lines left, the note takes 51 and the sum
        // of 4111 is too long, so the note is written in place of the line. Were that line the
        // last, 4060 would fit and no note would be needed.
        if (text.size() + line.size() + (last ? 0 : cut.size()) > longestText) {
            text += cut;
            break;
        }
        text += line;
    }
    return text;
}

namespace {

// Gives each top-level key a value, so that a check that ran and one that could not have the same
// keys. jsonAnswer() then overwrites those it knows; a key added here needs its value set there
// too.
QJsonObject answerObject(int status, const QString &summary, const QString &message)
{
    return {{QStringLiteral("status"), status},
            {QStringLiteral("state"), QLatin1String(states[status])},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("message"), textOrNull(message)},
            {QStringLiteral("partNumber"), QJsonValue::Null},
            {QStringLiteral("partNumbers"), QJsonObject()},
            {QStringLiteral("partName"), QJsonValue::Null},
            {QStringLiteral("milliseconds"), QJsonValue::Null},
            {QStringLiteral("rowsMayRemain"), QJsonArray()},
            {QStringLiteral("path"), QJsonObject()},
            {QStringLiteral("steps"), QJsonArray()}};
}

} // namespace

QByteArray jsonAnswer(const CheckAnswer &answer)
{
    QJsonArray steps;
    for (const StepReport &step : answer.steps) {
        QJsonArray differences;
        for (const Difference &difference : step.differences)
            differences.append(QJsonObject{{QStringLiteral("column"), difference.column},
                                           {QStringLiteral("character"), qint64(difference.position)},
                                           {QStringLiteral("sent"), codePoint(difference.sent)},
                                           {QStringLiteral("stored"), codePoint(difference.stored)}});
        steps.append(QJsonObject{{QStringLiteral("channel"), step.channel},
                                 {QStringLiteral("step"), step.step},
                                 {QStringLiteral("result"), resultName(step.result)},
                                 {QStringLiteral("milliseconds"), step.milliseconds},
                                 {QStringLiteral("sqlstate"), textOrNull(step.sqlState)},
                                 {QStringLiteral("message"), textOrNull(step.message)},
                                 {QStringLiteral("path"), textOrNull(step.path)},
                                 {QStringLiteral("layer"), textOrNull(step.layer)},
                                 {QStringLiteral("fix"), textOrNull(step.fix)},
                                 {QStringLiteral("warnings"), QJsonArray::fromStringList(step.warnings)},
                                 {QStringLiteral("differences"), differences}});
    }
    QJsonObject path;
    for (const PathFact &fact : answer.path) {
        // QJsonObject is a value type: the channel's object is copied out, extended and put back.
        // The first fact of a channel starts from an empty object, and of two facts with the same
        // channel and name the later one stays.
        QJsonObject channel = path.value(fact.channel).toObject();
        channel.insert(fact.name, fact.value);
        path.insert(fact.channel, channel);
    }
    // The top-level message stays null for a check that ran, as each step carries its own.
    QJsonObject object = answerObject(exitStatus(answer), monitoringLine(answer), {});
    // The first channel's, and each one's.
    object.insert(QStringLiteral("partNumber"), answer.numbers.value(0));
    QJsonObject numbers;
    for (qsizetype i = 0; i < answer.channels.size(); ++i)
        numbers.insert(answer.channels.at(i), answer.numbers.value(i));
    object.insert(QStringLiteral("partNumbers"), numbers);
    object.insert(QStringLiteral("partName"), answer.name);
    object.insert(QStringLiteral("milliseconds"), answer.milliseconds);
    object.insert(QStringLiteral("rowsMayRemain"), QJsonArray::fromStringList(answer.rowsMayRemain));
    object.insert(QStringLiteral("path"), path);
    object.insert(QStringLiteral("steps"), steps);
    // The compact form has no line breaks of its own, so the answer is one line ended by the
    // newline.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray notRunAnswer(const QString &reason, bool json)
{
    // Only this line has its bars replaced; the JSON message below carries the reason as it was
    // given.
    const QString line = QStringLiteral("TESTTOOL UNKNOWN - the check could not run: ") + withoutBars(withFullStop(reason));
    if (!json)
        return (line + QLatin1Char('\n')).toUtf8();
    // Status 3 matches the UNKNOWN written into the line above; the two must be changed together.
    return QJsonDocument(answerObject(3, line, reason)).toJson(QJsonDocument::Compact) + '\n';
}
