#pragma once

class MapWatcher;

struct Launch
{
    // From just before the process is started to its first window mapped.
    double millisecondsToShown = 0;
    // The process's peak resident memory, from the kernel's account at its end.
    long peakKibibytes = 0;
};

// Starts program, waits until its window is shown, lets it run settleMs longer (it
// paints, the memory it needs to be on screen is in use), then ends it. Exits with a
// message when the program fails to show a window.
Launch launchUntilShown(MapWatcher &watcher, const char *program, int settleMs);
