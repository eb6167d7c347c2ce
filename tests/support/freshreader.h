#pragma once

#include <QString>
#include <QStringList>

// TEST_P's part numbers, read through a connection of their own: the fixture's reader
// does not outlive a server restart.
QStringList partNumbersThroughNewConnection(const QString &connectionString);
