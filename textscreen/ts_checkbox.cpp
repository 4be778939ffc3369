/*
 * Implements a check box that keeps no state of its own: drawing reads the caller's variable and
 * input writes it, so the variable must outlive the widget. The mark and label are laid out by the
 * choice helpers.
 */
#include "ts_checkbox.h"

#include "ts_choice.h"

namespace {

void CheckBoxSizeCalc(TS_Widget *widget) {
    auto *checkbox = static_cast<TS_CheckBox *>(widget);
    TS_CalcChoiceSize(checkbox, checkbox->label);
}

void CheckBoxDraw(TS_Widget *widget) {
    auto *checkbox = static_cast<TS_CheckBox *>(widget);
    // Inversion flips only the picture: with the variable at 0, a plain box is empty and an
    // inverted one ticked.
    const bool ticked = (*checkbox->variable != 0) != (checkbox->inverted != 0);
    // The mark and its space take 4 cells of the width; the label gets the rest.
    TS_DrawChoice(checkbox, checkbox->label, ticked, static_cast<int>(checkbox->w) - 4);
}

// Any non-zero value becomes 0. The variable is written before the signal, so handlers read the
// new state.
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
