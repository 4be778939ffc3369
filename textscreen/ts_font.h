#pragma once

// A bitmap font of 256 glyphs, one per code page 437 position. Glyph c occupies
// width * height bits starting at byte c * width * height / 8 of bits; its pixels run row
// by row from the top, each row left to right, least significant bit first, continuing
// into the next byte without regard to rows. A set bit is a foreground pixel.
struct TS_Font {
    const char *name;
    const unsigned char *bits;  // null for a font that only selects another one
    unsigned int width;
    unsigned int height;
};

extern const TS_Font ts_font_small;           // 4 x 8
extern const TS_Font ts_font_normal;          // 8 x 16
extern const TS_Font ts_font_large;           // 16 x 32
extern const TS_Font ts_font_normal_highdpi;  // 8 x 16 selector: "large" on a dense output
