#pragma once

#include <QList>
#include <QString>

// Processes as /proc lists them, for the tests that end a process as a crash or a cut
// network would.
namespace processes {

// The live children of parent whose command name is name (any name when empty).
QList<int> children(int parent, const QString &name = {});
// The live processes whose environment holds entry ("NAME=value").
QList<int> withEnvironment(const QByteArray &entry);
// Kills pid and all its live descendants with SIGKILL and waits until none is left.
bool killTree(int pid);
// Waits until pid has exited (a zombie counts as exited).
bool waitUntilGone(int pid);

} // namespace processes
