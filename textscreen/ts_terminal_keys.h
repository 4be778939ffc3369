#pragma once

#include "ts_input.h"
#include "ts_keys.h"

// What the terminal backend makes of one input of curses (toolkit-internal).

// Modifier bits of a translated key.
enum TS_TerminalModifier {
    TS_TERMINAL_SHIFT = 1,
    TS_TERMINAL_CTRL = 2,
    TS_TERMINAL_ALT = 4,
};

struct TS_TerminalKey {
    KeyCode key;    // -1: the input means nothing in this mode
    int modifiers;  // TS_TerminalModifier bits
};

// Translates one input of curses: a function key code (KEY_UP, KEY_F(1), ...) when
// function_key is set, else a character (a code point). A terminal reports characters,
// not key positions: outside text mode each printable ASCII character stands for the key
// that types it on a US keyboard (Shift+1 gives '1' with Shift).
TS_TerminalKey TS_TranslateTerminalKey(bool function_key, unsigned int code, TS_InputMode mode);
