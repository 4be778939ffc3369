/*
 * Turns one curses input into a key with modifier bits. Function key codes are looked up in a
 * table, while characters run through a chain of tests in which the first match decides, so the
 * order of the tests matters. Text mode keeps characters as typed and passes few other keys;
 * outside it a character is reduced to the US key that types it. Nothing is kept between calls,
 * and a key of -1 tells the caller to drop the input.
 */
#include "ts_terminal_keys.h"

// Has to be defined before curses.h, which checks it when declaring its wide-character functions.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

// Several codes may share a key: KEY_HOME and KEY_A1 both give KC_HOME.
struct FunctionKey {
    int code;
    KeyCode key;
    int modifiers;
};

// clang-format off
constexpr FunctionKey FUNCTION_KEYS[] = {
    {KEY_UP, KC_UP, 0},         {KEY_DOWN, KC_DOWN, 0},       {KEY_LEFT, KC_LEFT, 0},
    {KEY_RIGHT, KC_RIGHT, 0},   {KEY_HOME, KC_HOME, 0},       {KEY_END, KC_END, 0},
    {KEY_PPAGE, KC_PGUP, 0},    {KEY_NPAGE, KC_PGDN, 0},      {KEY_IC, KC_INS, 0},
    {KEY_DC, KC_DEL, 0},        {KEY_BACKSPACE, KC_BACKSPACE, 0}, {KEY_ENTER, KC_ENTER, 0},
    {KEY_BTAB, KC_TAB, TS_TERMINAL_SHIFT},
    // The keypad's corners and centre.
    {KEY_A1, KC_HOME, 0},       {KEY_A3, KC_PGUP, 0},         {KEY_B2, KC_KEYPAD5, 0},
    {KEY_C1, KC_END, 0},        {KEY_C3, KC_PGDN, 0},
    {KEY_SR, KC_UP, TS_TERMINAL_SHIFT},        {KEY_SF, KC_DOWN, TS_TERMINAL_SHIFT},
    {KEY_SLEFT, KC_LEFT, TS_TERMINAL_SHIFT},   {KEY_SRIGHT, KC_RIGHT, TS_TERMINAL_SHIFT},
    {KEY_SHOME, KC_HOME, TS_TERMINAL_SHIFT},   {KEY_SEND, KC_END, TS_TERMINAL_SHIFT},
    {KEY_SPREVIOUS, KC_PGUP, TS_TERMINAL_SHIFT}, {KEY_SNEXT, KC_PGDN, TS_TERMINAL_SHIFT},
    {KEY_SIC, KC_INS, TS_TERMINAL_SHIFT},      {KEY_SDC, KC_DEL, TS_TERMINAL_SHIFT},
    {KEY_F(1), KC_F1, 0},  {KEY_F(2), KC_F2, 0},  {KEY_F(3), KC_F3, 0},   {KEY_F(4), KC_F4, 0},
    {KEY_F(5), KC_F5, 0},  {KEY_F(6), KC_F6, 0},  {KEY_F(7), KC_F7, 0},   {KEY_F(8), KC_F8, 0},
    {KEY_F(9), KC_F9, 0},  {KEY_F(10), KC_F10, 0}, {KEY_F(11), KC_F11, 0}, {KEY_F(12), KC_F12, 0},
};

// The characters that Shift gives on a US keyboard, with the key that types them.
constexpr struct {
    char shifted;
    char key;
} US_SHIFTED[] = {
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'},
    {'*', '8'}, {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'},
    {'|', '\\'}, {':', ';'}, {'"', '\''}, {'~', '`'}, {'<', ','}, {'>', '.'}, {'?', '/'},
};
// clang-format on

}  // namespace

TS_TerminalKey TS_TranslateTerminalKey(bool function_key, unsigned int code, TS_InputMode mode) {
    if (function_key) {
        for (const FunctionKey &entry : FUNCTION_KEYS) {
            if (static_cast<unsigned int>(entry.code) != code) {
                continue;
            }
            // Text mode passes only the editing keys, as the window does.
            if (mode == TS_INPUT_TEXT && entry.key != KC_BACKSPACE && entry.key != KC_ENTER) {
                return {-1, 0};
            }
            return {entry.key, entry.modifiers};
        }
        return {-1, 0};
    }
    // Tested ahead of the Ctrl range because 8, 10 and 13 also lie within 1-26 and would otherwise
    // come out as Ctrl+H, Ctrl+J and Ctrl+M.
    switch (code) {
        case 27:
            return {KC_ESCAPE, 0};
        case '\r':
        case '\n':
            return {KC_ENTER, 0};
        case 127:
        case 8:
            return {KC_BACKSPACE, 0};
        default:
            break;
    }
    if (mode == TS_INPUT_TEXT) {
        if (code < 32 || (code >= 0x80 && code < 0xA0)) {
            return {-1, 0};  // control characters
        }
        // Case survives here: 'A' stays 'A' without Shift, where the tests below would give 'a'
        // with Shift.
        return {code <= 127 ? static_cast<KeyCode>(code) : KC_UNICODE_BASE + static_cast<KeyCode>(code), 0};
    }
    // Tab is 9, which the next test would turn into Ctrl+I.
    if (code == '\t') {
        return {KC_TAB, 0};
    }
    if (code >= 1 && code <= 26) {
        // Code 3 gives 'a' + 2, that is 'c' with Ctrl.
        return {static_cast<KeyCode>('a' + code - 1), TS_TERMINAL_CTRL};
    }
    if (code >= 'A' && code <= 'Z') {
        return {static_cast<KeyCode>(code - 'A' + 'a'), TS_TERMINAL_SHIFT};
    }
    for (const auto &entry : US_SHIFTED) {
        if (code == static_cast<unsigned char>(entry.shifted)) {
            return {entry.key, TS_TERMINAL_SHIFT};
        }
    }
    // Has to follow the table of shifted characters, or '!' would be returned as a key of its own.
    if (code >= 32 && code <= 126) {
        return {static_cast<KeyCode>(code), 0};
    }
    return {-1, 0};  // no key of a US keyboard types it
}
