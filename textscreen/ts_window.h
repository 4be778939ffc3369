#pragma once

#include <optional>
#include <string>

#include "ts_keys.h"
#include "ts_table.h"
#include "ts_widget.h"
#include "ts_window_action.h"

// A window: a one-column table with a frame, an optional title, up to three actions
// along its bottom edge, an anchor position, key and mouse listeners and a help
// address. Windows stack on the desktop; the top one is active and gets all input.

// How the anchor's y places the window.
enum TS_VertAlign {
    TS_VERT_TOP = 0,     // top edge at y
    TS_VERT_CENTER = 1,  // centred on y
    TS_VERT_BOTTOM = 2,  // bottom edge at y
};

// How the anchor's x places the window.
enum TS_HorizAlign {
    TS_HORIZ_LEFT = 0,
    TS_HORIZ_CENTER = 1,
    TS_HORIZ_RIGHT = 2,
};

// Action slots.
enum TS_WindowActionSlot {
    TS_WINDOW_LEFT = 0,
    TS_WINDOW_CENTER = 1,
    TS_WINDOW_RIGHT = 2,
};

struct TS_Window;

// Sees keys before the window's widgets; non-zero means handled.
typedef int (*TS_WindowKeyPressFunc)(TS_Window *window, KeyCode key, void *user_data);
// Sees clicks (at cell x, y) before the window's widgets; non-zero means handled.
typedef int (*TS_WindowMousePressFunc)(TS_Window *window, int x, int y, KeyCode button, void *user_data);

struct TS_Window : TS_Table {
    std::optional<std::string> title;
    int vert_align = TS_VERT_CENTER;
    int horiz_align = TS_HORIZ_CENTER;
    int anchor_x = 40, anchor_y = 12;
    TS_Widget *actions[3] = {nullptr, nullptr, nullptr};  // owned

    TS_WindowKeyPressFunc key_listener = nullptr;
    void *key_listener_data = nullptr;
    TS_WindowMousePressFunc mouse_listener = nullptr;
    void *mouse_listener_data = nullptr;

    // The frame, computed by TS_LayoutWindow.
    int window_x = 0, window_y = 0;
    unsigned int window_w = 0, window_h = 0;

    std::optional<std::string> help_url;

    bool closing = false;  // set while TS_CloseWindow runs, so that it runs once
};

// Opens a window on top of the stack (title may be null) with an untitled separator as
// its first row, Close on Escape at the left and Select on Enter at the right. The new
// window takes the focus. The desktop owns it until TS_CloseWindow.
TS_Window *TS_NewWindow(const char *title);
// Emits "closed", removes the window from the stack (the new top gets the focus) and
// destroys it with its widgets and actions. Closing a window that is closing or closed
// already (from a handler) does nothing. Closed from a handler while the window handles
// input (or draws, or changes the focus), the window leaves the stack at once but is
// destroyed when that input has been handled; nothing of it reacts to input meanwhile.
void TS_CloseWindow(TS_Window *window);
// Toolkit-internal: destroys a window already off the stack, its actions and widgets.
void TS_FreeClosedWindow(TS_Window *window);

void TS_SetWindowPosition(TS_Window *window, int horiz_align, int vert_align, int x, int y);
// Replaces (destroying) the action in the slot; action may be null. The action already
// in the slot is kept as it is; one in another slot of the window moves.
void TS_SetWindowAction(TS_Window *window, int slot, TS_Widget *action);
void TS_SetKeyListener(TS_Window *window, TS_WindowKeyPressFunc key_listener, void *user_data);
void TS_SetMouseListener(TS_Window *window, TS_WindowMousePressFunc mouse_listener, void *user_data);
// The address F1 opens (copied; null removes it).
void TS_SetWindowHelpURL(TS_Window *window, const char *help_url);

// Computes the frame and places the content and the actions.
void TS_LayoutWindow(TS_Window *window);
// Draws the frame, the content and the action bar (blue when active, else black).
void TS_DrawWindow(TS_Window *window);
// A key for the window: key listener, content, then actions. 1 when handled.
int TS_WindowKeyPress(TS_Window *window, KeyCode key);
// A mouse button at the current mouse cell: mouse listener, content, then actions.
int TS_WindowMousePress(TS_Window *window, KeyCode button);

// A window showing the formatted message with a centred Close action. A line wider
// than the screen is wrapped (after a blank or "/" where one fits), or, when the
// wrapped text would be too tall for the screen, shortened in the middle ("...").
TS_Window *TS_MessageBox(const char *title, const char *format, ...) __attribute__((format(printf, 2, 3)));
