#pragma once

#include "ts_widget.h"

struct TS_Window;

// A selectable field showing the physical button behind one of the seventeen
// virtual-button variables (see joystick.h). Enter or a left click opens a prompt that
// waits for the next button press on the configured controller: the press is recorded
// in the physical-button map and the variable pointed at its own virtual slot; unless
// Shift was held when the prompt opened, the same button is taken from every other
// virtual button. Escape in the prompt cancels. Backspace or Delete clear the variable
// (the key then travels on to the enclosing table).
struct TS_JoystickButtonInput : TS_Widget {
    int *variable = nullptr;      // one of the virtual-button variables; not owned
    TS_Window *prompt = nullptr;  // the prompt while it is open
    int check_conflicts = 0;      // set when the prompt opens: 1 unless Shift was held
};

// Plain joysticks (buttons by number) and game controllers (buttons by name).
extern const TS_WidgetClass ts_joystick_button_input_class;
extern const TS_WidgetClass ts_gamepad_button_input_class;

// The field is 10 columns wide and 1 row high; its class follows use_gamepad now.
TS_JoystickButtonInput *TS_NewJoystickButtonInput(int *variable);

// Rewrites the virtual-button variables and the physical-button map so that every
// assigned virtual button points at its own slot, which holds its physical button;
// unassigned slots (and joyb_speed while running is always on) map to their own
// number. Running it again changes nothing.
void NormalizeVirtualButtons();

// The texts the prompts show.
inline constexpr const char JOYSTICK_BUTTON_PROMPT_TEXT[] = "Press the new button on the controller...";
inline constexpr const char CONFIGURE_CONTROLLER_FIRST_TEXT[] = "Please configure a controller first!";
