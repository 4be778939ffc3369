#pragma once

#include "ts_widget.h"

// A selectable field showing the key held by an int variable (a KeyCode, 0 = no key).
// Enter or a left click opens a prompt that stores the next key pressed, by its
// physical position; Escape in the prompt cancels. Backspace or Delete on the field
// clears the variable (the key then travels on to the enclosing table). A stored key
// emits "set" unless Shift was held when the prompt opened. The widget does not know
// which control it edits: keeping controls from sharing a key is left to "set".
struct TS_KeyInput : TS_Widget {
    int *variable = nullptr;  // not owned
    int check_conflicts = 0;  // set when the prompt opens: 1 unless Shift was held
};

extern const TS_WidgetClass ts_keyinput_class;

// The field is 8 columns wide and 1 row high.
TS_KeyInput *TS_NewKeyInput(int *variable);

// The text the prompt shows.
inline constexpr const char TS_KEY_PROMPT_TEXT[] = "Press the new key...";
// Its text in a terminal, which reports characters and no modifier key pressed alone.
inline constexpr const char TS_KEY_PROMPT_TERMINAL_TEXT[] =
    "Press the new key...\n"
    "\n"
    "A terminal reports characters: each is\n"
    "stored as the key that types it on a US\n"
    "keyboard. Ctrl, Shift or Alt alone can\n"
    "be bound only in the window version.";
