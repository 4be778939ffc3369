/*
 * Asks the layout only for the caption's room, then draws a rule across whatever width it was
 * given and writes the caption over it.
 */
#include "ts_separator.h"

#include "ts_draw.h"
#include "ts_screen.h"
#include "ts_utf8.h"

namespace {

void SeparatorSizeCalc(TS_Widget *widget) {
    auto *separator = static_cast<TS_Separator *>(widget);
    // Counts characters, not bytes, plus a blank on each side: "Music" needs 5 + 2 = 7 cells. An
    // empty label still takes 2, no label 0.
    separator->w = separator->label ? TS_UTF8_Strlen(separator->label->c_str()) + 2 : 0;
    separator->h = 1;
}

void SeparatorDraw(TS_Widget *widget) {
    auto *separator = static_cast<TS_Separator *>(widget);
    // Two cells beyond each side, so that inside a window the rule meets the frame.
    TS_DrawSeparator(separator->x - 2, separator->y, static_cast<int>(separator->w) + 4);
    // Must follow the rule, since the caption and its blanks overwrite part of it.
    if (separator->label) {
        TS_GotoXY(separator->x, separator->y);
        TS_FGColor(TS_COLOR_BRIGHT_GREEN);
        TS_DrawString(" ");
        TS_DrawString(separator->label->c_str());
        TS_DrawString(" ");
    }
}

}  // namespace

// Tables recognise a separator by this object's address.
const TS_WidgetClass ts_separator_class = {
    .selectable = TS_NeverSelectable,
    .size_calc = SeparatorSizeCalc,
    .draw = SeparatorDraw,
    .key_press = nullptr,
    .destroy = nullptr,
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_Separator *TS_NewSeparator(const char *label) {
    auto *separator = new TS_Separator;
    TS_InitWidget(separator, &ts_separator_class);
    TS_SetSeparatorLabel(separator, label);
    return separator;
}

void TS_SetSeparatorLabel(TS_Separator *separator, const char *label) {
    if (label != nullptr) {
        separator->label = label;
    } else {
        separator->label.reset();
    }
}
