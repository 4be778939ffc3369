#pragma once

#include <string>

#include "ts_widget.h"

// A check box bound to an int variable: Enter, Space or a left click toggles the
// variable between 0 and 1 and emits "changed". Drawn as "(•) Label".
struct TS_CheckBox : TS_Widget {
    std::string label;
    int *variable = nullptr;  // not owned
    int inverted = 0;         // 1: ticked while the variable is 0
};

extern const TS_WidgetClass ts_checkbox_class;

TS_CheckBox *TS_NewCheckBox(const char *label, int *variable);
// Shown ticked while the variable is 0.
TS_CheckBox *TS_NewInvertedCheckBox(const char *label, int *variable);
