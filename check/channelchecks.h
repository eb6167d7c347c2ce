#pragma once

#include "boundedchannel.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TADOQuery;
class ServerChannel;

// What a check sends on a channel.
struct CheckTarget
{
    QString number;
    QString name;
    // Sent instead of the TEST_P insert; then nothing is read back or deleted.
    std::optional<QString> statement;
    bool keep = false;
};

// The direct channel's steps: open, insert, read back on the same connection, delete.
std::function<void(StepLog &)> directChannelSteps(std::shared_ptr<TADOQuery> query, CheckTarget target);

// The server channel's steps: reach (and so start) the server, insert, read back by the
// server on its own database, delete.
std::function<void(StepLog &)> appServerChannelSteps(std::shared_ptr<ServerChannel> server, CheckTarget target);

// What a step given up at the timeout adds to "no answer within N s" on each channel.
QString directLateAnswer(const QString &step);
QString appServerLateAnswer(const QString &step);
