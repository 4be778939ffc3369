#pragma once

// Cursor-based drawing into the screen's cell buffer: a cursor, the current colours,
// raw character output, clipped strings and the toolkit's box-drawing figures.
// Every character written gets the attribute background * 16 + foreground.

// The attribute of the cells in a window's shadow.
constexpr unsigned char TS_SHADOW_ATTRIBUTE = 0x08;

// Both colours, saved around drawing.
struct TS_SavedColors {
    int bgcolor;
    int fgcolor;
};

void TS_GotoXY(int x, int y);
void TS_GetXY(int *x, int *y);

// Foreground colour 0-15.
void TS_FGColor(int color);
// Background colour 0-7; a non-zero blink makes the characters blink.
void TS_BGColor(int color, int blink);

void TS_SaveColors(TS_SavedColors *save);
void TS_RestoreColors(const TS_SavedColors *save);

// Raw output, not clipped. Writes glyph index c at the cursor and advances; reaching
// column 80 starts a new line, and a new line from row 24 scrolls the screen up.
void TS_PutGlyph(int c);
// As TS_PutGlyph, except that 8 moves one column left (not below 0) and 10 starts a
// new line.
void TS_PutChar(int c);
// TS_PutChar of each byte, then a new line.
void TS_Puts(const char *s);

// Draws UTF-8 text at the cursor inside the clip area (characters without a glyph as
// their closest form, TS_ClosestGlyph, else 0xA8); the cursor ends at start x + code points, start y, also
// when clipped.
void TS_DrawString(const char *s);
// The same for a string of glyph indexes; the cursor ends at start x + byte length.
void TS_DrawCodePageString(const char *s);
// TS_DrawString, then spaces up to width columns in all (none when s is as wide).
void TS_DrawPaddedString(const char *s, unsigned int width);

// A window frame in bright cyan with a shadow; a title (may be null) gets its own row
// and a separator below it.
void TS_DrawWindowFrame(const char *title, int x, int y, int w, int h);
// Joins a horizontal line to the frame's sides; text and corners in its path stay.
void TS_DrawSeparator(int x, int y, int w);
// Scroll bars with arrows at both ends and a thumb placed at cursor / range.
void TS_DrawHorizScrollbar(int x, int y, int w, int cursor, int range);
void TS_DrawVertScrollbar(int x, int y, int h, int cursor, int range);

// The clip stack: drawing is limited to cells x1 <= x < x2, y1 <= y < y2 of the top
// area. The root area is the whole screen.
void TS_InitClipArea();
// Pushes the intersection of the given area with the current top.
void TS_PushClipArea(int x1, int x2, int y1, int y2);
// Removes the top area unless it is the root.
void TS_PopClipArea();
// 1 when any of the rows y .. y + h - 1 (row y when h is 0) lies in the top area.
int TS_ClipAreaShowsRows(int y, unsigned int h);
