#include <gtest/gtest.h>

#include <vector>

#include "ts_font.h"

// Layout invariants of the hand-made 4 x 8 font that the toolkit's frames, shadows and
// scroll bars depend on.
namespace {

constexpr int W = 4;
constexpr int H = 8;

bool Bit(const TS_Font &font, int c, int x, int y) {
    const size_t k = static_cast<size_t>(c) * font.width * font.height + y * font.width + x;
    return (font.bits[k / 8] >> (k % 8)) & 1;
}

// Number of separate lines (runs of set pixels) crossing one edge of a glyph.
int Runs(const TS_Font &font, int c, int x0, int y0, int dx, int dy, int n) {
    int runs = 0;
    bool previous = false;
    for (int i = 0; i < n; ++i) {
        const bool set = Bit(font, c, x0 + i * dx, y0 + i * dy);
        runs += set && !previous;
        previous = set;
    }
    return runs;
}

std::vector<int> SetColumnsOfRow(int c, int y) {
    std::vector<int> xs;
    for (int x = 0; x < W; ++x) {
        if (Bit(ts_font_small, c, x, y)) {
            xs.push_back(x);
        }
    }
    return xs;
}

std::vector<int> SetRowsOfColumn(int c, int x) {
    std::vector<int> ys;
    for (int y = 0; y < H; ++y) {
        if (Bit(ts_font_small, c, x, y)) {
            ys.push_back(y);
        }
    }
    return ys;
}

// Every box-drawing glyph leaves the cell on the same sides, with single or double lines,
// as the 8 x 16 glyph does, and at the columns and rows where its neighbours' lines
// arrive: single lines at column 1 and row 3, double lines at columns 0 and 2, rows 2 and 4.
TEST(ScreenSmallFontTest, BoxGlyphsJoinTheirNeighbours) {
    const std::vector<int> at_x[3] = {{}, {1}, {0, 2}};
    const std::vector<int> at_y[3] = {{}, {3}, {2, 4}};
    for (int c = 0xb3; c <= 0xda; ++c) {
        SCOPED_TRACE(testing::Message() << "glyph 0x" << std::hex << c);
        const TS_Font &n = ts_font_normal;
        const int up = Runs(n, c, 0, 0, 1, 0, 8);
        const int down = Runs(n, c, 0, 15, 1, 0, 8);
        const int left = Runs(n, c, 0, 0, 0, 1, 16);
        const int right = Runs(n, c, 7, 0, 0, 1, 16);
        ASSERT_LE(up, 2);
        ASSERT_LE(down, 2);
        ASSERT_LE(left, 2);
        ASSERT_LE(right, 2);
        EXPECT_EQ(SetColumnsOfRow(c, 0), at_x[up]);
        EXPECT_EQ(SetColumnsOfRow(c, H - 1), at_x[down]);
        EXPECT_EQ(SetRowsOfColumn(c, W - 1), at_y[right]);
        // A double vertical line runs along the left edge itself; there a left arm shows
        // at its rows, a double arm with the break between them.
        const bool l2 = Bit(ts_font_small, c, 0, 2);
        const bool l3 = Bit(ts_font_small, c, 0, 3);
        const bool l4 = Bit(ts_font_small, c, 0, 4);
        if (left == 1) {
            EXPECT_TRUE(l3);
        } else if (left == 2) {
            EXPECT_TRUE(l2 && !l3 && l4);
        } else if (up < 2 && down < 2) {
            EXPECT_EQ(SetRowsOfColumn(c, 0), std::vector<int>{});
        }
    }
}

TEST(ScreenSmallFontTest, BlocksAndShades) {
    struct Case {
        int glyph;
        bool (*set)(int x, int y);
    };
    const Case blocks[] = {
        {0xdb, [](int, int) { return true; }},    {0xdc, [](int, int y) { return y >= 4; }},
        {0xdd, [](int x, int) { return x < 2; }}, {0xde, [](int x, int) { return x >= 2; }},
        {0xdf, [](int, int y) { return y < 4; }}, {0x00, [](int, int) { return false; }},
        {0x20, [](int, int) { return false; }},   {0xff, [](int, int) { return false; }},
    };
    for (const Case &b : blocks) {
        SCOPED_TRACE(testing::Message() << "glyph 0x" << std::hex << b.glyph);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                EXPECT_EQ(Bit(ts_font_small, b.glyph, x, y), b.set(x, y)) << x << "," << y;
            }
        }
    }
    // Light, medium and dark shade: a quarter, half and three quarters of the pixels,
    // every row and column of the medium shade alternating so that it never turns solid.
    const int expected[3] = {8, 16, 24};
    for (int i = 0; i < 3; ++i) {
        int count = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                count += Bit(ts_font_small, 0xb0 + i, x, y);
            }
        }
        EXPECT_EQ(count, expected[i]) << "shade " << i;
    }
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x + 1 < W; ++x) {
            EXPECT_NE(Bit(ts_font_small, 0xb1, x, y), Bit(ts_font_small, 0xb1, x + 1, y));
        }
    }
}

