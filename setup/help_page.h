#pragma once

#include "ts_window.h"

// Gives the window the address of its help page ("setup-sound"), which F1 opens; the
// window gets none when no help pages are found.
void SetWindowHelpPage(TS_Window *window, const char *page);
