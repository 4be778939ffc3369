/*
 * Measures and draws the mark and label line for choice widgets, saving and restoring the colours
 * around the mark so that its cyan and white do not leak into the label.
 */
#include "ts_choice.h"

#include <algorithm>

#include "ts_draw.h"
#include "ts_screen.h"
#include "ts_utf8.h"

void TS_CalcChoiceSize(TS_Widget *widget, const std::string &label) {
    widget->w = TS_UTF8_Strlen(label.c_str()) + 5;
    widget->h = 1;
}

void TS_DrawChoice(TS_Widget *widget, const std::string &label, bool marked, int label_width) {
    // The brackets keep the container's background; only the label shows focus.
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    TS_DrawString("(");
    TS_FGColor(TS_COLOR_BRIGHT_WHITE);
    if (marked) {
        TS_DrawCodePageString("\x07");
    } else {
        TS_DrawString(" ");
    }
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    TS_DrawString(") ");
    TS_RestoreColors(&colors);

    TS_SetWidgetBG(widget);
    // A negative width would turn into a huge unsigned one, so it is clamped to 0.
    TS_DrawPaddedString(label.c_str(), static_cast<unsigned int>(std::max(label_width, 0)));
}
