#include "programerrors.h"

#include "busaddress.h"

#include <QFile>

namespace {

// Sends the program's standard error, and the shell's own when the program cannot be
// started, to the file; exec keeps the program the process that libdbus started.
const QString captureScript = QStringLiteral("exec 2>\"$1\"; shift; exec \"$@\"");

QString sshDestination(const QStringList &command)
{
    if (command.isEmpty() || !command.first().endsWith(QLatin1String("ssh")))
        return {};
    const qsizetype end = command.indexOf(QLatin1String("--"));
    return end > 0 ? command.value(end + 1) : QString();
}

} // namespace

QString ProgramErrors::capturingAddress(const QString &address)
{
    std::optional<QList<busaddress::Entry>> entries = busaddress::parse(address);
    if (!entries || (!m_file.isOpen() && !m_file.open()))
        return address;
    m_file.resize(0);
    m_sshDestination.clear();
    bool wrapped = false;
    for (busaddress::Entry &entry : *entries) {
        const QStringList command = busaddress::command(entry);
        if (command.isEmpty())
            continue;
        if (m_sshDestination.isEmpty())
            m_sshDestination = sshDestination(command);
        entry = busaddress::exec(QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), captureScript,
                                     QStringLiteral("sh"), m_file.fileName()}
            + command);
        wrapped = true;
    }
    return wrapped ? busaddress::format(*entries) : address;
}

QString ProgramErrors::failureMessage(const QString &busMessage) const
{
    QFile file(m_file.fileName());
    if (m_file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return busMessage;
    QString output = QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r')).trimmed();
    if (output.isEmpty())
        return busMessage;
    const QString host = m_sshDestination.isEmpty() ? QStringLiteral("HOST") : m_sshDestination;
    if (output.contains(QLatin1String("Host key verification failed")))
        output += QStringLiteral("\nTo accept the server host's key, connect once in a terminal: ssh %1").arg(host);
    else if (output.contains(QLatin1String("Permission denied")))
        output += QStringLiteral("\nThe server host must accept your key without a password: ssh-copy-id %1").arg(host);
    return output;
}
