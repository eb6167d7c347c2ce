#pragma once

#include "testprocess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// One configuration home (XDG_CONFIG_HOME) for instances of the tool and for the server a
// private bus starts for them: both channels pointed at one database, in owner-only files.
class ToolHome
{
public:
    // Writes the direct channel's and the server's connection string; false when it could not.
    bool configure(const QString &connectionString) { return configure(connectionString, connectionString); }
    // The same with another database for the server.
    bool configure(const QString &directConnectionString, const QString &serverConnectionString);
    QString path() const { return m_dir.path(); }
    // Where a private bus for this home listens.
    QString busSocket() const { return m_dir.filePath(QStringLiteral("bus")); }

private:
    QTemporaryDir m_dir;
};

// One instance of the tool in a process of its own (the clickonce helper), in an
// environment of the test's choosing: it opens the window, waits for the word, clicks once.
class ToolInstance
{
public:
    ToolInstance(const QProcessEnvironment &environment, const QStringList &arguments);

    // Whether the window is up and waiting; false when the process failed first.
    bool waitUntilReady();
    void click();
    // What its error box said, empty when none opened; nothing when the process failed.
    std::optional<QString> box();
    QString errorString() const { return m_process.errorString(); }

private:
    TestProcess m_process;
};
