// Drawing primitives, checked on the cell buffer of a screen opened under the dummy driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "screen_text.h"
#include "ts_draw.h"
#include "ts_screen.h"
#include "ts_utf8.h"

using tamber_test::CellAttr;
using tamber_test::CellGlyph;
using tamber_test::FillScreen;
using tamber_test::ScreenAttrs;
using tamber_test::ScreenText;

namespace {

// Opens a new text screen for each test and closes it afterwards, so the cells, colours and cursor
// that one test leaves are not what the next one starts from. A test sets the cursor, clip area or
// colours, calls a drawing function, then reads glyphs and attributes back from the cell buffer
// through the screen_text.h helpers. Cursor() supplies the other half of the result, since the
// cursor also moves for text that is clipped away.
class DrawTest : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test reads cells without
        // an open screen.
        ASSERT_EQ(TS_Init(), 1) << SDL_GetError();
        tamber_test::DrainEvents();
    }
    void TearDown() override { TS_Shutdown(); }

    // Returns (column, row) as a pair so that one EXPECT_EQ covers both. The column may lie past
    // the screen: clipped strings leave it at 80 or more.
    static std::pair<int, int> Cursor() {
        int x, y;
        TS_GetXY(&x, &y);
        return {x, y};
    }
};

// The text is six bytes but five code points, so the cursor ends at 78 + 5 = 83 although only
// columns 78 and 79 exist. The second cell holds 0x82, the code page's index for é, not a byte of
// its UTF-8 form.
TEST_F(DrawTest, DrawStringClipsAtTheScreenEdgeAndAdvancesByCodePoints) {
    TS_GotoXY(78, 3);
    TS_DrawString("h\xC3\xA9llo");
    EXPECT_EQ(CellGlyph(78, 3), 'h');
    EXPECT_EQ(CellGlyph(79, 3), 0x82);
    EXPECT_EQ(ScreenText(0, 4, 5), "     ");  // nothing wrapped onto the next row
    EXPECT_EQ(CellAttr(78, 3), 0x07);
    EXPECT_EQ(Cursor(), std::make_pair(83, 3));
}

TEST_F(DrawTest, DrawStringShowsMissingGlyphsAsInvertedQuestionMark) {
    TS_GotoXY(0, 0);
    // The literal is split because a hex escape takes every hex digit that follows: "\x80b" would
    // be read as one escape. The three bytes before the split encode a single character, so it
    // takes one cell and b lands in column 2.
    TS_DrawString(
        "a\xE4\xB8\x80"
        "b");
    EXPECT_EQ(ScreenText(0, 0, 3),
              "a\xC2\xBF"
              "b");
    EXPECT_EQ(CellGlyph(1, 0), 0xA8);
}

