#pragma once

#include <string>

#include "ts_widget.h"

struct TS_Window;

// A keyboard drawn on the screen, for typing with a game controller: a line showing the
// text and a grid of the code page's characters (or of digits) with Space, Del, Shift,
// Done and Cancel. The arrows move over the grid, Enter presses the key there,
// Backspace deletes, F2 (the controller's Y) toggles Shift, F10 (Start) is Done and
// Escape (B) is Cancel. Every key reaches the target, an input box that is editing, as
// the same key typed would: typed text, Backspace, then Enter to confirm or Escape to
// cancel, so the target's own rules (its length, the characters it takes) apply.

enum TS_OnScreenLayout {
    TS_ONSCREEN_TEXT = 0,
    TS_ONSCREEN_NUMBER = 1,
};

struct TS_OnScreenKeyboard : TS_Widget {
    TS_Widget *target = nullptr;        // not owned
    const std::string *text = nullptr;  // the target's text, shown; not owned
    int layout = TS_ONSCREEN_TEXT;
    int row = 0, column = 0;  // the key under the cursor
    bool shift = false;
    bool finished = false;  // Done or Cancel has reached the target
};

extern const TS_WidgetClass ts_onscreen_keyboard_class;

// Opens the keyboard's window on top, typing into target and showing text (both must
// outlive the window). The window closes after Done or Cancel; closed any other way, it
// cancels first.
TS_Window *TS_OpenOnScreenKeyboard(TS_Widget *target, const std::string *text, int layout);
