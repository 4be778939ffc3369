#pragma once

#include "ts_screen.h"

// Which part of the 80 x 25 screen a terminal shows, and where (toolkit-internal: the
// terminal backend's). A terminal of at least the screen's size shows it whole, centred;
// 80 x 24 is enough while the screen's last row is the desktop's empty bottom bar. A
// smaller one shows a view that follows the focus and keeps the active window (its
// title first) in sight as far as it fits, marking each edge beyond which more lies.

// Below this the terminal shows only a note asking for more room.
constexpr int TS_TERMINAL_MIN_COLS = 40;
constexpr int TS_TERMINAL_MIN_LINES = 12;

struct TS_TerminalView {
    int x = 0, y = 0;        // the first screen cell shown
    int w = 0, h = 0;        // how many cells are shown across and down
    int left = 0, top = 0;   // the terminal cell that shows screen cell (x, y)
    int rows = TS_SCREEN_H;  // the screen's rows taken into account (24 or 25)

    // Whether more of the screen lies beyond each edge.
    bool MoreLeft() const { return x > 0; }
    bool MoreRight() const { return x + w < TS_SCREEN_W; }
    bool MoreAbove() const { return y > 0; }
    bool MoreBelow() const { return y + h < rows; }
    bool operator==(const TS_TerminalView &) const = default;
};

// 1 when the screen's last row holds only the desktop's empty bottom bar.
bool TS_LastRowIsBlankBar(const unsigned char *cells);

// The view for a terminal of cols x lines (at least the minimum) showing the first
// rows rows of the screen; previous is the view shown before, from which a view
// moves only as far as the focus asks.
TS_TerminalView TS_PlaceTerminalView(int cols, int lines, int rows, const TS_ScreenFocus &focus,
                                     const TS_TerminalView &previous);
