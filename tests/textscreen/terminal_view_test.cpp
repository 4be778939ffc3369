// Which part of the screen a terminal of a given size shows, and how the view follows
// the focus; and what a terminal without UTF-8 is sent for each glyph.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ts_draw.h"
#include "ts_terminal_ascii.h"
#include "ts_terminal_view.h"

namespace {

constexpr SDL_Rect NO_WINDOW = {0, 0, 0, 0};
// The main menu's window and its first and last items.
constexpr SDL_Rect MENU = {23, 4, 35, 18};

TS_ScreenFocus Focus(int x, int y, SDL_Rect window) {
    return {TS_ScreenCell{x, y}, window};
}

struct ViewCase {
    const char *what;
    int cols, lines, rows;
    TS_ScreenFocus focus;
    TS_TerminalView previous;
    int x, y, w, h, left, top;
    bool left_mark, right_mark, up_mark, down_mark;
};

// clang-format off
const ViewCase VIEW_CASES[] = {
    {"80 x 25 shows it all", 80, 25, 25, Focus(25, 7, MENU), {}, 0, 0, 80, 25, 0, 0, false, false, false, false},
    {"larger: centred", 100, 30, 25, Focus(25, 7, MENU), {}, 0, 0, 80, 25, 10, 2, false, false, false, false},
    {"80 x 24 without the empty bottom bar", 80, 24, 24, Focus(25, 20, MENU), {}, 0, 0, 80, 24, 0, 0, false, false, false, false},
    {"80 x 24 with a used last row follows the focus down", 80, 24, 25, Focus(2, 24, NO_WINDOW), {}, 0, 1, 80, 24, 0, 0, false, false, true, false},
    {"80 x 24 with a used last row, focus at the top", 80, 24, 25, Focus(2, 3, NO_WINDOW), {}, 0, 0, 80, 24, 0, 0, false, false, false, true},
    {"50 x 15: a window that fits across is centred", 50, 15, 24, Focus(25, 7, MENU), {}, 16, 4, 50, 15, 0, 0, true, true, true, true},
    {"50 x 15: the window's top while the focus is in sight", 50, 15, 24, Focus(25, 17, MENU), {}, 16, 4, 50, 15, 0, 0, true, true, true, true},
    {"50 x 15: below that the focus leads, a cell from the edge", 50, 15, 24, Focus(25, 20, MENU), {0, 4}, 16, 7, 50, 15, 0, 0, true, true, true, true},
    {"50 x 15: the view stays while the focus is in it", 50, 15, 24, Focus(25, 12, NO_WINDOW), {0, 5}, 0, 5, 50, 15, 0, 0, false, true, true, true},
    {"50 x 15: a focus right of the view pulls it across", 50, 15, 24, Focus(70, 12, NO_WINDOW), {0, 5}, 22, 5, 50, 15, 0, 0, true, true, true, true},
    {"never beyond the screen", 50, 15, 24, Focus(79, 23, NO_WINDOW), {}, 30, 9, 50, 15, 0, 0, true, false, true, false},
    {"a window wider than the view: its left side while the focus is in sight, centred down", 40, 12, 24, Focus(12, 8, {5, 3, 60, 10}), {}, 5, 2, 40, 12, 0, 0, true, true, true, true},
    {"no focus: the view stays", 40, 12, 24, {std::nullopt, NO_WINDOW}, {10, 6}, 10, 6, 40, 12, 0, 0, true, true, true, true},
    {"wider than the screen, shorter: centred across", 100, 15, 24, Focus(25, 7, MENU), {}, 0, 4, 80, 15, 10, 0, false, false, true, true},
};
// clang-format on

TEST(TerminalView, PlacesTheViewAndItsMarks) {
    for (const ViewCase &c : VIEW_CASES) {
        SCOPED_TRACE(c.what);
        const TS_TerminalView v = TS_PlaceTerminalView(c.cols, c.lines, c.rows, c.focus, c.previous);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.w, c.w);
        EXPECT_EQ(v.h, c.h);
        EXPECT_EQ(v.left, c.left);
        EXPECT_EQ(v.top, c.top);
        EXPECT_EQ(v.MoreLeft(), c.left_mark);
        EXPECT_EQ(v.MoreRight(), c.right_mark);
        EXPECT_EQ(v.MoreAbove(), c.up_mark);
        EXPECT_EQ(v.MoreBelow(), c.down_mark);
    }
}

