#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "headless_screen.h"
#include "ts_conditional.h"
#include "ts_table.h"
#include "ts_widget.h"
#include "ts_window.h"

// Driving open windows as a user does and reading what they show, for tests that run
// the toolkit under the dummy video driver (the screen open, see headless_screen.h).
namespace tamber_test {

// Every row of the screen as text, each followed by '\n'.
std::string Screen();

// Whether any row of the screen shows text.
bool Shown(const std::string &text);

// The first row that shows text, or -1.
int RowOf(const std::string &text);

// A key pressed times times, each through SDL's queue and the event loop's dispatch,
// then a redraw.
void Press(SDL_Scancode scancode, int times = 1);

// A key pressed once through SDL's queue and the event loop's dispatch, without a
// redraw.
void DispatchKey(SDL_Scancode scancode);

// A click at cell (x, y): the mouse's move there ends one round of dispatching, the
// button press is taken in the next. No redraw.
void Click(int x, int y, int button = SDL_BUTTON_LEFT);

// Redraws the desktop and reads the widget's cells (its first row) as text.
std::string DrawnText(const TS_Widget *widget);

// Text typed (into an input box that is being edited), dispatched, then a redraw.
void Type(const char *utf8);

// Closes every open window, the active one first.
void CloseWindows();

// The text screen open for each test (SetUp checks it) and the windows a test leaves
// open closed at its end.
class ScreenTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(screen.ok()); }
    void TearDown() override { CloseWindows(); }

    HeadlessScreen screen;
};

// Opens a window the way a button's callback does (no widget, no user data), draws the
// desktop and returns the window the call put on top.
TS_Window *OpenDialog(void (*open)(TS_Widget *, void *));

// Ends a death test's child process: the windows closed, the screen printed to stderr
// when ok is false, and exit status 0 when ok, else 1.
[[noreturn]] void ExitWithScreen(bool ok);

// A new window at the top left of the screen, below the desktop's title row, without
// actions (whose bar would widen what it holds).
TS_Window *NewBareWindow(const char *title);

// Lays out and draws the widget alone at (x, y), w columns wide (0: its natural width).
void DrawWidgetAt(TS_Widget *widget, int x, int y, unsigned int w = 0);

// A signal callback that counts: user_data points at the int it increments.
void Count(TS_Widget *widget, void *user_data);

// The deepest focused widget below widget, through tables and conditionals: what the
// keys act on.
TS_Widget *FocusedLeaf(TS_Widget *widget);

// Moves the focus to target with the arrow keys, as a user would: Down while the focused
// widget is above the target, otherwise the key given (Right along a row, Up towards a
// target above); false when 40 presses do not reach it.
bool MoveFocusTo(TS_Widget *window, TS_Widget *target, SDL_Scancode otherwise);

// The first widget of the kind below widget (widget included), through tables and
// conditionals, for which match holds; null when there is none.
template <typename Kind, typename Match>
Kind *FindWidget(TS_Widget *widget, Match match) {
    if (auto *found = dynamic_cast<Kind *>(widget); found != nullptr && match(found)) {
        return found;
    }
    if (auto *table = dynamic_cast<TS_Table *>(widget)) {
        for (TS_Widget *cell : table->widgets) {
            if (TS_TableCellIsWidget(cell)) {
                if (Kind *found = FindWidget<Kind>(cell, match)) {
                    return found;
                }
            }
        }
    }
    if (auto *conditional = dynamic_cast<TS_Conditional *>(widget)) {
        return FindWidget<Kind>(conditional->child, match);
    }
    return nullptr;
}

}  // namespace tamber_test
