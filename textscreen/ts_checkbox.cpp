#include "ts_checkbox.h"

#include "ts_draw.h"
#include "ts_screen.h"
#include "ts_utf8.h"

namespace {

void CheckBoxSizeCalc(TS_Widget *widget) {
    auto *checkbox = static_cast<TS_CheckBox *>(widget);
    checkbox->w = TS_UTF8_Strlen(checkbox->label.c_str()) + 5;
    checkbox->h = 1;
}

void CheckBoxDraw(TS_Widget *widget) {
    auto *checkbox = static_cast<TS_CheckBox *>(widget);
    // The brackets keep the container's background; only the label shows focus.
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    TS_DrawString("(");
    TS_FGColor(TS_COLOR_BRIGHT_WHITE);
    if ((*checkbox->variable != 0) != (checkbox->inverted != 0)) {
        TS_DrawCodePageString("\x07");
    } else {
        TS_DrawString(" ");
    }
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    TS_DrawString(") ");
    TS_RestoreColors(&colors);

    TS_SetWidgetBG(checkbox);
    TS_DrawString(checkbox->label.c_str());
    for (int i = static_cast<int>(TS_UTF8_Strlen(checkbox->label.c_str()));
         i < static_cast<int>(checkbox->w) - 4; ++i) {
        TS_DrawString(" ");
    }
}

void Toggle(TS_CheckBox *checkbox) {
    *checkbox->variable = *checkbox->variable == 0 ? 1 : 0;
    TS_EmitSignal(checkbox, "changed");
}

int CheckBoxKeyPress(TS_Widget *widget, KeyCode key) {
    if (key == KC_ENTER || key == KC_SPACE) {
        Toggle(static_cast<TS_CheckBox *>(widget));
        return 1;
    }
    return 0;
}

int CheckBoxMousePress(TS_Widget *widget, int, int, KeyCode button) {
    if (button == KC_MOUSE_LEFT) {
        Toggle(static_cast<TS_CheckBox *>(widget));
        return 1;
    }
    return 0;
}

}  // namespace

const TS_WidgetClass ts_checkbox_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = CheckBoxSizeCalc,
    .draw = CheckBoxDraw,
    .key_press = CheckBoxKeyPress,
    .destroy = nullptr,  // the members' destructors are enough
    .mouse_press = CheckBoxMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_CheckBox *TS_NewCheckBox(const char *label, int *variable) {
    auto *checkbox = new TS_CheckBox;
    TS_InitWidget(checkbox, &ts_checkbox_class);
    checkbox->label = label;
    checkbox->variable = variable;
    checkbox->inverted = 0;
    return checkbox;
}

TS_CheckBox *TS_NewInvertedCheckBox(const char *label, int *variable) {
    TS_CheckBox *checkbox = TS_NewCheckBox(label, variable);
    checkbox->inverted = 1;
    return checkbox;
}
