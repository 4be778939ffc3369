#pragma once

// Typing with a game controller on the on-screen keyboard (ts_onscreen_keyboard.h), as a
// player does: the D-pad to a key, then A.
#include <gtest/gtest.h>

#include "dialog_steps.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_onscreen_keyboard.h"
#include "virtual_controller.h"

namespace tamber_test {

// The on-screen keyboard of the active window, or null.
inline TS_OnScreenKeyboard *ActiveOnScreenKeyboard() {
    TS_Window *top = TS_GetActiveWindow();
    return top == nullptr ? nullptr
                          : FindWidget<TS_OnScreenKeyboard>(top, [](TS_OnScreenKeyboard *) { return true; });
}

// Moves the keyboard's cursor along its rows with the D-pad (right, and down after each
// row) to the key showing the glyph, and presses A there. The pad's buttons are those
// of the virtual game controller's mapping.
inline void TypeOnScreen(VirtualController &pad, unsigned char glyph) {
    constexpr int A = 0, DPAD_DOWN = 12, DPAD_RIGHT = 14;
    TS_OnScreenKeyboard *keyboard = ActiveOnScreenKeyboard();
    ASSERT_NE(keyboard, nullptr);
    for (int presses = 0; presses < 200; ++presses) {
        const int x = keyboard->x + keyboard->column * 3 + 1;
        const int y = keyboard->y + 2 + keyboard->row;
        if (CellGlyph(x, y) == glyph) {
            pad.Click(A);
            return;
        }
        pad.Click(DPAD_RIGHT);
        if (keyboard->column == 0) {
            pad.Click(DPAD_DOWN);
        }
    }
    FAIL() << "no key shows glyph " << int{glyph};
}

}  // namespace tamber_test
