#include "stopsignals.h"

#include "boundedchannel.h"

#include <csignal>
#include <pthread.h>
#include <thread>

void watchStopSignals()
{
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    // Threads started later inherit the mask: the signal waits for sigwait alone.
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    std::thread([stopping] {
        for (;;) {
            int signal = 0;
            if (sigwait(&stopping, &signal) == 0)
                stopOnSignal(signal);
        }
    }).detach();
}
