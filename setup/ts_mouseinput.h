#pragma once

#include <cstddef>

#include "ts_widget.h"

// A selectable field showing the mouse button held by an int variable (0 left,
// 1 right, 2 middle, 3 wheel up, 4 wheel down, 5 and above further buttons; a
// negative value is no button). Enter or a left click opens a prompt that stores the
// next mouse button pressed, wherever the pointer is; Escape in the prompt cancels.
// Backspace or Delete on the field sets -1 (the key then travels on to the enclosing
// table). A stored button emits "set" unless Shift was held when the prompt opened;
// keeping bindings from sharing a button is left to the "set" handlers.
struct TS_MouseInput : TS_Widget {
    int *variable = nullptr;  // not owned
    int check_conflicts = 0;  // set when the prompt opens: 1 unless Shift was held
};

extern const TS_WidgetClass ts_mouseinput_class;

// The field is 10 columns wide and 1 row high.
TS_MouseInput *TS_NewMouseInput(int *variable);

// The name shown for a button value, written into buf (always terminated).
void TS_GetMouseButtonDescription(int button, char *buf, size_t buf_len);

// The text the prompt shows.
inline constexpr const char TS_MOUSE_PROMPT_TEXT[] = "Press the new mouse button...";
