#include "ts_terminal_ascii.h"

#include <array>
#include <iterator>

namespace {

// The closest ASCII character of glyphs 0x00-0x1F and 0x80-0xFF (the frames and shades
// among them have a line-drawing character below; these are their last resort).
constexpr char LOW_ASCII[] = " oo*****#o#mfdd*><|!PS-|^v><L-^v";
constexpr char HIGH_ASCII[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";

// The line-drawing letter of each single or double frame piece 0xB3-0xDA, by the
// directions it joins (double lines drawn single: few terminals have them).
constexpr char FRAME_ACS[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

struct AcsEntry {
    unsigned char glyph;
    char acs;
};

constexpr AcsEntry OTHER_ACS[] = {
    {0x04, '`'}, {0x07, '~'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'},
    {0x1B, ','}, {0x1C, 'm'}, {0x1E, '-'}, {0x1F, '.'}, {0x9C, '}'}, {0xB0, 'h'}, {0xB1, 'a'},
    {0xB2, 'a'}, {0xDB, '0'}, {0xDC, '0'}, {0xDD, '0'}, {0xDE, '0'}, {0xDF, '0'}, {0xE3, '{'},
    {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xF8, 'f'}, {0xF9, '~'}, {0xFA, '~'},
};

static_assert(std::size(LOW_ASCII) == 0x20 + 1);
static_assert(std::size(HIGH_ASCII) == 0x80 + 1);
static_assert(std::size(FRAME_ACS) == 0xDA - 0xB3 + 1 + 1);

constexpr std::array<TS_AsciiGlyph, 256> MakeTable() {
    std::array<TS_AsciiGlyph, 256> table{};
    for (int g = 0; g < 256; ++g) {
        char ascii = static_cast<char>(g);
        if (g < 0x20) {
            ascii = LOW_ASCII[g];
        } else if (g == 0x7F) {
            ascii = '^';  // a house
        } else if (g >= 0x80) {
            ascii = HIGH_ASCII[g - 0x80];
        }
        table[g] = {0, ascii};
    }
    for (int g = 0xB3; g <= 0xDA; ++g) {
        table[g].acs = FRAME_ACS[g - 0xB3];
    }
    for (const AcsEntry &entry : OTHER_ACS) {
        table[entry.glyph].acs = entry.acs;
    }
    return table;
}

constexpr auto TABLE = MakeTable();

}  // namespace

TS_AsciiGlyph TS_TerminalAsciiGlyph(unsigned char glyph) {
    return TABLE[glyph];
}
