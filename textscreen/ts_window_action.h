#pragma once

#include <string>

#include "ts_keys.h"
#include "ts_widget.h"

struct TS_Window;

// A key-labelled button of a window's action bar, drawn as " KEY=Label " (while the last
// input came from a game controller, KEY is the name of its button that gives the key,
// where one does: " B=Close "). Its key (in either case) or a left click emits "pressed".
struct TS_WindowAction : TS_Widget {
    std::string label;
    KeyCode key = 0;
};

extern const TS_WidgetClass ts_window_action_class;

TS_WindowAction *TS_NewWindowAction(KeyCode key, const char *label);
// "Close" on Escape: closes the window.
TS_WindowAction *TS_NewWindowEscapeAction(TS_Window *window);
// "Abort" on Escape: closes the window.
TS_WindowAction *TS_NewWindowAbortAction(TS_Window *window);
// "Select" on Enter: gives Enter to the window's content (not to its key listener).
TS_WindowAction *TS_NewWindowSelectAction(TS_Window *window);
