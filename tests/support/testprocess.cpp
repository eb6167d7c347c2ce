#include "testprocess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

TestProcess::TestProcess(QObject *parent) : QProcess(parent)
{
    setChildProcessModifier([parent = ::getpid()] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test ended between the fork and the line above: nobody would kill us.
        if (::getppid() != parent)
            ::_exit(127);
    });
    connect(this, &QProcess::started, this, [this] { m_group = processId(); });
}

TestProcess::~TestProcess()
{
    endGroup();
}

bool TestProcess::endGroup(int graceMs)
{
    if (m_group == 0)
        return true;
    if (graceMs > 0 && state() != QProcess::NotRunning) {
        ::kill(pid_t(-m_group), SIGTERM);
        waitForFinished(graceMs);
    }
    // What the group still holds once its leader is gone goes too; the group's number is
    // not given to another process while any member lives.
    ::kill(pid_t(-m_group), SIGKILL);
    const bool ended = state() == QProcess::NotRunning || waitForFinished(10000);
    m_group = 0;
    return ended;
}
