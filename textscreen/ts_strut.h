#pragma once

#include "ts_widget.h"

// An invisible spacer of a fixed size.
struct TS_Strut : TS_Widget {
    int width = 0;
    int height = 0;
};

extern const TS_WidgetClass ts_strut_class;

TS_Strut *TS_NewStrut(int width, int height);
