#include "ts_terminal_view.h"

#include <algorithm>

#include "ts_draw.h"

namespace {

constexpr unsigned char BAR_ATTR = 0x70;

// The first cell shown along one axis: a screen of length `screen` seen through a view
// of length `view`. The window's span [win_start, win_end) is centred when it fits;
// otherwise the view shows the window's start (its frame and title) as long as the focus
// stays in sight, else it moves from where it was just as far as the focus needs. Where
// the view cuts the screen, the focus keeps one cell from the edge, which carries the
// mark.
int PlaceAxis(int screen, int view, int previous, int win_start, int win_end, int focus) {
    if (view >= screen) {
        return 0;
    }
    int origin = std::clamp(previous, 0, screen - view);
    if (win_end > win_start && win_end - win_start <= view) {
        origin = win_start - (view - (win_end - win_start)) / 2;
    } else if (focus >= 0) {
        if (win_end > win_start && focus >= win_start && focus - win_start + 2 <= view) {
            origin = win_start;
        } else {
            origin = std::clamp(origin, focus - view + 2, focus - 1);
        }
    }
    return std::clamp(origin, 0, screen - view);
}

}  // namespace

// A window's shadow falling on the bar (as a window that fills the screen down to it
// casts) leaves it empty.
bool TS_LastRowIsBlankBar(const unsigned char *cells) {
    const unsigned char *row = cells + (TS_SCREEN_H - 1) * TS_SCREEN_W * 2;
    for (int x = 0; x < TS_SCREEN_W; ++x) {
        const unsigned char attr = row[x * 2 + 1];
        if ((row[x * 2] != ' ' && row[x * 2] != 0) || (attr != BAR_ATTR && attr != TS_SHADOW_ATTRIBUTE)) {
            return false;
        }
    }
    return true;
}

TS_TerminalView TS_PlaceTerminalView(int cols, int lines, int rows, const TS_ScreenFocus &focus,
                                     const TS_TerminalView &previous) {
    TS_TerminalView view;
    view.w = std::min(cols, TS_SCREEN_W);
    view.h = std::min(lines, rows);
    view.rows = rows;
    const SDL_Rect &win = focus.window;
    const int focus_x = focus.cell ? focus.cell->x : -1;
    const int focus_y = focus.cell ? focus.cell->y : -1;
    view.x = PlaceAxis(TS_SCREEN_W, view.w, previous.x, win.x, win.x + win.w, focus_x);
    view.y = PlaceAxis(rows, view.h, previous.y, win.y, win.y + win.h, focus_y);
    view.left = (cols - view.w) / 2;
    view.top = (lines - view.h) / 2;
    return view;
}