// Each substitute is exactly one cell wide, even for characters that would read better as several,
// such as the ellipsis shown as one dot. Columns therefore still match code points, and the cursor
// check relies on that.
TEST_F(DrawTest, DrawStringShowsCharactersTheCodePageLacksInTheirClosestForm) {
    struct Case {
        const char *text;
        const char *shown;
    };
    const Case cases[] = {
        {"\u2018a\u2019 \u201Cb\u201D", "'a' \"b\""},
        {"x\u2013y\u2014z\u2212w", "x-y-z-w"},
        {"\u2026\u00D7\u2122", ".xT"},
        {"\u00C0\u00C3\u00D8\u00F5\u00FD", "AAOoy"},
        // Glyphs the code page has stay themselves.
        {"\u00E9\u2192\u2190\u00B7", "\u00E9\u2192\u2190\u00B7"},
        {"\u21D2\u27F5", "\u2192\u2190"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TS_GotoXY(0, 0);
        TS_DrawString(c.text);
        const int length = static_cast<int>(TS_UTF8_Strlen(c.shown));
        // Only the first length cells are compared, because the row is not cleared between cases
        // and may still hold the end of a longer earlier text.
        EXPECT_EQ(ScreenText(0, 0, length), c.shown);
        EXPECT_EQ(Cursor().first, length);
    }
}

// 0xC3 announces a two-byte character, but 0x28 cannot continue one. Drawing ends there for good:
// the valid "cd" behind it is not shown either, and the cursor stays after the two drawn
// characters, at 2 + 2 = 4.
TEST_F(DrawTest, DrawStringStopsAtUndecodableBytes) {
    FillScreen('.', 0x07);
    TS_GotoXY(2, 1);
    TS_DrawString(
        "ab\xC3\x28"
        "cd");
    EXPECT_EQ(ScreenText(0, 1, 8), "..ab....");
    EXPECT_EQ(Cursor(), std::make_pair(4, 1));
}

// The dots filled in beforehand show where the padding ends. "hé" is three bytes but two code
// points, so width 4 adds two spaces; counting bytes would add only one.
TEST_F(DrawTest, PaddedStringFillsTheWidthCountedInCodePoints) {
    struct Case {
        const char *text;
        unsigned int width;
        const char *expected;  // the first eight cells
        int end_x;
    };
    const Case cases[] = {
        {"ab", 5, "ab   ...", 5},     {"h\xC3\xA9", 4, "h\xC3\xA9  ....", 4},  // one code point, one cell
        {"abcdef", 4, "abcdef..", 6},  // wider than the width: no padding
        {"", 3, "   .....", 3},       {"ab", 0, "ab......", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FillScreen('.', 0x07);
        TS_GotoXY(0, 2);
        TS_DrawPaddedString(c.text, c.width);
        EXPECT_EQ(ScreenText(0, 2, 8), c.expected);
        EXPECT_EQ(Cursor(), std::make_pair(c.end_x, 2));
    }
}

// Starting at column 76, w, x, the newline and z take columns 76 to 79, and the newline's cell
// keeps its old dot. Row 23 must stay all dots: a scroll would have moved the text of row 24 into
// it.
TEST_F(DrawTest, ClippedDrawingNeverWrapsOrScrolls) {
    FillScreen('.', 0x07);
    TS_GotoXY(76, 24);
    TS_DrawString("wx\nz");
    EXPECT_EQ(ScreenText(76, 24, 4), "wx.z");  // the newline takes a column, no more
    EXPECT_EQ(ScreenText(0, 23, 80), std::string(80, '.'));
    EXPECT_EQ(Cursor(), std::make_pair(80, 24));

    TS_GotoXY(78, 24);
    // Here each byte is a glyph index and nothing is decoded as UTF-8. The third byte falls on
    // column 80 and is dropped, but still counts towards the cursor, 78 + 3 = 81.
    TS_DrawCodePageString("\xDA\xC4\xBF");
    EXPECT_EQ(CellGlyph(78, 24), 0xDA);
    EXPECT_EQ(CellGlyph(79, 24), 0xC4);
    EXPECT_EQ(ScreenText(0, 23, 80), std::string(80, '.'));
    EXPECT_EQ(Cursor(), std::make_pair(81, 24));
}

TEST_F(DrawTest, StringsOutsideTheClipRowsStillMoveTheCursor) {
    // The arguments are x1, x2, y1, y2 with the ends exclusive, so rows 5 to 9 are open. Row 2
    // lies above them and row 12 below, which covers both ways a string can miss the area.
    TS_PushClipArea(0, 80, 5, 10);
    TS_GotoXY(3, 2);
    TS_DrawString("h\xC3\xA9llo");
    EXPECT_EQ(ScreenText(0, 2, 10), "          ");
    EXPECT_EQ(Cursor(), std::make_pair(8, 2));
    TS_GotoXY(3, 12);
    TS_DrawCodePageString("abc");
    EXPECT_EQ(ScreenText(0, 12, 10), "          ");
    EXPECT_EQ(Cursor(), std::make_pair(6, 12));
    TS_GotoXY(3, 2);
    TS_DrawString("");
    EXPECT_EQ(Cursor(), std::make_pair(3, 2));
}

// The attribute byte is the foreground in the low four bits, the background shifted left by four,
// and blink in the top bit: yellow (14) on blue (1) gives 0x1E, and blinking adds 0x80 to make
// 0x9E.
TEST_F(DrawTest, ColoursMakeTheAttribute) {
    const struct {
        int fg, bg, blink, attr;
    } cases[] = {
        {TS_COLOR_GREY, TS_COLOR_BLACK, 0, 0x07},
        {TS_COLOR_YELLOW, TS_COLOR_BLUE, 0, 0x1E},
        {TS_COLOR_YELLOW, TS_COLOR_BLUE, 1, 0x9E},
        {TS_COLOR_BLACK, TS_COLOR_GREY, 0, 0x70},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attr);
        TS_FGColor(c.fg);
        TS_BGColor(c.bg, c.blink);
        TS_GotoXY(0, 0);
        TS_PutGlyph('x');
        EXPECT_EQ(CellAttr(0, 0), c.attr);
    }
}

TEST_F(DrawTest, SavedColoursComeBack) {
    TS_FGColor(TS_COLOR_YELLOW);
    TS_BGColor(TS_COLOR_BLUE, 1);
    TS_SavedColors saved;
    TS_SaveColors(&saved);
    TS_FGColor(TS_COLOR_BLACK);
    TS_BGColor(TS_COLOR_GREY, 0);
    TS_RestoreColors(&saved);
    // No TS_GotoXY is needed, since the cursor of a newly opened screen is at (0, 0). The result
    // 0x9E shows that the blink bit is saved along with the two colours.
    TS_PutGlyph('x');
    EXPECT_EQ(CellAttr(0, 0), 0x9E);
}

// Unlike the clipped string functions, these calls wrap at column 80 and obey control characters.
// TS_Puts adds a newline of its own, so "ab\ncd" from row 3 passes row 4 and ends at the start of
// row 5.
TEST_F(DrawTest, RawOutputMovesTheCursorLikeATerminal) {
    struct Case {
        const char *name;
        int x, y;
        void (*output)();
        int end_x, end_y;
    };
    const Case cases[] = {
        {"glyph", 10, 3, [] { TS_PutGlyph('a'); }, 11, 3},
        {"glyph wraps at column 80", 79, 3, [] { TS_PutGlyph('a'); }, 0, 4},
        {"backspace", 10, 3, [] { TS_PutChar('\b'); }, 9, 3},
        {"backspace at column 0", 0, 3, [] { TS_PutChar('\b'); }, 0, 3},
        {"newline", 10, 3, [] { TS_PutChar('\n'); }, 0, 4},
        {"puts ends with a newline", 10, 3, [] { TS_Puts("abc"); }, 0, 4},
        {"puts of two lines", 10, 3, [] { TS_Puts("ab\ncd"); }, 0, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TS_GotoXY(c.x, c.y);
        c.output();
        EXPECT_EQ(Cursor(), std::make_pair(c.end_x, c.end_y));
    }
}

// a and b fill columns 78 and 79, the cursor wraps, and the other two bytes go to the start of row
// 3. The closing newline then leads to row 4.
TEST_F(DrawTest, PutsWritesBytesAsGlyphs) {
    TS_GotoXY(78, 2);
    TS_Puts(
        "ab\xDB"
        "c");
    EXPECT_EQ(ScreenText(78, 2, 2), "ab");
    EXPECT_EQ(CellGlyph(0, 3), 0xDB);
    EXPECT_EQ(CellGlyph(1, 3), 'c');
    EXPECT_EQ(Cursor(), std::make_pair(0, 4));
}

TEST_F(DrawTest, PutGlyphInTheLastCellScrollsTheScreen) {
    for (int y = 0; y < TS_SCREEN_H; ++y) {
        TS_GotoXY(0, y);
        // Marks each row with its own letter, A for row 0 up to Y for row 24, so that a shift by
        // one row can be read from column 0.
        TS_PutGlyph('A' + y);
    }
    // These colours are set only after the rows are marked, so the 1e attributes found later in
    // row 24 show that the row uncovered by scrolling is blanked in the current colours.
    TS_FGColor(TS_COLOR_YELLOW);
    TS_BGColor(TS_COLOR_BLUE, 0);
    TS_GotoXY(79, 24);
    TS_PutGlyph('Z');
    EXPECT_EQ(CellGlyph(0, 0), 'B');
    EXPECT_EQ(CellGlyph(0, 22), 'X');
    EXPECT_EQ(CellGlyph(0, 23), 'Y');
    EXPECT_EQ(CellGlyph(79, 23), 'Z');
    EXPECT_EQ(ScreenText(24), std::string(80, ' '));
    EXPECT_EQ(ScreenAttrs(0, 24, 3), "1e 1e 1e");
    EXPECT_EQ(Cursor(), std::make_pair(0, 24));
}

TEST_F(DrawTest, TitledFrameWithShadow) {
    FillScreen(0xB1, 0x17);
    TS_FGColor(TS_COLOR_GREY);
    TS_BGColor(TS_COLOR_BLUE, 0);
    // The frame covers columns 5 to 14 and rows 5 to 9. Its shadow is offset by two columns and
    // one row: columns 15 and 16 from row 6 down to row 10, and row 10 from column 7 to 16. That
    // is why the first two cells of row 10 and the top cells beside the frame keep 17.
    TS_DrawWindowFrame("Hi", 5, 5, 10, 5);
    EXPECT_EQ(ScreenText(5, 5, 10, 5),
              "┌────────┐\n"
              "│   Hi   │\n"
              "├────────┤\n"
              "│        │\n"
              "└────────┘");
    EXPECT_EQ(ScreenAttrs(5, 5, 3, 3),
              "1b 1b 1b\n"
              "1b 71 71\n"
              "1b 1b 1b");
    // The shadow darkens the cells right of and below the frame, characters untouched.
    EXPECT_EQ(ScreenAttrs(5, 10, 12), "17 17 08 08 08 08 08 08 08 08 08 08");
    EXPECT_EQ(ScreenText(5, 10, 12), "▒▒▒▒▒▒▒▒▒▒▒▒");
    EXPECT_EQ(ScreenAttrs(15, 5, 3, 6),
              "17 17 17\n"
              "08 08 17\n"
              "08 08 17\n"
              "08 08 17\n"
              "08 08 17\n"
              "08 08 17");
    EXPECT_EQ(ScreenText(15, 5, 2, 5), "▒▒\n▒▒\n▒▒\n▒▒\n▒▒");
    // The caller's colours are kept.
    TS_GotoXY(0, 0);
    TS_PutGlyph('x');
    EXPECT_EQ(CellAttr(0, 0), 0x17);
}

TEST_F(DrawTest, FrameWithoutTitleHasNoSeparator) {
    TS_DrawWindowFrame(nullptr, 0, 0, 4, 4);
    EXPECT_EQ(ScreenText(0, 0, 4, 4),
              "┌──┐\n"
              "│  │\n"
              "│  │\n"
              "└──┘");
}

TEST_F(DrawTest, NarrowFramesKeepTheirLeftBorderFirst) {
    const struct {
        int w, h;
        const char *text;
    } cases[] = {
        {1, 3, "┌.\n│.\n└."},
        {2, 3, "┌┐\n││\n└┘"},
        {3, 1, "┌─┐"},
        {0, 3, "..\n..\n.."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        FillScreen('.', 0x07);
        TS_DrawWindowFrame(nullptr, 0, 0, c.w, c.h);
        // Reads at least two columns, so that for widths 0 and 1 the text also shows the
        // neighbouring cell was left alone.
        EXPECT_EQ(ScreenText(0, 0, std::max(c.w, 2), c.h), c.text);
    }
}

// A width of 8 leaves six cells between the borders, so the title is cut to "Much t" and the right
// border stays in column 9.
TEST_F(DrawTest, TitleWiderThanTheFrameKeepsTheFrameWhole) {
    TS_DrawWindowFrame("Much too long", 2, 1, 8, 4);
    EXPECT_EQ(ScreenText(0, 2, 12), "  │Much t│  ");
}

TEST_F(DrawTest, FrameIsClipped) {
    FillScreen('.', 0x07);
    // Leaves columns 0 to 7 and rows 0 to 2 open, which cuts off the frame's right and bottom
    // borders. The shadow would start at column 10, so the attributes there must still be 07.
    TS_PushClipArea(0, 8, 0, 3);
    TS_DrawWindowFrame(nullptr, 4, 1, 6, 4);
    TS_PopClipArea();
    EXPECT_EQ(ScreenText(0, 0, 12, 6),
              "............\n"
              "....┌───....\n"
              "....│   ....\n"
              "............\n"
              "............\n"
              "............");
    EXPECT_EQ(ScreenAttrs(10, 2, 2, 4), "07 07\n07 07\n07 07\n07 07");
}

// A separator changes only blank cells and the two side borders it meets. The letters keep both
// their glyphs and their 07 attribute, while the new line cells take the blue background set just
// before.
TEST_F(DrawTest, SeparatorJoinsTheFrameAndKeepsText) {
    TS_DrawWindowFrame(nullptr, 5, 5, 10, 6);
    TS_GotoXY(7, 7);
    TS_DrawString("ab");
    TS_FGColor(TS_COLOR_GREY);
    TS_BGColor(TS_COLOR_BLUE, 0);
    TS_DrawSeparator(5, 7, 10);
    EXPECT_EQ(ScreenText(5, 7, 10), "├─ab─────┤");
    EXPECT_EQ(ScreenAttrs(5, 7, 4), "1b 1b 07 07");
    // Along the frame's own top and bottom rows nothing changes.
    TS_DrawSeparator(5, 5, 10);
    TS_DrawSeparator(5, 10, 10);
    EXPECT_EQ(ScreenText(5, 5, 10), "┌────────┐");
    EXPECT_EQ(ScreenText(5, 10, 10), "└────────┘");
}

TEST_F(DrawTest, SeparatorIsClipped) {
    TS_DrawWindowFrame(nullptr, 0, 0, 10, 6);
    TS_PushClipArea(0, 5, 0, 25);
    TS_DrawSeparator(0, 2, 10);
    TS_PopClipArea();
    TS_PushClipArea(0, 80, 4, 25);
    TS_DrawSeparator(0, 3, 10);
    TS_PopClipArea();
    EXPECT_EQ(ScreenText(0, 2, 10, 2), "├────    │\n│        │");
}

// A width of 10 has eight track cells, so the thumb moves by cursor * 7 / range in whole numbers:
// 5 of 10 gives 35 / 10 = 3, the fourth track cell. A range of zero or less, or a negative cursor,
// puts the thumb in the first one.
TEST_F(DrawTest, HorizontalScrollbarThumb) {
    const struct {
        int cursor, range;
        std::string bar;
    } cases[] = {
        {5, 5, "←▒▒▒▒▒▒▒█→"},  // x + 1 + 5 * 7 / 5 is the last track cell
        {6, 5, "←▒▒▒▒▒▒▒█→"},  // beyond it: held at the last track cell
        {0, 0, "←█▒▒▒▒▒▒▒→"},  {3, -1, "←█▒▒▒▒▒▒▒→"},  {0, 10, "←█▒▒▒▒▒▒▒→"},
        {5, 10, "←▒▒▒█▒▒▒▒→"}, {-4, 10, "←█▒▒▒▒▒▒▒→"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor) + "/" + std::to_string(c.range));
        TS_DrawHorizScrollbar(2, 3, 10, c.cursor, c.range);
        EXPECT_EQ(ScreenText(2, 3, 10), c.bar);
        EXPECT_EQ(ScreenAttrs(2, 3, 2), "70 70");
    }
}

// The same rule along a column: a height of 6 has four track cells and three steps, so 2 of 4
// gives 6 / 4 = 1, the second track cell.
TEST_F(DrawTest, VerticalScrollbarThumb) {
    const struct {
        int cursor, range;
        std::string bar;
    } cases[] = {
        {0, 0, "↑\n█\n▒\n▒\n▒\n↓"},
        {2, 4, "↑\n▒\n█\n▒\n▒\n↓"},  // y + 1 + 2 * 3 / 4
        {4, 4, "↑\n▒\n▒\n▒\n█\n↓"},
        {9, 4, "↑\n▒\n▒\n▒\n█\n↓"},  // held at the last track cell
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor) + "/" + std::to_string(c.range));
        TS_DrawVertScrollbar(7, 2, 6, c.cursor, c.range);
        EXPECT_EQ(ScreenText(7, 2, 1, 6), c.bar);
        EXPECT_EQ(ScreenAttrs(7, 2, 1, 2), "70\n70");
    }
}

