#pragma once

#include <SDL.h>

#include "ts_backend.h"
#include "ts_input.h"
#include "ts_keys.h"
#include "ts_terminal_keys.h"

// The terminal backend (toolkit-internal: only the screen and input modules use it): the
// 80 x 25 cells drawn with curses, centred in the terminal on standard input and output,
// and keys, text and mouse clicks read from it. Whenever the program ends (normally, on a
// signal, through a fatal error) the terminal is given back as it was.

// Opens on the terminal of standard input and output; refuses when either is no
// terminal, or the terminal type is unknown (saying so on standard error) or cannot place
// the cursor (TERM=dumb). Escape arrives after 25 ms (unless ESCDELAY says otherwise);
// Escape with a character right behind it is that character's key with Alt. A terminal
// smaller than the screen shows a view of it (ts_terminal_view.h); one below 40 x 12
// shows a note and drops what is typed. Without UTF-8 only ASCII is sent.
extern const TS_Backend ts_terminal_backend;

// The colour of a terminal with colors colours that shows c best: c itself as 0xRRGGBB
// on a direct-colour terminal, else the nearest entry of the 256-colour cube and grey
// ramp, else the nearest of the 16 basic colours (taken as the text screen's own
// defaults in their terminal order); with 8 colours a bright one's basic colour (drawn
// bold).
int TS_NearestTerminalColor(SDL_Color c, int colors);
