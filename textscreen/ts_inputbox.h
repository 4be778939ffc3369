#pragma once

#include <string>

#include "ts_widget.h"

// A one-line field bound to a string or an int variable. Enter (or a left click) starts
// editing through SDL text input; Enter or losing the focus confirms into the variable
// and emits "changed", Escape cancels. While not editing it shows the variable. Enter
// from a game controller edits through an on-screen keyboard instead (digits for an int
// box, from its value), and the controller's left and right step an int box by one.
struct TS_InputBox : TS_Widget {
    std::string buffer;           // the text shown or being edited; bytes that are not UTF-8 are kept
    int size = 0;                 // field width and the most code points that can be typed
    unsigned int edit_limit = 0;  // code points this edit may hold: size, or more for a longer value
    int editing = 0;              // 1 while the user is typing
    std::string *string_variable = nullptr;  // string box: not owned
    int *int_variable = nullptr;             // int box: not owned
};

extern const TS_WidgetClass ts_inputbox_class;
extern const TS_WidgetClass ts_int_inputbox_class;

TS_InputBox *TS_NewInputBox(std::string *variable, int size);
// Editing starts from an empty field; the typed text is confirmed as a decimal number
// (0 when it starts with no digits).
TS_InputBox *TS_NewIntInputBox(int *variable, int size);