// In both bars the thumb sits in the first track cell, just outside the clip area, so it vanishes
// with that cell while the arrow before it is still drawn.
TEST_F(DrawTest, ScrollbarsClipTheTrackButNotTheArrows) {
    FillScreen('.', 0x07);
    TS_PushClipArea(4, 80, 0, 25);
    TS_DrawHorizScrollbar(2, 3, 6, 0, 0);
    TS_PopClipArea();
    TS_PushClipArea(0, 80, 12, 25);
    TS_DrawVertScrollbar(1, 10, 5, 0, 0);
    TS_PopClipArea();
    EXPECT_EQ(ScreenText(2, 3, 6), "←.▒▒▒→");
    EXPECT_EQ(ScreenText(1, 10, 1, 5), "↑\n.\n▒\n▒\n↓");

    // A bar whose row (or column) is outside the clip area draws nothing.
    TS_PushClipArea(0, 80, 5, 25);
    TS_DrawHorizScrollbar(2, 4, 6, 0, 0);
    TS_PopClipArea();
    TS_PushClipArea(5, 80, 0, 25);
    TS_DrawVertScrollbar(3, 10, 5, 0, 0);
    TS_PopClipArea();
    EXPECT_EQ(ScreenText(2, 4, 6), "......");
    EXPECT_EQ(ScreenText(3, 10, 1, 5), ".\n.\n.\n.\n.");
}

