#pragma once

// Toolkit-internal (the terminal backend): while a terminal shows the screen, lines the
// program prints would land inside the screen and be lost at its next repaint. They are
// kept instead, in memory, and written to the terminal, in order, once it is given back.

// From now on keeps what is written to standard output, and to standard error where that
// is the same terminal (both into one store, so their order holds). False, with nothing
// changed, when the store cannot be made. Does nothing while already keeping.
bool TS_KeepOutput();

// Puts standard output and error back and writes what was kept to standard output. Only
// system calls that are safe in a signal handler; nothing while nothing is kept. What the
// C streams still buffer is the caller's to flush first.
void TS_ReplayKeptOutput();
