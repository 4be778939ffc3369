#pragma once

#include "ts_widget.h"

// Shows its child only while *variable equals value (tested at every call); hidden, it
// has no size and takes no input.
struct TS_Conditional : TS_Widget {
    int *variable = nullptr;  // not owned
    int value = 0;
    TS_Widget *child = nullptr;  // owned; its parent is the conditional
};

extern const TS_WidgetClass ts_conditional_class;

TS_Conditional *TS_NewConditional(int *variable, int value, TS_Widget *child);

// The widget when condition is non-zero; otherwise destroys it and returns a zero-size
// strut, so that optional widgets can stand inline in TS_AddWidgets lists.
TS_Widget *TS_If(int condition, TS_Widget *widget);
