#include "ownchildren.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The parent's process id from /proc/PID/stat, whose second field (the command) may hold
// blanks and parentheses: the fields after its last ')' are state, then parent.
pid_t parentOf(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    return fields.size() > 1 ? pid_t(fields.at(1).toLong()) : 0;
}

} // namespace

void endOwnChildren()
{
    const pid_t self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = pid_t(entry.toLong(&isPid));
        if (isPid && parentOf(entry) == self)
            ::kill(pid, SIGTERM);
    }
}
