#pragma once

#include <QProcess>

// A process that a test starts and that ends with the test, and everything it starts with
// it: it leads a process group of its own, which the destructor ends (SIGTERM, then
// SIGKILL), and the kernel kills it (PR_SET_PDEATHSIG) when the test dies first, however
// it dies. Used in place of QProcess for anything that could outlive the test; start it
// from the thread that lives longest (the main one): its end counts as the parent's.
class TestProcess : public QProcess
{
public:
    explicit TestProcess(QObject *parent = nullptr);
    ~TestProcess() override;

    // Ends the whole group: SIGTERM, SIGKILL after graceMs for what is left (at once for 0);
    // true once the process itself has ended.
    bool endGroup(int graceMs = 10000);

private:
    qint64 m_group = 0;
};
