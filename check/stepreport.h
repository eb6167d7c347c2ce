#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One character where what was stored differs from what was sent; a side without a
// character there is empty (the stored value is shorter, or longer).
struct Difference
{
    QString column;
    qsizetype position; // counted in characters from 1
    std::optional<char32_t> sent;
    std::optional<char32_t> stored;
};

// How one step of one channel ended.
struct StepReport
{
    enum class Result {
        Done,              // ran, nothing to compare
        StoredExactly,     // read back: as sent
        StoredDifferently, // read back: changed, or not there
        NotVerified,       // stored, but the row could not be read back
        Failed,            // the channel's, the database's or the server's message
        NoAnswer,          // given up at the timeout
        Stopped,           // under way when SIGTERM or SIGINT stopped the check
    };

    QString channel; // "direct" or "appserver"
    QString step;    // "open", "insert", "read", "delete" or "statement"
    Result result = Result::Done;
    double milliseconds = 0;
    QString sqlState;
    QString message;
    // The tool's own explanation of a failure: path, layer (codes) and what to change.
    QString path;
    QString layer;
    QString fix;
    // What the database said beside success, in its words.
    QStringList warnings;
    QList<Difference> differences;
};

// The exit status a step asks for: 0 all is well, 1 stored but not exactly as sent (or
// with a warning, or not verified), 2 failed, 3 stopped by a signal.
int statusOf(const StepReport &step);
