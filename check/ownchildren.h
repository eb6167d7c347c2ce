#pragma once

// Ends (SIGTERM) every process whose parent is this one: the programs that a unixexec: bus
// address started (ssh, say) for a channel the check gave up on. Left, they would outlive the
// check, one more each run of a monitor.
void endOwnChildren();
