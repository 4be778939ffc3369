/*
 * Checks the string helpers of m_misc.h: replacing, joining, bounded copying, appending and
 * formatting, prefix and suffix tests, and case handling. The tests of bounded writes fill a
 * buffer with '#' first, so that a byte written past the given size shows up. They also compare
 * the returned value, which tells whether the text fitted or how much of it was stored.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "m_misc.h"

namespace {

TEST(Strings, ReplaceEveryOccurrenceLeftToRight) {
    const struct {
        const char *text;
        const char *word;
        const char *replacement;
        const char *expected;
    } cases[] = {
        {"no match here", "xyz", "abc", "no match here"},
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaa", "aa", "b", "ba"},   // no overlap
        {"aa", "a", "aa", "aaaa"},  // the replacement is not searched again
        {"@user@", "@user@", "", ""},
        {"", "x", "y", ""},
        {"%s/%s", "%s", "dir", "dir/dir"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.word);
        EXPECT_EQ(M_StringReplace(c.text, c.word, c.replacement), c.expected);
    }
}

TEST(StringsDeathTest, ReplaceOfAnEmptyWordIsAnError) {
    // An empty word ends the process with SIGABRT instead of returning, so the call has to run in
    // a child process.
    EXPECT_EXIT(M_StringReplace("text", "", "x"), testing::KilledBySignal(SIGABRT), "word.empty");
}

TEST(Strings, JoinAndDuplicate) {
    const std::string dir = "/home/u";
    // The pieces may be of different string types within one call.
    EXPECT_EQ(M_StringJoin(dir, "/", std::string_view("zarn"), ".cfg"), "/home/u/zarn.cfg");
    EXPECT_EQ(M_StringJoin(""), "");
    // The explicit length of 3 carries the zero byte inside the text. Built from the literal
    // alone, both sides would end after "a".
    EXPECT_EQ(M_DuplicateString(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Strings, CopyIsBoundedAndTerminated) {
    const struct {
        const char *src;
        // The room in the buffer, terminator included: "hello" needs 6, and with 5 only "hell" is
        // stored.
        std::size_t size;
        const char *expected;
        bool fitted;
    } cases[] = {
        {"hello", 16, "hello", true}, {"hello", 6, "hello", true}, {"hello", 5, "hell", false},
        {"hello", 1, "", false},      {"", 1, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.src) + " size " + std::to_string(c.size));
        char buf[16];
        std::memset(buf, '#', sizeof(buf));
        EXPECT_EQ(M_CopyString(buf, c.src, c.size), c.fitted);
        EXPECT_STREQ(buf, c.expected);
        // With size 16 the whole buffer is in use, and buf[16] would lie outside it.
        if (c.size < sizeof(buf)) {
            EXPECT_EQ(buf[c.size], '#');  // nothing written beyond size
        }
    }
    char untouched[4] = {'#', '#', '#', '\0'};
    // Size 0 leaves no room even for a terminator, so the buffer must stay as it was.
    EXPECT_FALSE(M_CopyString(untouched, "x", 0));
    EXPECT_STREQ(untouched, "###");
}

TEST(Strings, AppendIsBoundedAndTerminated) {
    const struct {
        const char *start;
        const char *src;
        // The size of the whole buffer, not the room left: with 5, "ab" takes two bytes and the
        // terminator one, so only "cd" of "cdef" is added.
        std::size_t size;
        const char *expected;
        bool fitted;
    } cases[] = {
        {"ab", "cd", 8, "abcd", true},    {"ab", "cd", 5, "abcd", true},
        {"ab", "cdef", 5, "abcd", false}, {"abcd", "e", 5, "abcd", false},  // already full
        {"abcd", "", 5, "abcd", true},    {"", "xyz", 3, "xy", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.src + " size " + std::to_string(c.size));
        char buf[16];
        std::memset(buf, '#', sizeof(buf));
        // Copied after the fill, so the '#' bytes remain behind the terminator of the starting
        // text.
        std::strcpy(buf, c.start);
        EXPECT_EQ(M_AppendString(buf, c.src, c.size), c.fitted);
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(buf[c.size], '#');
    }
}

TEST(Strings, AppendToAnUnterminatedBufferStaysInside) {
    char buf[8];
    std::memset(buf, 'x', sizeof(buf));
    // The first 4 bytes hold no terminator. The last of them becomes one, nothing is appended, and
    // the byte behind them keeps its 'x'.
    EXPECT_FALSE(M_AppendString(buf, "y", 4));
    EXPECT_EQ(std::string(buf, 4), std::string("xxx\0", 4));
    EXPECT_EQ(buf[4], 'x');
}

TEST(Strings, PrefixSuffixAndLowerCase) {
    EXPECT_TRUE(M_HasPrefix("-config", "-con"));
    EXPECT_FALSE(M_HasPrefix("-config", "-Con"));
    EXPECT_TRUE(M_HasPrefix("x", ""));
    EXPECT_TRUE(M_HasSuffix("zarn.WAD", ".WAD"));
    EXPECT_FALSE(M_HasSuffix("zarn.WAD", ".wad"));
    // A suffix longer than the text must give false without reading in front of the text.
    EXPECT_FALSE(M_HasSuffix("ad", ".wad"));

    std::string text = "MiXeD 123 ÄÖ";
    M_ToLower(text);
    EXPECT_EQ(text, "mixed 123 ÄÖ");  // bytes outside ASCII stay as they are
    char raw[] = "ABC";
    M_ToLower(raw);
    EXPECT_STREQ(raw, "abc");

    EXPECT_TRUE(M_StringEqualIgnoreCase("-NoGui", "-nogui"));
    EXPECT_FALSE(M_StringEqualIgnoreCase("-nogui", "-nogu"));
}

TEST(Strings, FormatBoundedCutsAtSizeMinusOne) {
    const struct {
        std::size_t size;
        const char *expected;
        // The number of characters stored, without the terminator. This differs from snprintf,
        // which returns the full length: for size 16 the result is 15, not 20.
        int result;
    } cases[] = {
        {32, "01234567890123456789", 20},
        {21, "01234567890123456789", 20},
        {20, "0123456789012345678", 19},
        {16, "012345678901234", 15},
        {1, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        char buf[32];
        std::memset(buf, '#', sizeof(buf));
        // The 19 digits of the string and the 9 make 20 characters, so size 21 is the smallest
        // that holds them with the terminator.
        EXPECT_EQ(M_FormatBounded(buf, c.size, "%s%d", "0123456789012345678", 9), c.result);
        EXPECT_STREQ(buf, c.expected);
    }
    char untouched[2] = {'#', '\0'};
    EXPECT_EQ(M_FormatBounded(untouched, 0, "%s", "abc"), 0);
    EXPECT_STREQ(untouched, "#");
}

}  // namespace
