/*
 * Takes up room in a layout without drawing anything: the stored width and height are turned into
 * the widget's size at each size calculation.
 */
#include "ts_strut.h"

#include <algorithm>

namespace {

void StrutSizeCalc(TS_Widget *widget) {
    auto *strut = static_cast<TS_Strut *>(widget);
    // A negative size counts as 0; converted to unsigned directly, -1 would become a huge width.
    strut->w = static_cast<unsigned int>(std::max(strut->width, 0));
    strut->h = static_cast<unsigned int>(std::max(strut->height, 0));
}

void StrutDraw(TS_Widget *) {}

}  // namespace

const TS_WidgetClass ts_strut_class = {
    .selectable = TS_NeverSelectable,
    .size_calc = StrutSizeCalc,
    .draw = StrutDraw,
    .key_press = nullptr,
    .destroy = nullptr,
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_Strut *TS_NewStrut(int width, int height) {
    auto *strut = new TS_Strut;
    TS_InitWidget(strut, &ts_strut_class);
    strut->width = width;
    strut->height = height;
    return strut;
}
