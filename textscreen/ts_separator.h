#pragma once

#include <optional>
#include <string>

#include "ts_widget.h"

// A horizontal rule across its row with an optional caption. In a table it takes a row
// of its own; in a window it joins the frame on both sides.
struct TS_Separator : TS_Widget {
    std::optional<std::string> label;
};

extern const TS_WidgetClass ts_separator_class;

// label may be null (a plain rule).
TS_Separator *TS_NewSeparator(const char *label);
// Replaces the caption (null removes it).
void TS_SetSeparatorLabel(TS_Separator *separator, const char *label);
