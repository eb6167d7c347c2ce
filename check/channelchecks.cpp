/*
 * Builds the functions that run one check over a channel: open or reach, insert, read, delete, or
 * a single statement given in place of the last three. Each step goes through StepLog::run(),
 * which turns an odbc::Error into false, so these functions steer by return values and by
 * stopped(). The row-may-be-stored flag is raised before the insert and lowered only when the
 * insert failed by itself or a delete went through, so a channel given up in between still tells
 * of its row.
 */
#include "channelchecks.h"

#include "checkstatements.h"
#include "comparison.h"
#include "composition.h"
#include "serverchannel.h"
#include "tadoquery.h"

namespace {

using Result = StepReport::Result;

// The row read back compared with what was sent. Returns false when it is not there.
bool compareRow(const QList<QStringList> &rows, const CheckTarget &target, StepReport &report)
{
    // The report is left untouched here: each caller sets its own result and message for a missing
    // row.
    if (rows.isEmpty())
        return false;
    // value() gives an empty string for a column that is not there, where at() would read out of
    // range.
    const QStringList &row = rows.first();
    report.differences = differences(QStringLiteral("PNUMBER"), target.number, row.value(0))
        + differences(QStringLiteral("PNAME"), target.name, row.value(1));
    report.result = report.differences.isEmpty() ? Result::StoredExactly : Result::StoredDifferently;
    return true;
}

// An error leaves through StepLog::run(), so the warnings are taken over only from a statement
// that succeeded.
void runDirect(TADOQuery &query, const QString &statement, StepReport &report)
{
    query.Close();
    query.setSQLText(statement);
    query.ExecSQL();
    report.warnings = query.Warnings;
}

void runOnServer(ServerChannel &server, const QString &statement, StepReport &report)
{
    report.warnings = server.execute(statement);
}

// On PostgreSQL 14 and later the server checks, while a statement runs, that its client is
// still there, and cancels the statement of one killed: a check stopped by SIGKILL in the
// middle of its insert leaves no row. Older servers do not know the setting.
void cancelWhenClientGone(TADOQuery &query)
{
    if (query.DatabaseProduct().compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0)
        return;
    // On an older server the where clause is false, so set_config() is not evaluated and cannot
    // fail on the unknown name: 13.5 reports 130005 and is passed over. The last argument, false,
    // makes the setting last for the session instead of the current transaction.
    query.Query(QStringLiteral("select set_config('client_connection_check_interval', '1000', false) "
                               "where current_setting('server_version_num')::int >= 140000"));
}

// The check's own row deleted; once more if the run was stopped during the first try, whose
// cancel may have been what ended it.
bool deleteRow(StepLog &log, const std::function<void(StepReport &)> &work)
{
    // A delete that fails without a stop is not tried again. Each try adds a report named
    // "delete".
    const bool deleted = log.run(QStringLiteral("delete"), work);
    return deleted || (log.stopped() && log.run(QStringLiteral("delete"), work));
}

} // namespace

