// What the terminal backend makes of curses' input and of the palette's colours.
#include <gtest/gtest.h>

// Has to come before curses.h, which checks it to decide whether to declare its wide-character
// functions; set after the include it would do nothing.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <unistd.h>

#include "ts_terminal.h"
#include "ts_terminal_keys.h"

namespace {

// The flag is needed because the two kinds of code overlap as numbers: KEY_UP is 259 in ncurses,
// which is also the character U+0103.
constexpr bool FKEY = true;
constexpr bool CHAR = false;
constexpr int SHIFT = TS_TERMINAL_SHIFT;
constexpr int CTRL = TS_TERMINAL_CTRL;

struct KeyCase {
    const char *what;
    bool function_key;
    // A KEY_ constant when function_key is set, otherwise the character's code point, which may
    // lie beyond a byte, as 0x4E00 does.
    unsigned int code;
    TS_InputMode mode;
    // -1 stands for input that yields no key. In text mode a character above ASCII is offset by
    // KC_UNICODE_BASE, while 'Q' stays plain 'Q'.
    KeyCode key;
    int modifiers;
};

// clang-format off
constexpr KeyCase KEY_CASES[] = {
    {"arrow", FKEY, KEY_UP, TS_INPUT_NORMAL, KC_UP, 0},
    {"page down", FKEY, KEY_NPAGE, TS_INPUT_NORMAL, KC_PGDN, 0},
    {"insert", FKEY, KEY_IC, TS_INPUT_RAW, KC_INS, 0},
    {"delete", FKEY, KEY_DC, TS_INPUT_NORMAL, KC_DEL, 0},
    {"F1", FKEY, KEY_F(1), TS_INPUT_NORMAL, KC_F1, 0},
    {"F10", FKEY, KEY_F(10), TS_INPUT_NORMAL, KC_F10, 0},
    {"F11 is not after F10", FKEY, KEY_F(11), TS_INPUT_NORMAL, KC_F11, 0},
    {"F12", FKEY, KEY_F(12), TS_INPUT_RAW, KC_F12, 0},
    {"Shift+Tab", FKEY, KEY_BTAB, TS_INPUT_NORMAL, KC_TAB, SHIFT},
    {"keypad centre", FKEY, KEY_B2, TS_INPUT_NORMAL, KC_KEYPAD5, 0},
    {"curses' backspace key", FKEY, KEY_BACKSPACE, TS_INPUT_NORMAL, KC_BACKSPACE, 0},
    {"unknown function key", FKEY, KEY_F(20), TS_INPUT_NORMAL, -1, 0},
    {"Enter as CR", CHAR, '\r', TS_INPUT_NORMAL, KC_ENTER, 0},
    {"Enter as LF", CHAR, '\n', TS_INPUT_RAW, KC_ENTER, 0},
    {"Escape", CHAR, 27, TS_INPUT_NORMAL, KC_ESCAPE, 0},
    {"DEL byte is Backspace", CHAR, 127, TS_INPUT_NORMAL, KC_BACKSPACE, 0},
    {"^H is Backspace", CHAR, 8, TS_INPUT_NORMAL, KC_BACKSPACE, 0},
    {"Tab", CHAR, '\t', TS_INPUT_NORMAL, KC_TAB, 0},
    {"letter", CHAR, 'q', TS_INPUT_NORMAL, 'q', 0},
    {"capital is the letter's key with Shift", CHAR, 'Q', TS_INPUT_NORMAL, 'q', SHIFT},
    {"Shift+1 is the 1 key", CHAR, '!', TS_INPUT_NORMAL, '1', SHIFT},
    {"Shift+apostrophe", CHAR, '"', TS_INPUT_RAW, '\'', SHIFT},
    {"question mark is the slash key", CHAR, '?', TS_INPUT_RAW, '/', SHIFT},
    {"Ctrl+Q is the Q key with Ctrl", CHAR, 17, TS_INPUT_NORMAL, 'q', CTRL},
    {"space", CHAR, ' ', TS_INPUT_RAW, KC_SPACE, 0},
    {"a character no US key types", CHAR, 0xE9, TS_INPUT_NORMAL, -1, 0},
    {"raw mode neither", CHAR, 0xE9, TS_INPUT_RAW, -1, 0},
    // Text mode: characters as typed, of the keys only Escape, Backspace and Enter.
    {"text: capital stays", CHAR, 'Q', TS_INPUT_TEXT, 'Q', 0},
    {"text: '!' stays", CHAR, '!', TS_INPUT_TEXT, '!', 0},
    {"text: e acute", CHAR, 0xE9, TS_INPUT_TEXT, KC_UNICODE_BASE + 0xE9, 0},
    {"text: CJK", CHAR, 0x4E00, TS_INPUT_TEXT, KC_UNICODE_BASE + 0x4E00, 0},
    {"text: Tab dropped", CHAR, '\t', TS_INPUT_TEXT, -1, 0},
    {"text: Ctrl+A dropped", CHAR, 1, TS_INPUT_TEXT, -1, 0},
    {"text: C1 control dropped", CHAR, 0x85, TS_INPUT_TEXT, -1, 0},
    {"text: arrow dropped", FKEY, KEY_LEFT, TS_INPUT_TEXT, -1, 0},
    {"text: Shift+Tab dropped", FKEY, KEY_BTAB, TS_INPUT_TEXT, -1, 0},
    {"text: backspace key", FKEY, KEY_BACKSPACE, TS_INPUT_TEXT, KC_BACKSPACE, 0},
    {"text: keypad Enter", FKEY, KEY_ENTER, TS_INPUT_TEXT, KC_ENTER, 0},
    {"text: Enter", CHAR, '\r', TS_INPUT_TEXT, KC_ENTER, 0},
    {"text: Escape", CHAR, 27, TS_INPUT_TEXT, KC_ESCAPE, 0},
};
// clang-format on

TEST(TerminalKeys, TranslatesCursesInput) {
    for (const KeyCase &c : KEY_CASES) {
        SCOPED_TRACE(c.what);
        const TS_TerminalKey got = TS_TranslateTerminalKey(c.function_key, c.code, c.mode);
        EXPECT_EQ(got.key, c.key);
        // Compared as a whole and for dropped input too: Shift+Tab in text mode must give key -1
        // with modifiers 0, not a leftover SHIFT.
        EXPECT_EQ(got.modifiers, c.modifiers);
    }
}

// Every printable ASCII character outside text mode comes out as a key of the US layout:
// a character the toolkit's scancode table knows, never a capital or a shifted sign.
TEST(TerminalKeys, EveryPrintableCharacterIsAKeyPosition) {
    // Serves twice: as the set of allowed results, and to tell which inputs need a modifier. It
    // holds 48 of the 95 printable characters, so the other 47 must come with one.
    const std::string keys = "abcdefghijklmnopqrstuvwxyz0123456789 -=[]\\;'`,./";
    // Stops before 127, which is Backspace and not a printable character.
    for (unsigned int c = 32; c < 127; ++c) {
        SCOPED_TRACE(c);
        const TS_TerminalKey got = TS_TranslateTerminalKey(false, c, TS_INPUT_RAW);
        ASSERT_GE(got.key, 0);
        EXPECT_NE(keys.find(static_cast<char>(got.key)), std::string::npos);
        // 'a' is in the list, so it must have no modifier; 'A' and '!' are not, so they must have
        // one. Which one it is gets checked by the SHIFT rows of KEY_CASES.
        EXPECT_EQ(got.modifiers != 0, keys.find(static_cast<char>(c)) == std::string::npos);
    }
}

struct ColorCase {
    const char *what;
    SDL_Color color;
    // Selects the form of the result: 0x1000000 gives packed RGB, so {4, 20, 64} becomes 0x041440;
    // smaller counts give a palette index.
    int colors;
    // With 256 colours the cube index is 16 + 36r + 6g + b over the levels 0, 95, 135, 175, 215,
    // 255: {220, 153, 0} is nearest to steps 4, 2, 0, hence 172. Grey 84 goes to the ramp instead,
    // as entry 232 + 8 is 88, closer than the cube's 95.
    int expected;
};

// clang-format off
constexpr ColorCase COLOR_CASES[] = {
    {"direct colour is exact", {4, 20, 64, 255}, 0x1000000, 0x041440},
    {"256: black is the cube's corner", {0, 0, 0, 255}, 256, 16},
    {"256: screen blue", {0, 0, 168, 255}, 256, 16 + 3},
    {"256: the program's dark blue", {4, 20, 64, 255}, 256, 16 + 0 * 36 + 0 * 6 + 1},
    {"256: the program's orange", {220, 153, 0, 255}, 256, 16 + 4 * 36 + 2 * 6 + 0},
    {"256: dark grey is on the grey ramp", {84, 84, 84, 255}, 256, 232 + 8},
    {"256: bright white", {254, 254, 254, 255}, 256, 231},
    {"16: screen blue is terminal blue", {0, 0, 168, 255}, 16, COLOR_BLUE},
    {"16: screen brown is terminal yellow", {168, 84, 0, 255}, 16, COLOR_YELLOW},
    {"16: bright cyan", {84, 254, 254, 255}, 16, 8 + COLOR_CYAN},
    {"16: the program's orange", {220, 153, 0, 255}, 16, COLOR_YELLOW},
    {"8: a light red falls to red", {220, 30, 30, 255}, 8, COLOR_RED},
    {"8: bright white falls to white", {254, 254, 254, 255}, 8, COLOR_WHITE},
};
// clang-format on

TEST(TerminalColors, NearestColorOfTheTerminal) {
    for (const ColorCase &c : COLOR_CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TS_NearestTerminalColor(c.color, c.colors), c.expected);
    }
}

TEST(TerminalOpen, RefusesWhenStandardInputIsNoTerminal) {
    // Skips only when both streams are terminals, as open() could then succeed and take over the
    // screen of whoever runs the test. With just one of them redirected, open() is still expected
    // to refuse.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        GTEST_SKIP() << "run from a terminal";
    }
    EXPECT_FALSE(ts_terminal_backend.open());
    // Runs after a refused open(), so close() must cope with a backend that never started; should
    // open() succeed against expectation, this still closes it, because EXPECT_FALSE does not end
    // the test.
    ts_terminal_backend.close();
}

}  // namespace