// Moving the focus down a long list and back: always in the view, never on a marked
// edge, and the view moves only when it must.
TEST(TerminalView, FollowsTheFocusBothWays) {
    TS_TerminalView view = TS_PlaceTerminalView(40, 12, 25, Focus(3, 0, NO_WINDOW), {});
    int moves = 0;
    std::vector<int> ys;
    for (int y = 0; y < 25; ++y) {
        ys.push_back(y);
    }
    for (int y = 23; y >= 0; --y) {
        ys.push_back(y);
    }
    for (int y : ys) {
        SCOPED_TRACE(y);
        const TS_TerminalView next = TS_PlaceTerminalView(40, 12, 25, Focus(3, y, NO_WINDOW), view);
        moves += next.y != view.y;
        view = next;
        EXPECT_GE(y, view.y + (view.MoreAbove() ? 1 : 0));
        EXPECT_LE(y, view.y + view.h - 1 - (view.MoreBelow() ? 1 : 0));
    }
    // Down: 13 rows beyond the first view; up again: as many.
    EXPECT_EQ(moves, 2 * 13);
}

TEST(TerminalView, TheLastRowCountsOnlyWhenItIsTheEmptyBar) {
    std::vector<unsigned char> cells(TS_SCREEN_W * TS_SCREEN_H * 2, 0);
    unsigned char *last = &cells[(TS_SCREEN_H - 1) * TS_SCREEN_W * 2];
    for (int x = 0; x < TS_SCREEN_W; ++x) {
        last[x * 2] = ' ';
        last[x * 2 + 1] = 0x70;
    }
    EXPECT_TRUE(TS_LastRowIsBlankBar(cells.data()));
    last[79 * 2] = 'x';
    EXPECT_FALSE(TS_LastRowIsBlankBar(cells.data()));
    last[79 * 2] = ' ';
    for (int x = 2; x < 80; ++x) {
        last[x * 2 + 1] = TS_SHADOW_ATTRIBUTE;  // the shadow of a window filling the screen above
    }
    EXPECT_TRUE(TS_LastRowIsBlankBar(cells.data()));
    last[0 * 2 + 1] = 0x17;  // a window reaching the row
    EXPECT_FALSE(TS_LastRowIsBlankBar(cells.data()));
}

TEST(TerminalAscii, EveryGlyphIsAsciiOrALineDrawingCharacter) {
    for (int g = 0; g < 256; ++g) {
        SCOPED_TRACE(g);
        const TS_AsciiGlyph shown = TS_TerminalAsciiGlyph(static_cast<unsigned char>(g));
        EXPECT_GE(shown.ascii, 0x20);
        EXPECT_LT(shown.ascii, 0x7F);
        if (shown.acs != 0) {
            EXPECT_NE(std::strchr("`afg~+,-.h0jklmnqtuvwxyz{}", shown.acs), nullptr);
        }
    }
}

struct GlyphCase {
    unsigned char glyph;
    char acs;
    char ascii;
};

// clang-format off
constexpr GlyphCase GLYPH_CASES[] = {
    {'A', 0, 'A'},
    {0xC4, 'q', '-'},  // single horizontal line
    {0xCD, 'q', '-'},  // double: drawn single
    {0xBA, 'x', '|'},
    {0xC9, 'l', '+'},  // double top left corner
    {0xBF, 'k', '+'},
    {0xD9, 'j', '+'},
    {0xC0, 'm', '+'},
    {0xCC, 't', '+'},
    {0xB5, 'u', '+'},
    {0xCA, 'v', '+'},
    {0xD1, 'w', '+'},
    {0xCE, 'n', '+'},
    {0xB1, 'a', '#'},  // the desktop's shade
    {0xDB, '0', '#'},
    {0x18, '-', '^'},  // arrows
    {0x1F, '.', 'v'},
    {0x1A, '+', '>'},
    {0x11, ',', '<'},
    {0xAE, 0, '<'},    // the input box's mark of more text
    {0x82, 0, 'e'},    // e acute
    {0xA8, 0, '?'},    // the glyph of characters without one
    {0x7F, 0, '^'},
};
// clang-format on

TEST(TerminalAscii, FramesShadesAndArrowsAreLineDrawingOthersTheClosestAscii) {
    for (const GlyphCase &c : GLYPH_CASES) {
        SCOPED_TRACE(static_cast<int>(c.glyph));
        const TS_AsciiGlyph shown = TS_TerminalAsciiGlyph(c.glyph);
        EXPECT_EQ(shown.acs, c.acs);
        EXPECT_EQ(shown.ascii, c.ascii);
    }
}

}  // namespace
