#pragma once

#include <sys/types.h>
#include <chrono>
#include <xcb/xcb.h>

// Watches an X display, from outside, for the moment a process maps its first
// top-level window, so that the programs measured need no hook of their own.
class MapWatcher
{
public:
    // Connects to $DISPLAY; exits with a message when there is none.
    MapWatcher();
    ~MapWatcher();
    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    // Blocks until a top-level window whose _NET_WM_PID is pid is mapped; false
    // after timeoutMs without one.
    bool waitForWindowOf(pid_t pid, int timeoutMs);

private:
    bool belongsTo(xcb_window_t window, pid_t pid);
    using Clock = std::chrono::steady_clock;
    xcb_generic_event_t *nextEvent(Clock::time_point deadline);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
};
