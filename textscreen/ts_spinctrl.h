#pragma once

#include <cstddef>
#include <string>

#include "ts_widget.h"

// A number field bound to an int or a float variable, drawn as "← value →". Left and
// Right (or a click on an arrow) step the value within its bounds; Enter starts typing
// a new value, which Enter or any focus change confirms and clamps. No signal. Enter
// from a game controller starts editing from the value instead, which the arrows then
// step; only Enter confirms it, anything else leaving the edit keeps the old value.

enum TS_SpinControlType {
    TS_SPINCONTROL_INT = 0,
    TS_SPINCONTROL_FLOAT = 1,
};

// A bound or step, read by the control's type.
union TS_SpinControlValue {
    int i;
    float f;
};

struct TS_SpinControl : TS_Widget {
    int type = TS_SPINCONTROL_INT;
    TS_SpinControlValue min{}, max{}, step{};
    int *int_variable = nullptr;        // int control: not owned
    float *float_variable = nullptr;    // float control: not owned
    int editing = 0;                    // 1 while a new value is being typed
    bool editing_from_gamepad = false;  // the edit began with a controller's Enter
    std::string buffer;                 // the text shown or being typed
    size_t buffer_size = 25;
};

extern const TS_WidgetClass ts_spincontrol_class;

TS_SpinControl *TS_NewSpinControl(int *variable, int min, int max);
// Steps by 0.1 and shows one decimal.
TS_SpinControl *TS_NewFloatSpinControl(float *variable, float min, float max);
