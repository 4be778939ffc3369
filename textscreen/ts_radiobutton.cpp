/*
 * Implements a radio button as a widget class whose buttons share state only through the int their
 * variable pointers refer to. Key and mouse presses both go through Select, which writes that int;
 * drawing compares it with the button's own value, so the previous choice loses its mark when next
 * drawn, without the buttons knowing each other.
 */
#include "ts_radiobutton.h"

#include "ts_choice.h"

namespace {

void RadioButtonSizeCalc(TS_Widget *widget) {
    auto *radio = static_cast<TS_RadioButton *>(widget);
    TS_CalcChoiceSize(radio, radio->label);
}

void RadioButtonDraw(TS_Widget *widget) {
    auto *radio = static_cast<TS_RadioButton *>(widget);
    // The label's part is one cell narrower than a check box's.
    TS_DrawChoice(radio, radio->label, *radio->variable == radio->value, static_cast<int>(radio->w) - 5);
}

void Select(TS_RadioButton *radio) {
    if (*radio->variable != radio->value) {
        *radio->variable = radio->value;
        // Emitted after the write, so a handler reading the variable already sees the new value.
        TS_EmitSignal(radio, "selected");
    }
}

int RadioButtonKeyPress(TS_Widget *widget, KeyCode key) {
    if (key == KC_ENTER || key == KC_SPACE) {
        Select(static_cast<TS_RadioButton *>(widget));
        // Handled even when the button was already selected and Select did nothing.
        return 1;
    }
    return 0;
}

int RadioButtonMousePress(TS_Widget *widget, int, int, KeyCode button) {
    if (button == KC_MOUSE_LEFT) {
        Select(static_cast<TS_RadioButton *>(widget));
        return 1;
    }
    return 0;
}

}  // namespace

const TS_WidgetClass ts_radiobutton_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = RadioButtonSizeCalc,
    .draw = RadioButtonDraw,
    .key_press = RadioButtonKeyPress,
    .destroy = nullptr,  // the members' destructors are enough
    .mouse_press = RadioButtonMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

// Keeps the pointer, so the variable must outlive the button; its current value is left alone.
TS_RadioButton *TS_NewRadioButton(const char *label, int *variable, int value) {
    auto *radio = new TS_RadioButton;
    TS_InitWidget(radio, &ts_radiobutton_class);
    radio->label = label;
    radio->variable = variable;
    radio->value = value;
    return radio;
}
