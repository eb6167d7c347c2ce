#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// The standard error of the programs that a unixexec: bus address starts. libdbus lets
// them inherit the window's, where nobody reads it, and reports their failure only as a
// connection that closed; ssh says why ("Permission denied", "Host key verification
// failed"). Each program runs under /bin/sh with its standard error sent to a file of
// ours, emptied at each attempt and read when the attempt fails.
class ProgramErrors
{
public:
    // The address to connect to in place of address: its unixexec: entries run their
    // command through the shell. Unchanged when it starts no program, or cannot be parsed.
    QString capturingAddress(const QString &address);
    // The message for a failed connection: what the programs wrote, with what to do for
    // the failures of ssh that need the user; busMessage when they wrote nothing.
    QString failureMessage(const QString &busMessage) const;

private:
    void reapEnded();

    QTemporaryFile m_file;
    // Where the shell writes its process id, which the program keeps.
    QTemporaryFile m_pidFile;
    QList<int> m_started;
    // The destination of an ssh command of the address, for the advice.
    QString m_sshDestination;
};