// The area where text drawn everywhere lands, as (x1, x2, y1, y2).
std::string DrawnArea() {
    // Finds the clip area by its effect: every row is drawn full of # and the bounds of the cells
    // that took it are collected. The fill first removes the marks of an earlier call.
    FillScreen(' ', 0x07);
    const std::string row(TS_SCREEN_W, '#');
    for (int y = 0; y < TS_SCREEN_H; ++y) {
        TS_GotoXY(0, y);
        TS_DrawString(row.c_str());
    }
    // The bounds start inside out, so the first marked cell sets all four. If no cell is marked
    // they stay as they are and the result reads (80, 0, 25, 0).
    int x1 = TS_SCREEN_W, x2 = 0, y1 = TS_SCREEN_H, y2 = 0;
    for (int y = 0; y < TS_SCREEN_H; ++y) {
        for (int x = 0; x < TS_SCREEN_W; ++x) {
            if (CellGlyph(x, y) == '#') {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x + 1);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y + 1);
            }
        }
    }
    char text[64];
    std::snprintf(text, sizeof(text), "(%d, %d, %d, %d)", x1, x2, y1, y2);
    return text;
}

// The steps share one clip stack, so their order matters: each starts from what the previous one
// left. Pushing (0, 15, 0, 25) inside (10, 20, 5, 8) leaves the overlap (10, 15, 5, 8), and
// popping brings back the outer area unchanged.
TEST_F(DrawTest, ClipStackIntersectsAndKeepsItsRoot) {
    struct Step {
        const char *name;
        void (*change)();
        std::string area;
    };
    const Step steps[] = {
        {"root", [] { TS_InitClipArea(); }, "(0, 80, 0, 25)"},
        {"push", [] { TS_PushClipArea(10, 20, 5, 8); }, "(10, 20, 5, 8)"},
        {"push wider", [] { TS_PushClipArea(0, 15, 0, 25); }, "(10, 15, 5, 8)"},
        {"pop", [] { TS_PopClipArea(); }, "(10, 20, 5, 8)"},
        {"pop to root", [] { TS_PopClipArea(); }, "(0, 80, 0, 25)"},
        {"pop at root", [] { TS_PopClipArea(); }, "(0, 80, 0, 25)"},
        {"push off screen", [] { TS_PushClipArea(-5, 200, 20, 40); }, "(0, 80, 20, 25)"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(DrawnArea(), step.area);
    }
}

TEST_F(DrawTest, EmptyClipAreaDrawsNothing) {
    TS_PushClipArea(10, 20, 5, 8);
    // Columns 30 to 39 share nothing with the 10 to 19 already in force, so the overlap is empty.
    TS_PushClipArea(30, 40, 0, 25);
    EXPECT_EQ(DrawnArea(), "(80, 0, 25, 0)");
}

TEST_F(DrawTest, RawOutputOffTheScreenIsHarmless) {
    FillScreen('.', 0x07);
    TS_GotoXY(100, 30);
    TS_PutGlyph('x');
    TS_GotoXY(-3, -2);
    TS_PutGlyph('x');
    // The frame and both bars start or end beyond the screen, and the arrows matter most because
    // the clip area does not hold them back: they fall on columns -3 and 86 and on row 29. Neither
    // bar crosses (75, 22), so the frame's corner can still be checked there.
    TS_DrawWindowFrame("T", 75, 22, 10, 6);
    TS_DrawHorizScrollbar(-3, 24, 90, 1, 2);
    TS_DrawVertScrollbar(79, 20, 10, 1, 2);
    EXPECT_EQ(CellGlyph(75, 22), 0xDA);
    EXPECT_EQ(CellGlyph(0, 0), '.');
}

}  // namespace
