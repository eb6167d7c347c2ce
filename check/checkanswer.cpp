#include "checkanswer.h"

#include "comparison.h"
#include "composition.h"
#include "fullstop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char *const states[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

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
    }
    return {};
}

QString milliseconds(double ms)
{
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
    for (const Difference &difference : step.differences) {
        if (difference.column != column) {
            flush();
            column = difference.column;
        }
        described << describe(difference);
    }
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
        warned = warned || !step.warnings.isEmpty();
        if (!worst || rank(step) > rank(*worst))
            worst = &step;
    }
    if (!worst)
        return {};
    QString summary;
    switch (worst->result) {
    case StepReport::Result::Failed:
        summary = worst->step + QStringLiteral(" failed");
        break;
    case StepReport::Result::NoAnswer:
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
    if (warned && rank(*worst) < 3)
        summary += QStringLiteral(" with warnings");
    return channel + QStringLiteral(" ") + summary;
}

QStringList channelsOf(const CheckAnswer &answer)
{
    QStringList channels;
    for (const StepReport &step : answer.steps) {
        if (!channels.contains(step.channel))
            channels << step.channel;
    }
    return channels;
}

QString stepLine(const StepReport &step)
{
    QString line = step.channel + QLatin1Char(' ') + step.step + QStringLiteral(": ") + resultName(step.result)
        + QStringLiteral(", ") + milliseconds(step.milliseconds) + QStringLiteral(" ms");
    if (!step.message.isEmpty()) {
        line += QStringLiteral(": ");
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

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

int exitStatus(const CheckAnswer &answer)
{
    int status = 0;
    for (const StepReport &step : answer.steps)
        status = qMax(status, statusOf(step));
    return status;
}

QString monitoringLine(const CheckAnswer &answer)
{
    QStringList summaries;
    for (const QString &channel : channelsOf(answer))
        summaries << channelSummary(answer, channel);
    QStringList performance;
    for (const StepReport &step : answer.steps)
        performance << step.channel + QLatin1Char('_') + step.step + QLatin1Char('=') + milliseconds(step.milliseconds)
                + QStringLiteral("ms;;;0");
    return QStringLiteral("TESTTOOL %1 - %2 | %3")
        .arg(QLatin1String(states[exitStatus(answer)]), summaries.join(QStringLiteral("; ")),
             performance.join(QLatin1Char(' ')));
}

QByteArray textAnswer(const CheckAnswer &answer)
{
    QString text = monitoringLine(answer) + QLatin1Char('\n');
    text += QStringLiteral("part number %1, part name %2\n").arg(QuoteLiteral(answer.number), QuoteLiteral(answer.name));
    for (const StepReport &step : answer.steps)
        text += stepLine(step);
    return text.toUtf8();
}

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
    const int status = exitStatus(answer);
    const QJsonObject object{{QStringLiteral("status"), status},
                             {QStringLiteral("state"), QLatin1String(states[status])},
                             {QStringLiteral("summary"), monitoringLine(answer)},
                             {QStringLiteral("partNumber"), answer.number},
                             {QStringLiteral("partName"), answer.name},
                             {QStringLiteral("steps"), steps}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray notRunAnswer(const QString &reason, bool json)
{
    const QString line = QStringLiteral("TESTTOOL UNKNOWN - the check could not run: ") + withFullStop(reason);
    if (!json)
        return (line + QLatin1Char('\n')).toUtf8();
    const QJsonObject object{{QStringLiteral("status"), 3},
                             {QStringLiteral("state"), QStringLiteral("UNKNOWN")},
                             {QStringLiteral("summary"), line},
                             {QStringLiteral("message"), reason},
                             {QStringLiteral("steps"), QJsonArray()}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}
