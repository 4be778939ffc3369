#pragma once

#include <string>
#include <vector>

// The desktop's opener (xdg-open, looked up in PATH), run on an address in a process
// of its own; the program learns afterwards whether it succeeded.

// Starts the opener on url, its input and output on /dev/null; false when it could not
// be started.
bool TS_StartOpener(const std::string &url);
// True while an opener started here has not been handed back by TS_FailedOpeners.
bool TS_OpenerRunning();
// The addresses whose openers have ended with a failure (a non-zero status or a signal)
// since the last call. An opener's end wakes the event loop.
std::vector<std::string> TS_FailedOpeners();
