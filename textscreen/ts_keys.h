#pragma once

#include <cstdint>

// One integer stands for every input the toolkit reacts to: keys (letters lower case,
// special keys 0x80-0xFF), mouse buttons and the wheel (256 and up) and text typed in
// text-input mode (KC_UNICODE_BASE + code point). Key settings store these values.
using KeyCode = int32_t;

// Keys with ASCII values.
inline constexpr KeyCode KC_TAB = 9;
inline constexpr KeyCode KC_ENTER = 13;
inline constexpr KeyCode KC_ESCAPE = 27;
inline constexpr KeyCode KC_SPACE = 32;
inline constexpr KeyCode KC_BACKSPACE = 127;

// Special keys.
inline constexpr KeyCode KC_CTRL = 0x9D;
inline constexpr KeyCode KC_LEFT = 0xAC;
inline constexpr KeyCode KC_UP = 0xAD;
inline constexpr KeyCode KC_RIGHT = 0xAE;
inline constexpr KeyCode KC_DOWN = 0xAF;
inline constexpr KeyCode KC_SHIFT = 0xB6;
inline constexpr KeyCode KC_ALT = 0xB8;
inline constexpr KeyCode KC_CAPSLOCK = 0xBA;
inline constexpr KeyCode KC_F1 = 0xBB;
inline constexpr KeyCode KC_F2 = 0xBC;
inline constexpr KeyCode KC_F3 = 0xBD;
inline constexpr KeyCode KC_F4 = 0xBE;
inline constexpr KeyCode KC_F5 = 0xBF;
inline constexpr KeyCode KC_F6 = 0xC0;
inline constexpr KeyCode KC_F7 = 0xC1;
inline constexpr KeyCode KC_F8 = 0xC2;
inline constexpr KeyCode KC_F9 = 0xC3;
inline constexpr KeyCode KC_F10 = 0xC4;
inline constexpr KeyCode KC_NUMLOCK = 0xC5;
inline constexpr KeyCode KC_SCRLCK = 0xC6;
inline constexpr KeyCode KC_HOME = 0xC7;
inline constexpr KeyCode KC_PGUP = 0xC9;
inline constexpr KeyCode KC_KEYPAD5 = 0xCC;
inline constexpr KeyCode KC_END = 0xCF;
inline constexpr KeyCode KC_PGDN = 0xD1;
inline constexpr KeyCode KC_INS = 0xD2;
inline constexpr KeyCode KC_DEL = 0xD3;
inline constexpr KeyCode KC_F11 = 0xD7;
inline constexpr KeyCode KC_F12 = 0xD8;
inline constexpr KeyCode KC_PRTSCR = 0xD9;
inline constexpr KeyCode KC_PAUSE = 0xFF;

// Mouse buttons; buttons 4 to 15 are KC_MOUSE_RIGHT + button number (261-272).
inline constexpr KeyCode KC_MOUSE_LEFT = 256;
inline constexpr KeyCode KC_MOUSE_RIGHT = 257;
inline constexpr KeyCode KC_MOUSE_MIDDLE = 258;
inline constexpr KeyCode KC_MOUSE_WHEELUP = 259;
inline constexpr KeyCode KC_MOUSE_WHEELDOWN = 260;

// Text typed in text-input mode: code points of 128 and above arrive as this + code point.
inline constexpr KeyCode KC_UNICODE_BASE = 384;
