#pragma once

#include "ts_widget.h"

// Shows the selected entry of a fixed list of strings. Enter or a left click opens a
// popup window with one button per entry, placed so that the current entry lies over
// the field; choosing an entry sets the variable and emits "changed", Escape or a click
// outside the popup closes it unchanged.
struct TS_DropdownList : TS_Widget {
    int *variable = nullptr;        // index of the selected entry; not owned
    const char **values = nullptr;  // not owned
    int num_values = 0;
};

extern const TS_WidgetClass ts_dropdown_class;

TS_DropdownList *TS_NewDropdownList(int *variable, const char **values, int num_values);
