// bench_startup [ROUNDS]: launch to window first shown, and peak memory, of testtool
// against a minimal Qt Widgets program, both launched ROUNDS times (default 30), taking
// turns, on the X display of $DISPLAY (bench/run provides one with tests/support/with-xvfb).
#include "launch.h"
#include "mapwatcher.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int settleMs = 300;

// One of the two programs and what its launches measured.
struct Contender
{
    const char *program;
    std::vector<double> milliseconds;
    std::vector<double> kibibytes;

    void launch(MapWatcher &watcher)
    {
        const Launch launch = launchUntilShown(watcher, program, settleMs);
        milliseconds.push_back(launch.millisecondsToShown);
        kibibytes.push_back(double(launch.peakKibibytes));
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    MapWatcher watcher;
    Contender contenders[] = {{TESTTOOL_EXECUTABLE, {}, {}}, {MINIMAL_EXECUTABLE, {}, {}}};
    // Once each first, so that both find the same warm caches.
    for (Contender &contender : contenders)
        launchUntilShown(watcher, contender.program, settleMs);
    // Taking turns, each goes first in every other round.
    for (int round = 0; round < rounds; ++round)
        for (int turn = 0; turn < 2; ++turn)
            contenders[(round + turn) % 2].launch(watcher);

    const Contender &product = contenders[0], &minimal = contenders[1];
    const double productMs = median(product.milliseconds), minimalMs = median(minimal.milliseconds);
    const double productMiB = median(product.kibibytes) / 1024, minimalMiB = median(minimal.kibibytes) / 1024;
    std::printf("result\tstart-up to window shown, median of %d\ttesttool %.1f ms, minimal %.1f ms\t%.2f\t<= 1.30\n",
                rounds, productMs, minimalMs, productMs / minimalMs);
    std::printf("result\tpeak memory, median of %d\ttesttool %.1f MiB, minimal %.1f MiB\t%.2f\t-\n", rounds,
                productMiB, minimalMiB, productMiB / minimalMiB);
    return 0;
}
