/*
 * Drives the text-mode dialogs from tests: it pushes keys, clicks and text into the event queue,
 * lets the desktop dispatch them, and reads the result from the drawn screen. What is read is the
 * last drawing, so some helpers draw after their input, while DispatchKey and Click leave that to
 * the caller. Further helpers open and close windows, place a single widget, and find or move the
 * focus.
 */
#include "dialog_steps.h"

#include <cstdio>
#include <cstdlib>

#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_screen.h"
#include "ts_window.h"

namespace tamber_test {

std::string Screen() {
    std::string shown;
    for (int y = 0; y < TS_SCREEN_H; ++y) {
        shown += ScreenText(y) + "\n";
    }
    return shown;
}

bool Shown(const std::string &text) {
    return Screen().find(text) != std::string::npos;
}

// Gives the topmost row that contains the text, or -1 if there is none.
int RowOf(const std::string &text) {
    for (int y = 0; y < TS_SCREEN_H; ++y) {
        if (ScreenText(y).find(text) != std::string::npos) {
            return y;
        }
    }
    return -1;
}

void Press(SDL_Scancode scancode, int times) {
    for (int i = 0; i < times; ++i) {
        // Each key is dispatched before the next is pushed, so a later press acts on what the
        // earlier one changed.
        PushKey(scancode);
        TS_DispatchEvents();
    }
    TS_DrawDesktop();
}

void DispatchKey(SDL_Scancode scancode) {
    PushKey(scancode);
    TS_DispatchEvents();
}

void Click(int x, int y, int button) {
    PushClick(x, y, button);
    TS_DispatchEvents();
    TS_DispatchEvents();
}

std::string DrawnText(const TS_Widget *widget) {
    // Drawn before the widget's position and width are read, so that they belong to the current
    // layout.
    TS_DrawDesktop();
    return ScreenText(widget->x, widget->y, static_cast<int>(widget->w));
}

void Type(const char *utf8) {
    PushText(utf8);
    TS_DispatchEvents();
    TS_DrawDesktop();
}

void CloseWindows() {
    // Relies on each close making another window active, or none; otherwise the loop would not
    // end.
    while (TS_Window *window = TS_GetActiveWindow()) {
        TS_CloseWindow(window);
    }
}

void ExitWithScreen(bool ok) {
    // The screen is printed before the windows are closed, while it still shows the failure.
    if (!ok) {
        std::fprintf(stderr, "%s", Screen().c_str());
    }
    CloseWindows();
    std::exit(ok ? 0 : 1);
}

TS_Window *OpenDialog(void (*open)(TS_Widget *, void *)) {
    // The opener gets null for both the widget and the user data, so only one that needs neither
    // can be used here.
    open(nullptr, nullptr);
    TS_Window *window = TS_GetActiveWindow();
    TS_DrawDesktop();
    return window;
}

TS_Window *NewBareWindow(const char *title) {
    TS_Window *window = TS_NewWindow(title);
    TS_SetWindowPosition(window, TS_HORIZ_LEFT, TS_VERT_TOP, 0, 1);
    TS_SetWindowAction(window, TS_WINDOW_LEFT, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, nullptr);
    return window;
}

void DrawWidgetAt(TS_Widget *widget, int x, int y, unsigned int w) {
    TS_CalcWidgetSize(widget);
    widget->x = x;
    widget->y = y;
    // A width of 0 keeps the calculated one. Any other replaces it, which is why the size is
    // calculated first.
    if (w != 0) {
        widget->w = w;
    }
    TS_DrawWidget(widget);
}

void Count(TS_Widget *, void *user_data) {
    // A callback whose user data must point to an int that lives as long as the widget can call
    // it.
    ++*static_cast<int *>(user_data);
}

TS_Widget *FocusedLeaf(TS_Widget *widget) {
    if (auto *table = dynamic_cast<TS_Table *>(widget)) {
        for (TS_Widget *cell : table->widgets) {
            // The widget test comes first, so that focused is not read from a cell that holds no
            // widget. A table without a focused cell is returned itself.
            if (TS_TableCellIsWidget(cell) && cell->focused) {
                return FocusedLeaf(cell);
            }
        }
    }
    if (auto *conditional = dynamic_cast<TS_Conditional *>(widget)) {
        return FocusedLeaf(conditional->child);
    }
    return widget;
}

bool MoveFocusTo(TS_Widget *window, TS_Widget *target, SDL_Scancode otherwise) {
    // Goes down while the focus is above the target's row, and presses the other key once it is
    // level or below. The limit of 40 steps ends the search for a target that cannot be reached,
    // and the result is then false.
    for (int step = 0; step < 40 && !target->focused; ++step) {
        const TS_Widget *focused = FocusedLeaf(window);
        Press(focused->y < target->y ? SDL_SCANCODE_DOWN : otherwise);
    }
    return target->focused != 0;
}

}  // namespace tamber_test
