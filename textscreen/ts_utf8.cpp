/*
 * Converts between UTF-8, Unicode code points and the 256 glyph indexes of the code page, and
 * holds bounded string helpers. Decoding one character is the base of the string functions:
 * counting, measuring and skipping all step through TS_DecodeUTF8 and rely on its result of 0 for
 * both the end of the text and malformed bytes. One table serves both glyph directions, indexed
 * directly from glyph to code point and searched from code point to glyph. No state is kept
 * between calls.
 */
#include "ts_utf8.h"

#include <cstdint>
#include <cstdio>

namespace {

// Code point shown by each glyph index.
// clang-format off
constexpr uint16_t code_page_to_unicode[256] = {
    /* 0x00 */ 0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    /* 0x08 */ 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    /* 0x10 */ 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    /* 0x18 */ 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    /* 0x20 */ 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    /* 0x28 */ 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    /* 0x30 */ 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    /* 0x38 */ 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    /* 0x40 */ 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    /* 0x48 */ 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    /* 0x50 */ 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    /* 0x58 */ 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    /* 0x60 */ 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    /* 0x68 */ 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    /* 0x70 */ 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    /* 0x78 */ 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    /* 0x80 */ 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    /* 0x88 */ 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    /* 0x90 */ 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    /* 0x98 */ 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    /* 0xA0 */ 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    /* 0xA8 */ 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    /* 0xB0 */ 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    /* 0xB8 */ 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    /* 0xC0 */ 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    /* 0xC8 */ 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    /* 0xD0 */ 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    /* 0xD8 */ 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    /* 0xE0 */ 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    /* 0xE8 */ 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    /* 0xF0 */ 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    /* 0xF8 */ 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

// Reads one character and moves *ptr past it. Malformed input gives 0 and leaves *ptr where it
// was, whereas a terminating zero gives 0 and is stepped over, so a loop has to stop at 0 rather
// than go on from *ptr.
unsigned int TS_DecodeUTF8(const char **ptr) {
    const auto *p = reinterpret_cast<const unsigned char *>(*ptr);
    unsigned int c;
    int extra;
    if (p[0] < 0x80) {
        *ptr += 1;
        return p[0];
    } else if ((p[0] & 0xE0) == 0xC0) {
        // The lead byte's high bits tell the length and its low bits begin the value. For C3 A9
        // this leaves 3, and the loop below makes (3 << 6) | 0x29 = 0xE9.
        c = p[0] & 0x1F;
        extra = 1;
    } else if ((p[0] & 0xF0) == 0xE0) {
        c = p[0] & 0x0F;
        extra = 2;
    } else if ((p[0] & 0xF8) == 0xF0) {
        c = p[0] & 0x07;
        extra = 3;
    } else {
        return 0;  // stray continuation byte or lead byte 0xF8-0xFF
    }
    // A terminating zero is not a continuation byte, so this never reads past the end.
    for (int i = 1; i <= extra; ++i) {
        if (!IsContinuation(p[i])) {
            return 0;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    *ptr += 1 + extra;
    return c;
}

// Writes one to four bytes at p and returns the position after them, so calls can be chained. No
// terminating zero is added; the caller has to do that. U+20AC becomes E2 82 AC. A value above
// 0x1FFFFF writes nothing and returns p unchanged.
char *TS_EncodeUTF8(char *p, unsigned int c) {
    auto *out = reinterpret_cast<unsigned char *>(p);
    if (c < 0x80) {
        *out++ = c;
    } else if (c < 0x800) {
        *out++ = 0xC0 | (c >> 6);
        *out++ = 0x80 | (c & 0x3F);
    } else if (c < 0x10000) {
        *out++ = 0xE0 | (c >> 12);
        *out++ = 0x80 | ((c >> 6) & 0x3F);
        *out++ = 0x80 | (c & 0x3F);
    } else if (c <= 0x1FFFFF) {
        *out++ = 0xF0 | (c >> 18);
        *out++ = 0x80 | ((c >> 12) & 0x3F);
        *out++ = 0x80 | ((c >> 6) & 0x3F);
        *out++ = 0x80 | (c & 0x3F);
    }
    return reinterpret_cast<char *>(out);
}

// Counts characters, not bytes, and ends at the first malformed sequence as it does at the
// terminating zero.
unsigned int TS_UTF8_Strlen(const char *s) {
    unsigned int n = 0;
    while (TS_DecodeUTF8(&s) != 0) {
        ++n;
    }
    return n;
}

// The result is at least 1, so a caller advancing by it cannot get stuck: the decoder does not
// move on a malformed byte, which then counts as one byte.
std::size_t TS_UTF8_CharBytes(const char *s) {
    const char *next = s;
    TS_DecodeUTF8(&next);
    return next > s ? static_cast<std::size_t>(next - s) : 1;
}

const char *TS_UTF8_SkipChars(const char *s, unsigned int n) {
    // Stops at the terminating zero without stepping over it, so the result always
    // points into the string.
    for (unsigned int i = 0; i < n; ++i) {
        // Decoding works on a copy so that s moves only once the character is known to be good; a
        // malformed sequence therefore ends the skip with s pointing at it.
        const char *next = s;
        if (TS_DecodeUTF8(&next) == 0) {
            break;
        }
        s = next;
    }
    return s;
}

// The cast only gives back the write access that the caller's own pointer already had.
char *TS_UTF8_SkipChars(char *s, unsigned int n) {
    return const_cast<char *>(TS_UTF8_SkipChars(static_cast<const char *>(s), n));
}

// Gives the glyph index, or -1 when the code page lacks the character. Codes 0x01-0x1F and 0x7F
// give -1 too, since the glyphs at those positions stand for other code points, such as U+263A at
// 0x01.
int TS_UnicodeToCodePage(unsigned int c) {
    if (c >= 0x20 && c <= 0x7E) {
        return static_cast<int>(c);  // printable ASCII is at its own position
    }
    for (int g = 0; g < 256; ++g) {
        if (code_page_to_unicode[g] == c) {
            return g;
        }
    }
    return -1;
}

// Tries an exact glyph first, then an unaccented Latin letter, then a table of look-alikes, and
// gives -1 if none fits. The exact match has to come first so that U+00E9 keeps its own glyph 0x82
// instead of becoming a plain 'e'.
int TS_ClosestGlyph(unsigned int c) {
    const int glyph = TS_UnicodeToCodePage(c);
    if (glyph >= 0) {
        return glyph;
    }
    // U+00C0-U+00FF without accents (the code page has some of these itself).
    static constexpr char LATIN1_LETTERS[] =
        "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs"
        "aaaaaaaceeeeiiiidnooooo/ouuuuypy";
    if (c >= 0xC0 && c <= 0xFF) {
        // U+00C3 is at index 3 and gives 'A'.
        return LATIN1_LETTERS[c - 0xC0];
    }
    // A range of code points, both ends included, that share one glyph. The value shown is a glyph
    // index, so 0x1A and 0x1B are the right and left arrows of the table above, not control
    // characters.
    struct Substitute {
        unsigned int first, last;
        char shown;
    };
    static constexpr Substitute substitutes[] = {
        {0x00A9, 0x00A9, 'C'},  {0x00AE, 0x00AE, 'R'},  {0x2000, 0x200B, ' '},  {0x2010, 0x2015, '-'},
        {0x2018, 0x201B, '\''}, {0x201C, 0x201F, '"'},  {0x2026, 0x2026, '.'},  {0x202F, 0x202F, ' '},
        {0x2032, 0x2032, '\''}, {0x2033, 0x2033, '"'},  {0x2039, 0x2039, '<'},  {0x203A, 0x203A, '>'},
        {0x2122, 0x2122, 'T'},  {0x21D0, 0x21D0, 0x1B}, {0x21D2, 0x21D2, 0x1A}, {0x2212, 0x2212, '-'},
        {0x2260, 0x2260, '#'},  {0x2794, 0x2794, 0x1A}, {0x27F5, 0x27F5, 0x1B}, {0x27F6, 0x27F6, 0x1A},
    };
    for (const Substitute &s : substitutes) {
        if (c >= s.first && c <= s.last) {
            return s.shown;
        }
    }
    return -1;
}

unsigned int TS_CodePageToUnicode(int g) {
    if (g < 0 || g > 255) {
        return 0;
    }
    return code_page_to_unicode[g];
}

// Copies at most size - 1 bytes and ends dest with a zero unless size is 0, when dest is left
// untouched. With size 4, "hello" becomes "hel".
void TS_StringCopy(char *dest, const char *src, size_t size) {
    if (size == 0) {
        return;
    }
    size_t i = 0;
    for (; i + 1 < size && src[i] != '\0'; ++i) {
        dest[i] = src[i];
    }
    dest[i] = '\0';
}

// Unlike vsnprintf, which reports the length the full text would have had, this returns at most
// size - 1, so the result can be used as an index into buf. Ten characters formatted into a buffer
// of 8 return 7.
int TS_vsnprintf(char *buf, size_t size, const char *format, va_list args) {
    if (size == 0) {
        return 0;
    }
    const int result = vsnprintf(buf, size, format, args);
    // The negative test has to come first, because a negative result cast to size_t would be a
    // huge number.
    if (result < 0 || static_cast<size_t>(result) >= size) {
        buf[size - 1] = '\0';
        return static_cast<int>(size - 1);
    }
    return result;
}

int TS_snprintf(char *buf, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int result = TS_vsnprintf(buf, size, format, args);
    va_end(args);
    return result;
}
