// UTF-8 decoding and encoding, the code page, and the bounded string helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ts_utf8.h"

namespace {

// The decoder is given the address of a pointer and moves it past what it reads. A result of 0
// alone does not mean failure: the empty string gives 0 with an advance of 1, a broken sequence 0
// with an advance of 0. A loop that ignores the second case would never end. For \xE2\x94\x80 the
// payload bits 2, 0x14 and 0 join as 0x2000 + 0x500 = 0x2500.
TEST(Utf8Test, DecodeReturnsCodePointAndAdvance) {
    struct Case {
        std::string bytes;
        unsigned int code_point;
        int advance;
    };
    const Case cases[] = {
        {"a", 'a', 1},
        {"", 0, 1},  // the terminator is consumed like any byte below 0x80
        {"\x7F", 0x7F, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x94\x80", 0x2500, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF7\xBF\xBF\xBF", 0x1FFFFF, 4},
        {"\xC1\x81", 'A', 2},  // overlong forms are accepted
        {"\xC0\x80", 0, 2},
        {"\xC3\x28", 0, 0},  // short sequence: nothing consumed
        {"\xE2\x94", 0, 0},
        {"\xF0\x9F\x98", 0, 0},
        {"\x80", 0, 0},  // stray continuation byte
        {"\xBF\x41", 0, 0},
        {"\xF8\x88\x80\x80\x80", 0, 0},
        {"\xFF", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // The terminator behind c_str() matters for the sequences cut short: it is no continuation
        // byte, so decoding fails there instead of reading on.
        const char *p = c.bytes.c_str();
        EXPECT_EQ(TS_DecodeUTF8(&p), c.code_point);
        EXPECT_EQ(p - c.bytes.c_str(), c.advance);
    }
}

// The encoder returns the position after its last byte and adds no terminator, so callers that
// need a C string must end it themselves.
TEST(Utf8Test, EncodeWritesShortestForm) {
    struct Case {
        unsigned int code_point;
        std::string bytes;
    };
    const Case cases[] = {
        {'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
        {0x200000, ""},  // beyond what four bytes hold: nothing written
        {0xFFFFFFFF, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code_point);
        char buf[8];
        // The filler makes a stray write visible, a terminator included.
        memset(buf, 'x', sizeof(buf));
        char *end = TS_EncodeUTF8(buf, c.code_point);
        EXPECT_EQ(std::string(buf, end - buf), c.bytes);
        EXPECT_EQ(buf[c.bytes.size()], 'x');  // nothing written past the sequence
        // With nothing written the buffer still starts with the filler, which would decode as a
        // plain 'x', so those cases skip the round trip.
        if (!c.bytes.empty()) {
            const char *p = buf;
            EXPECT_EQ(TS_DecodeUTF8(&p), c.code_point);
            EXPECT_EQ(p, end);
        }
    }
}

// The length counts code points, not bytes: seven bytes holding one three-byte and one four-byte
// sequence give 2. Counting ends for good at the first bad byte, so the valid '(' after \xC3 is
// not counted.
TEST(Utf8Test, StrlenStopsAtEndOrUndecodable) {
    // Some literals are split because a hex escape takes every hex digit that follows: unsplit,
    // \x80bc would be read as one escape.
    const struct {
        std::string text;
        unsigned int length;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"h\xC3\xA9llo", 5},
        {"\xE4\xB8\x80\xF0\x9F\x98\x80", 2},
        {"ab\xC3\x28", 2},
        {"a\x80"
         "bc",
         1},
        {"a\xC0\x80"
         "bc",
         1},  // an overlong zero ends the text as well
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(TS_UTF8_Strlen(c.text.c_str()), c.length);
    }
}

// The result is at least 1 even where the decoder consumes nothing, so a loop stepping by it gets
// past bad bytes. It is also 1 at the terminator, so such a loop must check for the end first.
TEST(Utf8Test, CharBytesTakesAWholeSequenceElseOneByte) {
    const struct {
        const char *text;
        std::size_t bytes;
    } cases[] = {
        {"a", 1},        {"", 1}, {"\xC3\xA9x", 2}, {"\xF0\x9F\x98\x80", 4},
        {"\x80x", 1},     // a stray continuation byte
        {"\xC3\x28", 1},  // a sequence cut short
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(TS_UTF8_CharBytes(c.text), c.bytes);
    }
}

// n counts characters and offset counts bytes: skipping "h" and "é" gives 1 + 2 = 3. An
// undecodable byte stops the walk early, just as the terminator does.
TEST(Utf8Test, SkipCharsStaysInsideTheString) {
    const struct {
        std::string text;
        unsigned int n;
        int offset;
    } cases[] = {
        {"h\xC3\xA9llo", 0, 0},
        {"h\xC3\xA9llo", 2, 3},
        {"h\xC3\xA9llo", 5, 6},
        {"ab", 5, 2},  // stops on the terminator instead of stepping past it
        {"ab\xC3\x28"
         "cd",
         4, 2},
        {"\x80"
         "abc",
         1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " n=" + std::to_string(c.n));
        EXPECT_EQ(TS_UTF8_SkipChars(c.text.c_str(), c.n) - c.text.c_str(), c.offset);
    }
    char editable[] = "\xC3\xA9t\xC3\xA9";
    EXPECT_EQ(TS_UTF8_SkipChars(editable, 2), editable + 3);
}

// Glyph 0 is a valid result, so a missing glyph has to be told by -1. The last case catches a
// lookup that keeps only the low 16 bits, which would take 0x12500 for 0x2500 and return 0xC4.
TEST(CodePageTest, UnicodeToCodePage) {
    const struct {
        unsigned int code_point;
        int glyph;
    } cases[] = {
        {0, 0},         {0x263A, 0x01}, {0x25BC, 0x1F}, {' ', 0x20},    {'A', 0x41},
        {'~', 0x7E},    {0x2302, 0x7F}, {0x7F, -1},     {0xC7, 0x80},   {0xE9, 0x82},
        {0xBF, 0xA8},   {0x2500, 0xC4}, {0x2592, 0xB1}, {0x2588, 0xDB}, {0x2190, 0x1B},
        {0x2192, 0x1A}, {0xA0, 0xFF},   {0x4E00, -1},   {0x1F600, -1},  {0x10000 + 0x2500, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code_point);
        EXPECT_EQ(TS_UnicodeToCodePage(c.code_point), c.glyph);
    }
}

TEST(CodePageTest, EveryGlyphShowsADistinctCharacter) {
    // A duplicate entry would make some glyph unreachable from text.
    for (int g = 0; g < 256; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(TS_UnicodeToCodePage(TS_CodePageToUnicode(g)), g);
    }
}

// The size includes the terminator, so "hello" needs 6 and is cut to "hell" at 5.
TEST(StringCopyTest, TruncatesAndTerminates) {
    const struct {
        const char *source;
        size_t size;
        std::string expected;
    } cases[] = {
        {"hello", 10, "hello"}, {"hello", 6, "hello"}, {"hello", 5, "hell"}, {"hello", 1, ""}, {"", 4, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " size " + std::to_string(c.size));
        char buf[16];
        memset(buf, 'x', sizeof(buf));
        TS_StringCopy(buf, c.source, c.size);
        EXPECT_EQ(std::string(buf), c.expected);
        EXPECT_EQ(buf[c.size], 'x');
    }
    // With a size of 0 there is no room even for the terminator, so the destination must stay as
    // it was.
    char untouched[4] = "abc";
    TS_StringCopy(untouched, "zzz", 0);
    EXPECT_STREQ(untouched, "abc");
}

// The result is the length stored, unlike the standard snprintf, which returns the length the full
// text needs. With size 4 it is 3, not 12, so comparing the result with the size does not reveal a
// cut.
TEST(SnprintfTest, ReturnsLengthWrittenAndTerminates) {
    const struct {
        size_t size;
        std::string text;
        int result;
    } cases[] = {
        {32, "value 12345!", 12},
        {13, "value 12345!", 12},
        {12, "value 12345", 11},
        {4, "val", 3},
        {1, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        char buf[40];
        memset(buf, 'x', sizeof(buf));
        EXPECT_EQ(TS_snprintf(buf, c.size, "value %i%c", 12345, '!'), c.result);
        EXPECT_EQ(std::string(buf), c.text);
        EXPECT_EQ(buf[c.size], 'x');
    }
    char untouched[4] = "abc";
    EXPECT_EQ(TS_snprintf(untouched, 0, "%s", "zzz"), 0);
    EXPECT_STREQ(untouched, "abc");
}

}  // namespace
