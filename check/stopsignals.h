#pragma once

// SIGTERM and SIGINT, blocked in every thread, taken by one of their own that stops the run
// (stopOnSignal), so that the check cancels, tidies up and answers. Called first in main,
// before any other thread starts.
void watchStopSignals();