// Glyphs that must not come out blank or equal to each other (letters the size makes
// easy to confuse, and the drawn symbols).
TEST(ScreenSmallFontTest, GlyphsDiffer) {
    const int pairs[][2] = {{'M', 'W'},   {'m', 'w'},   {'M', 'N'},   {'O', '0'},
                            {'l', '1'},   {0x01, 0x02}, {0x09, 0x0a}, {0x10, 0x11},
                            {0x1e, 0x1f}, {0x03, 0x04}, {0x05, 0x06}, {0xb0, 0xb2},
                            {0x12, 0x17}, {0x04, 0x07}, {0x04, 0xf9}, {0x07, 0xf9}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << pair[0] << " " << pair[1]);
        int differing = 0;
        int set = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                differing += Bit(ts_font_small, pair[0], x, y) != Bit(ts_font_small, pair[1], x, y);
                set += Bit(ts_font_small, pair[0], x, y) + Bit(ts_font_small, pair[1], x, y);
            }
        }
        EXPECT_GT(differing, 0);
        EXPECT_GT(set, 0);
    }
    for (int c = 1; c < 256; ++c) {
        if (c == 0x20 || c == 0xff) {
            continue;
        }
        bool any = false;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                any |= Bit(ts_font_small, c, x, y);
            }
        }
        EXPECT_TRUE(any) << "glyph " << c << " is blank";
    }
}

// The check and radio mark is a dot, bigger than the bullet operator, which is bigger
// than the middle dot.
TEST(ScreenSmallFontTest, DotsShrinkInOrder) {
    auto pixels = [](int c) {
        int n = 0;
        for (int y = 0; y < H; ++y) {
            n += static_cast<int>(SetColumnsOfRow(c, y).size());
        }
        return n;
    };
    EXPECT_GT(pixels(0x07), pixels(0xf9));
    EXPECT_GT(pixels(0xf9), pixels(0xfa));
}

// The scroll bars' up and down arrows: one is the other upside down, and each has its
// head (the widest row) at the pointed end, shorter than the shaft behind it, so that
// it does not read as a cross.
TEST(ScreenSmallFontTest, VerticalArrowsPoint) {
    for (int y = 0; y < H; ++y) {
        EXPECT_EQ(SetColumnsOfRow(0x19, y), SetColumnsOfRow(0x18, H - 1 - y)) << "row " << y;
    }
    int top = -1, bottom = -1, widest = -1;
    size_t widest_width = 0;
    for (int y = 0; y < H; ++y) {
        const size_t width = SetColumnsOfRow(0x18, y).size();
        if (width == 0) {
            continue;
        }
        top = top < 0 ? y : top;
        bottom = y;
        if (width > widest_width) {
            widest = y;
            widest_width = width;
        }
    }
    ASSERT_GE(top, 0) << "the up arrow is blank";
    EXPECT_EQ(SetColumnsOfRow(0x18, top).size(), 1u) << "the tip";
    const int head = widest - top + 1;
    const int shaft = bottom - widest;
    EXPECT_GT(shaft, head);
}

}  // namespace
