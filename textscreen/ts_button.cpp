/*
 * Implements a one-line push button as a table of callbacks over TS_Button. Size calculation sets
 * the width from the label, and drawing pads the label to that width. Enter and the left mouse
 * button both end in the same "pressed" signal, so a handler connected once serves keyboard and
 * mouse.
 */
#include "ts_button.h"

#include "ts_draw.h"
#include "ts_utf8.h"

namespace {

void ButtonSizeCalc(TS_Widget *widget) {
    auto *button = static_cast<TS_Button *>(widget);
    button->w = TS_UTF8_Strlen(button->label.c_str());
    button->h = 1;
}

void ButtonDraw(TS_Widget *widget) {
    auto *button = static_cast<TS_Button *>(widget);
    TS_SetWidgetBG(button);
    TS_DrawPaddedString(button->label.c_str(), button->w);
}

int ButtonKeyPress(TS_Widget *widget, KeyCode key) {
    if (key == KC_ENTER) {
        TS_EmitSignal(widget, "pressed");
        return 1;
    }
    // Zero reports the key as not handled.
    return 0;
}

int ButtonMousePress(TS_Widget *widget, int, int, KeyCode button) {
    if (button == KC_MOUSE_LEFT) {
        TS_EmitSignal(widget, "pressed");
        return 1;
    }
    return 0;
}

}  // namespace

const TS_WidgetClass ts_button_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = ButtonSizeCalc,
    .draw = ButtonDraw,
    .key_press = ButtonKeyPress,
    .destroy = nullptr,  // the members' destructors are enough
    .mouse_press = ButtonMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_Button *TS_NewButton(const char *label) {
    auto *button = new TS_Button;
    TS_InitWidget(button, &ts_button_class);
    button->label = label;
    return button;
}

TS_Button *TS_NewButton2(const char *label, TS_WidgetSignalFunc func, void *user_data) {
    TS_Button *button = TS_NewButton(label);
    TS_SignalConnect(button, "pressed", func, user_data);
    return button;
}

// Only the text changes here; the width stays as it was until the next size calculation.
void TS_SetButtonLabel(TS_Button *button, const char *label) {
    button->label = label;
}