// The query is captured by shared pointer, so it lives at least as long as the function returned,
// even on a channel that is given up and still running.
std::function<void(StepLog &)> directChannelSteps(std::shared_ptr<TADOQuery> query, CheckTarget target)
{
    return [query, target](StepLog &log) {
        // Set before the open, so that a stop has something to call from the first step on.
        log.setCanceller(query->canceller());
        if (!log.run(QStringLiteral("open"), [&](StepReport &) {
                query->Open();
                // Part of the open step: an odbc::Error from here counts as a failure to open and
                // ends the channel.
                cancelWhenClientGone(*query);
            }))
            return;
        if (target.statement) {
            log.run(QStringLiteral("statement"),
                    [&](StepReport &report) { runDirect(*query, TrimBlanks(*target.statement), report); });
            return;
        }
        // A cancelled insert may still have stored the row: it is deleted all the same.
        log.setRowMayBeStored(!target.keep);
        // Only an insert that failed with no stop under way ends the channel here, its row taken
        // as not stored.
        if (!log.run(QStringLiteral("insert"), [&](StepReport &report) {
                runDirect(*query, composeDirectStatement(target.number, target.name), report);
            })
            && !log.stopped()) {
            log.setRowMayBeStored(false);
            return;
        }
        // After a stop, the time left is kept for the delete.
        if (!log.stopped())
            log.run(QStringLiteral("read"), [&](StepReport &report) {
                    if (!compareRow(query->Query(composeReadBack(target.number)), target, report)) {
                    report.result = Result::StoredDifferently;
                    report.message = QStringLiteral("The row inserted is not in TEST_P: read on the same connection, "
                                                    "no row has part number %1")
                                         .arg(QuoteLiteral(target.number));
                }
            });
        if (target.keep)
            return;
        // The flag stays up while the delete runs and drops only once a try has succeeded.
        log.setRowMayBeStored(
            !deleteRow(log, [&](StepReport &report) { runDirect(*query, composeDelete(target.number), report); }));
    };
}

// Sets no canceller: a stop lets the call under way end by itself.
std::function<void(StepLog &)> appServerChannelSteps(std::shared_ptr<ServerChannel> server, CheckTarget target)
{
    return [server, target](StepLog &log) {
        if (!log.run(QStringLiteral("open"), [&](StepReport &) { server->reach(); }))
            return;
        if (target.statement) {
            log.run(QStringLiteral("statement"),
                    [&](StepReport &report) { runOnServer(*server, TrimBlanks(*target.statement), report); });
            return;
        }
        log.setRowMayBeStored(!target.keep);
        if (!log.run(QStringLiteral("insert"), [&](StepReport &report) {
                runOnServer(*server, composeAppServerStatement(target.number, target.name), report);
            })
            && !log.stopped()) {
            log.setRowMayBeStored(false);
            return;
        }
        log.run(QStringLiteral("read"), [&](StepReport &report) {
            // No value means that the server cannot query at all; an empty list means that it
            // looked and found no row. An unverified row is still deleted below.
            const std::optional<QList<QStringList>> rows = server->query(composeReadBack(target.number));
            if (!rows) {
                report.result = Result::NotVerified;
                report.message = QStringLiteral("Not verified: the server cannot read its row back (it has no "
                                                "Query call)");
                return;
            }
            if (!compareRow(*rows, target, report)) {
                report.result = Result::StoredDifferently;
                report.message = QStringLiteral("The row inserted is not in TEST_P: read by the server on its own "
                                                "database, no row has part number %1")
                                     .arg(QuoteLiteral(target.number));
            }
        });
        if (target.keep)
            return;
        log.setRowMayBeStored(
            !deleteRow(log, [&](StepReport &report) { runOnServer(*server, composeDelete(target.number), report); }));
    };
}

// The note starts with a semicolon because it is appended to the stop words, and the summary line
// keeps only what stands before the first semicolon. Steps that change no row add nothing.
QString directLateAnswer(const QString &step)
{
    if (step == QLatin1String("insert"))
        return QStringLiteral("; the database may still store the row, if it answers late");
    if (step == QLatin1String("statement"))
        return QStringLiteral("; the database may still run the statement, if it answers late");
    if (step == QLatin1String("delete"))
        return QStringLiteral("; the row may be left in TEST_P, unless the database deletes it when it answers late");
    return {};
}

QString appServerLateAnswer(const QString &step)
{
    if (step == QLatin1String("insert"))
        return QStringLiteral("; the server cannot take the statement back: it may still store the row, if it "
                              "answers late");
    if (step == QLatin1String("statement"))
        return QStringLiteral("; the server cannot take the statement back: it may still run it, if it answers late");
    if (step == QLatin1String("delete"))
        return QStringLiteral("; the row may be left in TEST_P, unless the server deletes it when it answers late");
    return {};
}
