/*
 * Rewrites a bus address so that the programs it starts leave their standard error in a temporary
 * file, and builds the failure message from that file. capturingAddress has to come before the
 * attempt to connect and failureMessage after it, since each new address empties the file. The
 * process ids noted by the shell are collected at the next call, when ended programs are reaped.
 */
#include "programerrors.h"

#include "busaddress.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/wait.h>

namespace {

// Notes its process id, sends the program's standard error, and the shell's own when the
// program cannot be started, to the file; exec keeps the program the process that libdbus
// started.
const QString captureScript = QStringLiteral("echo $$ >>\"$2\"; exec 2>\"$1\"; shift 2; exec \"$@\"");

QString sshDestination(const QStringList &command)
{
    // The destination is taken as the argument after "--": ssh, -T, --, box gives "box". Without
    // that separator, or with nothing after it, the result is empty.
    if (command.isEmpty() || !command.first().endsWith(QLatin1String("ssh")))
        return {};
    const qsizetype end = command.indexOf(QLatin1String("--"));
    return end > 0 ? command.value(end + 1) : QString();
}

} // namespace

QString ProgramErrors::capturingAddress(const QString &address)
{
    std::optional<QList<busaddress::Entry>> entries = busaddress::parse(address);
    // The files are opened once and then reused. If one cannot be created, the plain address is
    // returned, so connecting still works, only without the captured output.
    if (!entries || (!m_file.isOpen() && !m_file.open()) || (!m_pidFile.isOpen() && !m_pidFile.open()))
        return address;
    // Must come before the id file is emptied, or the programs started since the last call would
    // be forgotten and never waited for.
    reapEnded();
    m_file.resize(0);
    m_pidFile.resize(0);
    m_sshDestination.clear();
    bool wrapped = false;
    for (busaddress::Entry &entry : *entries) {
        const QStringList command = busaddress::command(entry);
        if (command.isEmpty())
            continue;
        if (m_sshDestination.isEmpty())
            m_sshDestination = sshDestination(command);
        // The "sh" after the script becomes $0, the two file names become $1 and $2, and the
        // script's shift leaves just the original command for exec.
        entry = busaddress::exec(QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), captureScript,
                                     QStringLiteral("sh"), m_file.fileName(), m_pidFile.fileName()}
            + command);
        wrapped = true;
    }
    return wrapped ? busaddress::format(*entries) : address;
}

// libdbus never waits for the programs it starts: each one that ended would stay a zombie
// until the window exits.
void ProgramErrors::reapEnded()
{
    QFile pids(m_pidFile.fileName());
    if (pids.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : pids.readAll().split('\n')) {
            // The empty piece after the last newline converts to 0 and is dropped. Only positive
            // ids may reach waitpid, where 0 and negative numbers mean groups of children.
            const int pid = line.toInt();
            if (pid > 0 && !m_started.contains(pid))
                m_started << pid;
        }
    }
    // With WNOHANG, 0 means still running, so the id is kept for the next call. An id that was
    // just reaped, or is no child of ours (-1), is removed.
    m_started.removeIf([](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

QString ProgramErrors::failureMessage(const QString &busMessage) const
{
    QFile file(m_file.fileName());
    if (m_file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return busMessage;
    QString output = QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r')).trimmed();
    if (output.isEmpty())
        return busMessage;
    // Without a known destination the advice shows the placeholder HOST.
    const QString host = m_sshDestination.isEmpty() ? QStringLiteral("HOST") : m_sshDestination;
    if (output.contains(QLatin1String("Host key verification failed")))
        output += QLatin1Char('\n')
            + QCoreApplication::translate("ProgramErrors",
                                          "To accept the server host's key, connect once in a terminal: ssh %1")
                  .arg(host);
    else if (output.contains(QLatin1String("Permission denied")))
        output += QLatin1Char('\n')
            + QCoreApplication::translate("ProgramErrors",
                                          "The server host must accept your key without a password: ssh-copy-id %1")
                  .arg(host);
    return output;
}
