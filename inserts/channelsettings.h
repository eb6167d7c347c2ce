#pragma once

class TADOQuery;
class TDCOMConnection;

// The deployment's settings, read once at start-up and given to a channel as values. A
// refused file is latched in the channel it was for, whose every use then shows the reason.
// Each channel's in a file of its own, so that a program of one channel links nothing of the
// other's.
void applyDirectSettings(TADOQuery &query);
void applyAppServerSettings(TDCOMConnection &connection);
