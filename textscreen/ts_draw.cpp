#include "ts_draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ts_screen.h"
#include "ts_utf8.h"

namespace {

// Cells x1 <= x < x2, y1 <= y < y2. The stack's first entry is the root (whole screen).
struct TS_ClipArea {
    int x1, x2, y1, y2;
};

int cursor_x = 0;
int cursor_y = 0;
int fgcolor = TS_COLOR_GREY;
int bgcolor = TS_COLOR_BLACK;
std::vector<TS_ClipArea> clip_stack;

enum { ROW_TOP, ROW_BODY, ROW_SEPARATOR, ROW_BOTTOM };
enum { COL_LEFT, COL_MIDDLE, COL_JUNCTION, COL_RIGHT };

// Box-drawing glyphs by row kind and column kind; no figure draws the junction column.
constexpr unsigned char borders[4][4] = {
    {0xDA, 0xC4, 0xC2, 0xBF},
    {0xB3, 0x20, 0xB3, 0xB3},
    {0xC3, 0xC4, 0xC5, 0xB4},
    {0xC0, 0xC4, 0xC1, 0xD9},
};

constexpr unsigned char GLYPH_NO_GLYPH = 0xA8;  // shown for characters the font lacks
constexpr unsigned char GLYPH_ARROW_LEFT = 0x1B;
constexpr unsigned char GLYPH_ARROW_RIGHT = 0x1A;
constexpr unsigned char GLYPH_ARROW_UP = 0x18;
constexpr unsigned char GLYPH_ARROW_DOWN = 0x19;
constexpr unsigned char GLYPH_TRACK = 0xB1;
constexpr unsigned char GLYPH_THUMB = 0xDB;

const TS_ClipArea &TopClip() {
    TS_InitClipArea();
    return clip_stack.back();
}

bool InClipColumns(int x) {
    return x >= TopClip().x1 && x < TopClip().x2;
}
bool InClipRows(int y) {
    return y >= TopClip().y1 && y < TopClip().y2;
}
bool InClip(int x, int y) {
    return InClipColumns(x) && InClipRows(y);
}

int Attribute() {
    return bgcolor * 16 + fgcolor;
}

// The cell at (x, y), or null when it is off the screen or the screen is closed.
unsigned char *Cell(int x, int y) {
    unsigned char *screen = TS_GetScreenData();
    if (screen == nullptr || x < 0 || x >= TS_SCREEN_W || y < 0 || y >= TS_SCREEN_H) {
        return nullptr;
    }
    return screen + (y * TS_SCREEN_W + x) * 2;
}

// Writes one glyph with the current attribute; the cursor does not move.
void SetCell(int x, int y, int glyph) {
    if (unsigned char *cell = Cell(x, y)) {
        cell[0] = static_cast<unsigned char>(glyph);
        cell[1] = static_cast<unsigned char>(Attribute());
    }
}

void SetClippedCell(int x, int y, int glyph) {
    if (InClip(x, y)) {
        SetCell(x, y, glyph);
    }
}

// Calls change(cell) for each cell of [x1, x2) x [y1, y2) inside the clip area, which
// always lies on the screen.
template <typename Change>
void ChangeClippedCells(int x1, int x2, int y1, int y2, Change change) {
    unsigned char *screen = TS_GetScreenData();
    if (screen == nullptr) {
        return;
    }
    const TS_ClipArea &clip = TopClip();
    x1 = std::max(x1, clip.x1);
    x2 = std::min(x2, clip.x2);
    for (int y = std::max(y1, clip.y1); y < std::min(y2, clip.y2); ++y) {
        for (int x = x1; x < x2; ++x) {
            change(screen + (y * TS_SCREEN_W + x) * 2);
        }
    }
}

// Writes one glyph with the current attribute into the clipped cells of a rectangle.
void FillClipped(int x1, int x2, int y1, int y2, unsigned char glyph) {
    const auto attribute = static_cast<unsigned char>(Attribute());
    ChangeClippedCells(x1, x2, y1, y2, [=](unsigned char *cell) {
        cell[0] = glyph;
        cell[1] = attribute;
    });
}

void ScrollUp() {
    unsigned char *screen = TS_GetScreenData();
    if (screen == nullptr) {
        return;
    }
    const int row_bytes = TS_SCREEN_W * 2;
    memmove(screen, screen + row_bytes, row_bytes * (TS_SCREEN_H - 1));
    for (int x = 0; x < TS_SCREEN_W; ++x) {
        SetCell(x, TS_SCREEN_H - 1, ' ');
    }
}

void NewLine() {
    cursor_x = 0;
    if (cursor_y >= TS_SCREEN_H - 1) {
        cursor_y = TS_SCREEN_H - 1;
        ScrollUp();
    } else {
        ++cursor_y;
    }
}

// One column of clipped string drawing. Backspace and newline occupy their column but
// leave the cell alone; clipped drawing never wraps or scrolls the screen.
void DrawGlyphAt(int x, int y, int glyph) {
    if (glyph == '\b' || glyph == '\n') {
        return;
    }
    SetClippedCell(x, y, glyph);
}

// Thumb position along a bar whose track runs from first to last.
int ThumbPosition(int first, int last, int track_len, int cursor, int range) {
    if (range <= 0) {
        return first;
    }
    return std::clamp(first + cursor * track_len / range, first, std::max(first, last));
}

}  // namespace

