/*
 * Turns a check's answer into exposition text and puts text on disk. openMetricsText builds one
 * string, family by family, with the HELP and TYPE lines ahead of the samples and the same path
 * label on each sample; it reads only its arguments and touches no file. writeAtomically takes
 * whatever bytes it is given and knows nothing of the format, so the two share no state.
 */
#include "openmetrics.h"

#include <QSaveFile>

namespace {

// A label value as the exposition format quotes it.
QString labelValue(QString value)
{
    // The backslash has to be replaced first. Were the quote done before it, a " would become \"
    // and then \\", whose bare quote ends the label value early.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

QByteArray openMetricsText(const CheckAnswer &answer, const QString &path, qint64 endedSeconds)
{
    const QString pathLabel = QStringLiteral("path=") + labelValue(path);
    QString text;
    text += QStringLiteral("# HELP testtool_check_step_seconds How long each step of the last check took.\n"
                           "# TYPE testtool_check_step_seconds gauge\n");
    // The milliseconds are a double, so the division keeps the fraction: 1234.5 gives 1.2345. One
    // arg call with all four texts fills them in a single pass, so a %2 inside a step's name stays
    // as it is.
    for (const StepReport &step : answer.steps)
        text += QStringLiteral("testtool_check_step_seconds{%1,channel=%2,step=%3} %4\n")
                    .arg(pathLabel, labelValue(step.channel), labelValue(step.step),
                         QString::number(step.milliseconds / 1000, 'g', 6));
    text += QStringLiteral("# HELP testtool_check_seconds How long the last check took in all.\n"
                           "# TYPE testtool_check_seconds gauge\n"
                           "testtool_check_seconds{%1} %2\n")
                .arg(pathLabel, QString::number(answer.milliseconds / 1000, 'g', 6));
    text += QStringLiteral("# HELP testtool_check_status The last check's state: 0 OK, 1 WARNING, 2 CRITICAL, "
                           "3 UNKNOWN.\n"
                           "# TYPE testtool_check_status gauge\n");
    for (const QString &channel : answer.channels) {
        // The worst step decides: statuses 0, 1 and 2 give 2, and a stopped step's 3 outranks a
        // failure. A listed channel without steps stays at 0, and steps of a channel that is not
        // listed add nothing here.
        int status = 0;
        for (const StepReport &step : answer.steps) {
            if (step.channel == channel)
                status = qMax(status, statusOf(step));
        }
        text += QStringLiteral("testtool_check_status{%1,channel=%2} %3\n").arg(pathLabel, labelValue(channel)).arg(status);
    }
    text += QStringLiteral("# HELP testtool_check_last_run_timestamp_seconds When the last check ended.\n"
                           "# TYPE testtool_check_last_run_timestamp_seconds gauge\n"
                           "testtool_check_last_run_timestamp_seconds{%1} %2\n")
                .arg(pathLabel)
                .arg(endedSeconds);
    return text.toUtf8();
}

QString writeAtomically(const QString &fileName, const QByteArray &text)
{
    // QSaveFile writes a temporary file in the same directory and renames it on commit.
    QSaveFile file(fileName);
    // The order matters: each part runs only if the one before it succeeded, and a short write
    // counts as a failure. Without a commit QSaveFile drops its temporary file, so an existing
    // fileName keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString());
    return {};
}
