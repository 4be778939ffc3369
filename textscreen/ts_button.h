#pragma once

#include <string>

#include "ts_widget.h"

// A push button: Enter or a left click emits "pressed".
struct TS_Button : TS_Widget {
    std::string label;
};

extern const TS_WidgetClass ts_button_class;

TS_Button *TS_NewButton(const char *label);
// A button with func connected to its "pressed" signal.
TS_Button *TS_NewButton2(const char *label, TS_WidgetSignalFunc func, void *user_data);
void TS_SetButtonLabel(TS_Button *button, const char *label);
