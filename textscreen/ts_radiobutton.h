#pragma once

#include <string>

#include "ts_widget.h"

// One choice of a group sharing an int variable: Enter, Space or a left click sets the
// variable to this button's value and emits "selected" (when it changed). The mark shows
// on the button whose value the variable holds.
struct TS_RadioButton : TS_Widget {
    std::string label;
    int *variable = nullptr;  // not owned
    int value = 0;
};

extern const TS_WidgetClass ts_radiobutton_class;

TS_RadioButton *TS_NewRadioButton(const char *label, int *variable, int value);
