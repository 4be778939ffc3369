#include "ts_radiobutton.h"

#include "ts_draw.h"
#include "ts_screen.h"
#include "ts_utf8.h"

namespace {

void RadioButtonSizeCalc(TS_Widget *widget) {
    auto *radio = static_cast<TS_RadioButton *>(widget);
    radio->w = TS_UTF8_Strlen(radio->label.c_str()) + 5;
    radio->h = 1;
}

void RadioButtonDraw(TS_Widget *widget) {
    auto *radio = static_cast<TS_RadioButton *>(widget);
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    TS_DrawString("(");
    TS_FGColor(TS_COLOR_BRIGHT_WHITE);
    if (*radio->variable == radio->value) {
        TS_DrawCodePageString("\x07");
    } else {
        TS_DrawString(" ");
    }
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    TS_DrawString(") ");
    TS_RestoreColors(&colors);

    TS_SetWidgetBG(radio);
    TS_DrawString(radio->label.c_str());
    for (int i = static_cast<int>(TS_UTF8_Strlen(radio->label.c_str())); i < static_cast<int>(radio->w) - 5;
         ++i) {
        TS_DrawString(" ");
    }
}

void Select(TS_RadioButton *radio) {
    if (*radio->variable != radio->value) {
        *radio->variable = radio->value;
        TS_EmitSignal(radio, "selected");
    }
}

int RadioButtonKeyPress(TS_Widget *widget, KeyCode key) {
    if (key == KC_ENTER || key == KC_SPACE) {
        Select(static_cast<TS_RadioButton *>(widget));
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

TS_RadioButton *TS_NewRadioButton(const char *label, int *variable, int value) {
    auto *radio = new TS_RadioButton;
    TS_InitWidget(radio, &ts_radiobutton_class);
    radio->label = label;
    radio->variable = variable;
    radio->value = value;
    return radio;
}
