#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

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
    QProcess m_process;
};
