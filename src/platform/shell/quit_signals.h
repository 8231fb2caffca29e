#pragma once
// Quit signals: SIGTERM, SIGINT and SIGHUP ask the program to quit as closing its window does
// (the frame ends, the store is closed, one line is logged) instead of ending it on the spot.
// The handler only records the signal; the frame loops poll QuitSignal(). A second signal of
// the same kind ends the program at once, for a quit that hangs.

#include <string>

namespace Quorvel::Platform {

void InstallQuitSignals();
// The quit signal received, or 0 while none has been.
int QuitSignal();
// "SIGTERM", "SIGINT", "SIGHUP", else "signal N".
std::string SignalName(int signal);

}  // namespace Quorvel::Platform