void TS_GotoXY(int x, int y) {
    cursor_x = x;
    cursor_y = y;
}

void TS_GetXY(int *x, int *y) {
    *x = cursor_x;
    *y = cursor_y;
}

void TS_FGColor(int color) {
    fgcolor = color & 15;
}

void TS_BGColor(int color, int blink) {
    bgcolor = (color + (blink ? 8 : 0)) & 15;
}

void TS_SaveColors(TS_SavedColors *save) {
    save->bgcolor = bgcolor;
    save->fgcolor = fgcolor;
}

void TS_RestoreColors(const TS_SavedColors *save) {
    bgcolor = save->bgcolor;
    fgcolor = save->fgcolor;
}

void TS_PutGlyph(int c) {
    SetCell(cursor_x, cursor_y, c);
    ++cursor_x;
    if (cursor_x >= TS_SCREEN_W) {
        NewLine();
    }
}

void TS_PutChar(int c) {
    switch (c) {
        case '\b':
            if (cursor_x > 0) {
                --cursor_x;
            }
            break;
        case '\n':
            NewLine();
            break;
        default:
            TS_PutGlyph(c);
            break;
    }
}

void TS_Puts(const char *s) {
    for (const char *p = s; *p != '\0'; ++p) {
        TS_PutChar(static_cast<unsigned char>(*p));
    }
    NewLine();
}

void TS_DrawString(const char *s) {
    const int y = cursor_y;
    int column = cursor_x;
    unsigned char *screen = TS_GetScreenData();
    const TS_ClipArea &clip = TopClip();
    if (screen != nullptr && y >= clip.y1 && y < clip.y2) {
        unsigned char *row = screen + y * TS_SCREEN_W * 2;
        const auto attribute = static_cast<unsigned char>(Attribute());
        const char *p = s;
        for (unsigned int c; (c = TS_DecodeUTF8(&p)) != 0; ++column) {
            // Backspace and newline occupy their column but leave the cell alone.
            if (column < clip.x1 || column >= clip.x2 || c == '\b' || c == '\n') {
                continue;
            }
            const int glyph = TS_ClosestGlyph(c);
            row[column * 2] = glyph < 0 ? GLYPH_NO_GLYPH : static_cast<unsigned char>(glyph);
            row[column * 2 + 1] = attribute;
        }
    } else {
        column += TS_UTF8_Strlen(s);
    }
    TS_GotoXY(column, y);
}

void TS_DrawCodePageString(const char *s) {
    const int x = cursor_x;
    const int y = cursor_y;
    const int len = static_cast<int>(strlen(s));
    if (InClipRows(y)) {
        for (int i = 0; i < len; ++i) {
            if (InClipColumns(x + i)) {
                DrawGlyphAt(x + i, y, static_cast<unsigned char>(s[i]));
            }
        }
    }
    TS_GotoXY(x + len, y);
}

void TS_DrawPaddedString(const char *s, unsigned int width) {
    const int start = cursor_x;
    TS_DrawString(s);
    const int padding = static_cast<int>(width) - (cursor_x - start);
    if (padding > 0) {
        FillClipped(cursor_x, cursor_x + padding, cursor_y, cursor_y + 1, ' ');
        cursor_x += padding;
    }
}

