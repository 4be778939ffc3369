#include "ts_spinctrl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ts_draw.h"
#include "ts_input.h"
#include "ts_screen.h"
#include "ts_utf8.h"

namespace {

// Longest text that can be typed, in bytes, leaving room in the 25-byte buffer.
constexpr size_t MAX_TYPED = 23;

bool IsFloat(const TS_SpinControl *spin) {
    return spin->type == TS_SPINCONTROL_FLOAT;
}

// Decimals shown for a float control: enough to show one step.
int FloatPrecision(const TS_SpinControl *spin) {
    if (!(spin->step.f > 0.0f)) {
        return 0;
    }
    // The small allowance keeps a step of 0.1, which a float holds only nearly, at 1.
    return static_cast<int>(std::ceil(-std::log10(static_cast<double>(spin->step.f)) - 1e-6));
}

// The integer part of a float bound, kept within the int range.
int IntegerPart(float value) {
    if (!(value > static_cast<float>(INT_MIN))) {
        return INT_MIN;
    }
    if (!(value < static_cast<float>(INT_MAX))) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

// Characters of a bound as the control shows it.
int BoundWidth(const TS_SpinControl *spin, TS_SpinControlValue bound) {
    char text[32];
    if (!IsFloat(spin)) {
        return TS_snprintf(text, sizeof(text), "%i", bound.i);
    }
    int width = TS_snprintf(text, sizeof(text), "%i", IntegerPart(bound.f));
    int precision = FloatPrecision(spin);
    if (precision != 0) {
        width += precision + 1;
    }
    return width;
}

// The field's width in characters: the wider of the two bounds.
int ValueWidth(const TS_SpinControl *spin) {
    int min_width = BoundWidth(spin, spin->min);
    int max_width = BoundWidth(spin, spin->max);
    return min_width > max_width ? min_width : max_width;
}

// Shows value in the buffer as the control shows its variable.
void FormatNumber(TS_SpinControl *spin, double value) {
    char text[32];
    if (IsFloat(spin)) {
        int precision = FloatPrecision(spin);
        TS_snprintf(text, sizeof(text), "%.*f", precision > 0 ? precision : 1, value);
    } else {
        TS_snprintf(text, sizeof(text), "%i", static_cast<int>(value));
    }
    spin->buffer.assign(text, std::min(std::strlen(text), spin->buffer_size - 1));
}

void FormatValue(TS_SpinControl *spin) {
    FormatNumber(spin, IsFloat(spin) ? static_cast<double>(*spin->float_variable) : *spin->int_variable);
}

void Clamp(TS_SpinControl *spin) {
    if (IsFloat(spin)) {
        float &value = *spin->float_variable;
        if (value > spin->max.f) {
            value = spin->max.f;
        } else if (value < spin->min.f) {
            value = spin->min.f;
        }
    } else {
        int &value = *spin->int_variable;
        if (value > spin->max.i) {
            value = spin->max.i;
        } else if (value < spin->min.i) {
            value = spin->min.i;
        }
    }
}

double ClampNumber(const TS_SpinControl *spin, double value) {
    if (IsFloat(spin)) {
        return std::clamp(value, static_cast<double>(spin->min.f), static_cast<double>(spin->max.f));
    }
    return std::clamp(value, static_cast<double>(spin->min.i), static_cast<double>(spin->max.i));
}

// The buffer's number clamped to the bounds, before it is narrowed to the variable's
// type, so that no typed text can overflow it.
double BufferNumber(const TS_SpinControl *spin) {
    const char *text = spin->buffer.c_str();
    return ClampNumber(spin, IsFloat(spin) ? std::strtod(text, nullptr)
                                           : static_cast<double>(std::strtoll(text, nullptr, 10)));
}

// Stores the buffer's number, clamped to the bounds.
void ParseBuffer(TS_SpinControl *spin) {
    const double value = BufferNumber(spin);
    if (IsFloat(spin)) {
        *spin->float_variable = static_cast<float>(value);
    } else {
        *spin->int_variable = static_cast<int>(value);
    }
    spin->editing = 0;
}

// Steps the number being edited, within the bounds; the variable waits for Enter.
void StepBuffer(TS_SpinControl *spin, int direction) {
    const double step = IsFloat(spin) ? static_cast<double>(spin->step.f) : spin->step.i;
    FormatNumber(spin, ClampNumber(spin, BufferNumber(spin) + direction * step));
}

// Editing begun with a controller: from the value, stepped by its arrows (the keyboard's
// act as while typing).
int GamepadEditKeyPress(TS_SpinControl *spin, KeyCode key) {
    switch (key) {
        case KC_UP:
        case KC_RIGHT:
            StepBuffer(spin, 1);
            return 1;
        case KC_DOWN:
        case KC_LEFT:
            StepBuffer(spin, -1);
            return 1;
        default:
            return -1;  // as while typing
    }
}

void Step(TS_SpinControl *spin, int direction) {
    if (IsFloat(spin)) {
        *spin->float_variable += static_cast<float>(direction) * spin->step.f;
    } else {
        // Wider arithmetic: a value at the int limits must not overflow before clamping.
        long long value = static_cast<long long>(*spin->int_variable) + direction * spin->step.i;
        if (value > INT_MAX) {
            value = INT_MAX;
        } else if (value < INT_MIN) {
            value = INT_MIN;
        }
        *spin->int_variable = static_cast<int>(value);
    }
    Clamp(spin);
}

void SpinControlSizeCalc(TS_Widget *widget) {
    auto *spin = static_cast<TS_SpinControl *>(widget);
    spin->w = static_cast<unsigned int>(ValueWidth(spin)) + 5;
    spin->h = 1;
}

void SpinControlDraw(TS_Widget *widget) {
    auto *spin = static_cast<TS_SpinControl *>(widget);
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    TS_DrawCodePageString("\x1b ");
    TS_RestoreColors(&colors);

    if (spin->editing && spin->focused) {
        TS_BGColor(TS_COLOR_BLACK, 0);
    } else {
        TS_SetWidgetBG(spin);
    }
    if (!spin->editing) {
        FormatValue(spin);
    }
    // Right-aligned in the columns between the arrows.
    int body = static_cast<int>(spin->w) - 4;
    for (int i = static_cast<int>(spin->buffer.size()); i < body; ++i) {
        TS_DrawString(" ");
    }
    TS_DrawString(spin->buffer.c_str());
    if (spin->editing && spin->focused) {
        TS_MarkEditPosition();  // typing goes on after the text
    }

    TS_RestoreColors(&colors);
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    TS_DrawCodePageString(" \x1a");
}

int SpinControlKeyPress(TS_Widget *widget, KeyCode key) {
    auto *spin = static_cast<TS_SpinControl *>(widget);
    if (spin->editing) {
        if (spin->editing_from_gamepad && TS_LastInputFromGamepad()) {
            if (int handled = GamepadEditKeyPress(spin, key); handled >= 0) {
                return handled;
            }
        }
        if (key == KC_ENTER) {
            ParseBuffer(spin);
            return 1;
        }
        if (key == KC_ESCAPE) {
            spin->editing = 0;
            return 1;
        }
        if (key == '-' || key == '.' || (key >= '0' && key <= '9')) {
            if (spin->buffer.size() < static_cast<size_t>(ValueWidth(spin)) &&
                spin->buffer.size() < MAX_TYPED) {
                spin->buffer.push_back(static_cast<char>(key));
            }
            return 1;
        }
        if (key == KC_BACKSPACE) {
            if (!spin->buffer.empty()) {
                spin->buffer.pop_back();
            }
            return 1;
        }
        return 0;
    }

    if (key == KC_ENTER) {
        spin->editing = 1;
        spin->editing_from_gamepad = TS_LastInputFromGamepad();
        if (spin->editing_from_gamepad) {
            FormatValue(spin);
        } else {
            spin->buffer.clear();
        }
        return 1;
    }
    if (key == KC_LEFT) {
        Step(spin, -1);
        return 1;
    }
    if (key == KC_RIGHT) {
        Step(spin, 1);
        return 1;
    }
    return 0;
}

int SpinControlMousePress(TS_Widget *widget, int x, int, KeyCode) {
    auto *spin = static_cast<TS_SpinControl *>(widget);
    if (x < spin->x + 2) {
        return SpinControlKeyPress(spin, KC_LEFT);
    }
    if (x >= spin->x + static_cast<int>(spin->w) - 2) {
        return SpinControlKeyPress(spin, KC_RIGHT);
    }
    return 0;
}

void SpinControlFocusChange(TS_Widget *widget, int) {
    auto *spin = static_cast<TS_SpinControl *>(widget);
    // Outside editing the shown text is read back, which rounds a float to the shown
    // precision. It is made afresh from the variable, so that a value set since the
    // last drawing is kept. An edit begun with a controller is dropped.
    if (spin->editing_from_gamepad) {
        spin->editing = 0;
    }
    if (!spin->editing) {
        FormatValue(spin);
    }
    ParseBuffer(spin);
}

TS_SpinControl *NewSpinControl(int type) {
    auto *spin = new TS_SpinControl;
    TS_InitWidget(spin, &ts_spincontrol_class);
    spin->type = type;
    spin->editing = 0;
    spin->buffer_size = 25;
    return spin;
}

}  // namespace

const TS_WidgetClass ts_spincontrol_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = SpinControlSizeCalc,
    .draw = SpinControlDraw,
    .key_press = SpinControlKeyPress,
    .destroy = nullptr,  // the members' destructors are enough
    .mouse_press = SpinControlMousePress,
    .layout = nullptr,
    .focus_change = SpinControlFocusChange,
};

TS_SpinControl *TS_NewSpinControl(int *variable, int min, int max) {
    TS_SpinControl *spin = NewSpinControl(TS_SPINCONTROL_INT);
    spin->int_variable = variable;
    spin->min.i = min;
    spin->max.i = max;
    spin->step.i = 1;
    FormatValue(spin);
    return spin;
}

TS_SpinControl *TS_NewFloatSpinControl(float *variable, float min, float max) {
    TS_SpinControl *spin = NewSpinControl(TS_SPINCONTROL_FLOAT);
    spin->float_variable = variable;
    spin->min.f = min;
    spin->max.f = max;
    spin->step.f = 0.1f;
    FormatValue(spin);
    return spin;
}
