#pragma once

// How a glyph of the code page is shown on a terminal whose character set is not UTF-8
// (toolkit-internal: the terminal backend's): frames, shades, blocks and arrows as the
// terminal's own line-drawing characters, every other glyph as the closest ASCII
// character, so that no byte the terminal cannot show is sent.
struct TS_AsciiGlyph {
    char acs;    // the letter of curses' alternate character set (NCURSES_WACS), 0 for none
    char ascii;  // shown when acs is 0
};

TS_AsciiGlyph TS_TerminalAsciiGlyph(unsigned char glyph);
