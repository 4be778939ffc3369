#pragma once

#include "ts_widget.h"

// A fixed-size viewport onto a larger child (usually a table), with scroll bars where
// the child does not fit. It keeps the child's selected widget in view, scrolls by
// itself with the arrows, Page Up/Down and the wheel, and answers clicks on its bars.
struct TS_ScrollPane : TS_Widget {
    int pane_w = 0, pane_h = 0;      // viewport size in cells
    int x_offset = 0, y_offset = 0;  // cells of the child hidden left of / above the viewport
    int expand_w = 0, expand_h = 0;  // 1: the viewport takes the child's width / height
    TS_Widget *child = nullptr;      // owned
};

extern const TS_WidgetClass ts_scrollpane_class;

// A width or height of 0 or less follows the child's.
TS_ScrollPane *TS_NewScrollPane(int w, int h, TS_Widget *child);