void TS_DrawWindowFrame(const char *title, int x, int y, int w, int h) {
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);

    for (int r = y; r < y + h; ++r) {
        int row_kind = ROW_BODY;
        if (r == y) {
            row_kind = ROW_TOP;
        } else if (title != nullptr && r == y + 2) {
            row_kind = ROW_SEPARATOR;
        } else if (r == y + h - 1) {
            row_kind = ROW_BOTTOM;
        }
        // A frame one column wide is all left border.
        FillClipped(x, std::min(x + 1, x + w), r, r + 1, borders[row_kind][COL_LEFT]);
        FillClipped(x + 1, x + w - 1, r, r + 1, borders[row_kind][COL_MIDDLE]);
        FillClipped(std::max(x + 1, x + w - 1), x + w, r, r + 1, borders[row_kind][COL_RIGHT]);
    }

    if (title != nullptr) {
        TS_BGColor(TS_COLOR_GREY, 0);
        TS_FGColor(TS_COLOR_BLUE);
        FillClipped(x + 1, x + w - 1, y + 1, y + 2, ' ');
        // A title wider than the frame starts inside the left border and is cut at the
        // right one, so the frame stays whole.
        const int title_len = static_cast<int>(TS_UTF8_Strlen(title));
        TS_PushClipArea(x + 1, x + w - 1, y + 1, y + 2);
        TS_GotoXY(std::max(x + 1, x + (w - title_len) / 2), y + 1);
        TS_DrawString(title);
        TS_PopClipArea();
    }

    // The shadow: the two columns right of the frame from its second row, and the row
    // below it from its third column.
    const auto shade = [](unsigned char *cell) { cell[1] = TS_SHADOW_ATTRIBUTE; };
    ChangeClippedCells(x + 2, x + w + 2, y + h, y + h + 1, shade);
    ChangeClippedCells(x + w, x + w + 2, y + 1, y + h + 1, shade);

    TS_RestoreColors(&colors);
}

void TS_DrawSeparator(int x, int y, int w) {
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    if (InClipRows(y)) {
        for (int c = x; c < x + w; ++c) {
            const unsigned char *cell = Cell(c, y);
            if (!InClipColumns(c) || cell == nullptr) {
                continue;
            }
            const int col_kind = c == x ? COL_LEFT : c == x + w - 1 ? COL_RIGHT : COL_MIDDLE;
            if (cell[0] == borders[ROW_BODY][col_kind]) {
                SetCell(c, y, borders[ROW_SEPARATOR][col_kind]);
            }
        }
    }
    TS_RestoreColors(&colors);
}

void TS_DrawHorizScrollbar(int x, int y, int w, int cursor, int range) {
    if (!InClipRows(y)) {
        return;
    }
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    TS_FGColor(TS_COLOR_BLACK);
    TS_BGColor(TS_COLOR_GREY, 0);

    SetCell(x, y, GLYPH_ARROW_LEFT);
    const int thumb = ThumbPosition(x + 1, x + w - 2, w - 3, cursor, range);
    for (int c = x + 1; c <= x + w - 2; ++c) {
        if (InClipColumns(c)) {
            SetCell(c, y, c == thumb ? GLYPH_THUMB : GLYPH_TRACK);
        }
    }
    SetCell(x + w - 1, y, GLYPH_ARROW_RIGHT);

    TS_RestoreColors(&colors);
}

void TS_DrawVertScrollbar(int x, int y, int h, int cursor, int range) {
    if (!InClipColumns(x)) {
        return;
    }
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    TS_FGColor(TS_COLOR_BLACK);
    TS_BGColor(TS_COLOR_GREY, 0);

    SetCell(x, y, GLYPH_ARROW_UP);
    const int thumb = ThumbPosition(y + 1, y + h - 2, h - 3, cursor, range);
    for (int r = y + 1; r <= y + h - 2; ++r) {
        if (InClipRows(r)) {
            SetCell(x, r, r == thumb ? GLYPH_THUMB : GLYPH_TRACK);
        }
    }
    SetCell(x, y + h - 1, GLYPH_ARROW_DOWN);

    TS_RestoreColors(&colors);
}

void TS_InitClipArea() {
    if (clip_stack.empty()) {
        clip_stack.push_back({0, TS_SCREEN_W, 0, TS_SCREEN_H});
    }
}

void TS_PushClipArea(int x1, int x2, int y1, int y2) {
    const TS_ClipArea top = TopClip();
    clip_stack.push_back(
        {std::max(x1, top.x1), std::min(x2, top.x2), std::max(y1, top.y1), std::min(y2, top.y2)});
}

void TS_PopClipArea() {
    if (clip_stack.size() > 1) {
        clip_stack.pop_back();
    }
}

int TS_ClipAreaShowsRows(int y, unsigned int h) {
    const int last = y + static_cast<int>(std::max(h, 1u)) - 1;
    return last >= TopClip().y1 && y < TopClip().y2;
}
