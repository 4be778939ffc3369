/*
 * Splits a text into lines when it is set and stores them with the longest line's length in code
 * points. Size calculation and drawing only read that result, so after a text change the width and
 * height stay old until the size calculation runs again.
 */
#include "ts_label.h"

#include <algorithm>

#include "ts_draw.h"
#include "ts_utf8.h"

namespace {

void LabelSizeCalc(TS_Widget *widget) {
    auto *label = static_cast<TS_Label *>(widget);
    label->w = label->natural_width;
    label->h = static_cast<unsigned int>(label->lines.size());
}

void LabelDraw(TS_Widget *widget) {
    auto *label = static_cast<TS_Label *>(widget);
    if (label->fgcolor != -1) {
        TS_FGColor(label->fgcolor);
    }
    // Read once before the loop, since drawing a line moves the cursor.
    int origin_x, origin_y;
    TS_GetXY(&origin_x, &origin_y);
    for (size_t i = 0; i < label->lines.size(); ++i) {
        const std::string &line = label->lines[i];
        unsigned int length = TS_UTF8_Strlen(line.c_str());
        unsigned int pad = 0;
        // Lines align against the longest line, not the stretched width: if that is 9, a line of 4
        // gets (9 - 4) / 2 = 2 spaces centred, or 5 right-aligned. No length exceeds
        // natural_width, so the unsigned subtraction cannot wrap.
        if (label->align == TS_ALIGN_CENTER) {
            pad = (label->natural_width - length) / 2;
        } else if (label->align == TS_ALIGN_RIGHT) {
            pad = label->natural_width - length;
        }
        TS_GotoXY(origin_x, origin_y + static_cast<int>(i));
        // The padding fills the rest of the width, which the table may have stretched.
        const std::string aligned = std::string(pad, ' ') + line;
        TS_DrawPaddedString(aligned.c_str(), label->w);
    }
}

}  // namespace

const TS_WidgetClass ts_label_class = {
    .selectable = TS_NeverSelectable,
    .size_calc = LabelSizeCalc,
    .draw = LabelDraw,
    .key_press = nullptr,
    .destroy = nullptr,
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_Label *TS_NewLabel(const char *text) {
    auto *label = new TS_Label;
    TS_InitWidget(label, &ts_label_class);
    TS_SetLabel(label, text);
    return label;
}

void TS_SetLabel(TS_Label *label, const char *text) {
    label->label = text;
    label->lines.clear();
    size_t start = 0;
    // The rest after the last newline is always stored, so an empty text gives one empty line and
    // height 1.
    for (;;) {
        size_t end = label->label.find('\n', start);
        if (end == std::string::npos) {
            label->lines.push_back(label->label.substr(start));
            break;
        }
        label->lines.push_back(label->label.substr(start, end - start));
        start = end + 1;
    }
    label->natural_width = 0;
    for (const std::string &line : label->lines) {
        label->natural_width = std::max(label->natural_width, TS_UTF8_Strlen(line.c_str()));
    }
}

void TS_SetFGColor(TS_Label *label, int color) {
    label->fgcolor = color;
}
