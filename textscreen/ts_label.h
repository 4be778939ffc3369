#pragma once

#include <string>
#include <vector>

#include "ts_widget.h"

// Static text of one or more lines (split at newlines), aligned within its width.
struct TS_Label : TS_Widget {
    std::string label;               // the text as given
    std::vector<std::string> lines;  // the text split at newlines
    unsigned int natural_width = 0;  // longest line in code points
    int fgcolor = -1;                // -1: the container's colour
};

extern const TS_WidgetClass ts_label_class;

TS_Label *TS_NewLabel(const char *text);
void TS_SetLabel(TS_Label *label, const char *text);
// Foreground colour 0-15 for the text, or -1 to use the container's.
void TS_SetFGColor(TS_Label *label, int color);
