#pragma once

#include <SDL.h>

#include "ts_input.h"
#include "ts_keys.h"
#include "ts_screen.h"

// Toolkit-internal: where the cells are shown and where input comes from, the SDL window
// or a terminal. Only the screen and input modules (ts_screen.cpp, ts_input.cpp) reach a
// backend; everything above them speaks cells and KeyCodes. SDL's event queue is read by
// the input module in either backend (joystick events and other threads' wake-ups travel
// there), so a null input slot means "SDL's queue alone".
struct TS_Backend {
    // Opens the backend; false when it cannot be used here, with nothing left open.
    bool (*open)();
    void (*close)();
    // Sets palette entry index (0-15); cells show it from the next present on.
    void (*set_color)(int index, SDL_Color color);
    // Shows cells [x1, x2) x [y1, y2) of the buffer (80 x 25 cells of glyph and attribute);
    // blinking cells show only their background while blink_hidden is set.
    void (*present)(const unsigned char *cells, int x1, int y1, int x2, int y2, bool blink_hidden);
    // What has the focus, from the next present on.
    void (*set_focus)(const TS_ScreenFocus &focus);
    void (*set_title)(const char *title);
    // The mouse position in cells, within the screen; (-1, -1) while the pointer is over
    // no cell (a terminal before the first click and after each key).
    void (*mouse_position)(int *x, int *y);
    // Gives the user's terminal back at once, before a fatal message is printed.
    void (*release)();
    // Hands the screen over to a program that runs meanwhile (a game): a terminal as the
    // user had it, nothing drawn until resume, which takes it back for a whole repaint.
    void (*suspend)();
    void (*resume)();

    // The backend's next own input as TS_GetChar reports it (-1 none, 0 redraw, else a
    // KeyCode).
    KeyCode (*read_key)(TS_InputMode mode);
    // Waits until the backend has input, SDL's queue has an event, or timeout ms pass
    // (0 = no limit); input stays pending.
    void (*wait)(int timeout);
    // 1 when the modifier (TS_MOD_SHIFT, TS_MOD_CTRL, TS_MOD_ALT) is held.
    int (*modifier_state)(int which);
};

// SDL offers no descriptor to wait on for controllers: while one is attached, waits last at
// most this long so that it is read in time (50 times a second).
constexpr int TS_CONTROLLER_READ_PERIOD_MS = 20;

// The backend of the open screen; null while the screen is closed.
const TS_Backend *TS_CurrentBackend();
