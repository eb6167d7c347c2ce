// Holds a TestProcess running sleep, prints the sleep's process id and waits to be killed:
// what a test that dies leaves of the processes it started.
#include "testprocess.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    if (!sleeper.waitForStarted(30000))
        return 1;
    std::printf("%lld\n", static_cast<long long>(sleeper.processId()));
    std::fflush(stdout);
    return app.exec();
}
