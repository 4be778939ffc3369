#pragma once

#include <SDL.h>

#include <vector>

#include "ts_widget.h"

struct TS_Label;
struct TS_Window;

// A selectable field showing which control drives one movement axis, with its invert
// and dead-zone settings. For a plain joystick, activating it runs a calibration that
// finds an axis, a hat or a pair of buttons; for a game controller it opens a window of
// the invert and dead-zone settings. Backspace or Delete clear the axis (the key then
// travels on to the enclosing table).
//
// The axis value: negative for none; bit 0x10000 a pair of buttons (bits 0-7 the
// button for up or left, bits 8-15 the one for down or right); bit 0x20000 a hat (bits
// 0-7 its number, bits 8-15 its axis: 1 horizontal, 2 vertical); otherwise a joystick
// axis number. For a game controller it is SDL's game-controller axis (0 to 3). The
// invert variable is 1 when the control reports up or left as its positive end.

constexpr int JOYSTICK_AXIS_BUTTONS = 0x10000;
constexpr int JOYSTICK_AXIS_HAT = 0x20000;
constexpr int JOYSTICK_AXIS_HAT_HORIZONTAL = 1;
constexpr int JOYSTICK_AXIS_HAT_VERTICAL = 2;

// Directions of movement: the calibration asks for up/down or left/right.
enum TS_JoystickAxisDirection {
    TS_JOYSTICK_AXIS_HORIZONTAL = 0,
    TS_JOYSTICK_AXIS_VERTICAL = 1,
};

typedef void (*TS_JoystickAxisFollowUp)();

struct TS_JoystickAxisInput : TS_Widget {
    int *axis = nullptr;       // not owned
    int *invert = nullptr;     // not owned
    int *dead_zone = nullptr;  // not owned
    int direction = TS_JOYSTICK_AXIS_HORIZONTAL;
    TS_Window *window = nullptr;  // the calibration or "Configure axis" window opened last
    TS_Label *prompt = nullptr;   // in the calibration window
    SDL_Joystick *joystick = nullptr;
    std::vector<int> uncentred;  // per axis: 1 when off centre at the centring step
    int stage = 0;               // 0 centring, 1 first push, 2 second push
    int centring_button = -1;
    TS_JoystickAxisFollowUp follow_up = nullptr;
};

// Plain joysticks (calibration) and game controllers (axes by name).
extern const TS_WidgetClass ts_joystick_axis_input_class;
extern const TS_WidgetClass ts_gamepad_axis_input_class;

// The field is 20 columns wide and 1 row high; its class follows use_gamepad now.
TS_JoystickAxisInput *TS_NewJoystickAxisInput(int *axis, int *invert, int *dead_zone, int direction);

// Opens the calibration window for the controller at joystick_index. A centring
// button of 0 or more counts as pressed already (the centre is read at once); the
// follow-up, when given, runs after a completed calibration. Without a controller it
// says "Please configure a controller first!".
void StartAxisCalibration(TS_JoystickAxisInput *input, int centring_button,
                          TS_JoystickAxisFollowUp follow_up);

// Opens "Configure axis" with the widget's invert and dead-zone settings.
void OpenAxisOptionsDialog(TS_JoystickAxisInput *input);

// The prompts of the calibration stages.
inline constexpr const char AXIS_CENTRE_PROMPT[] = "Center the D-pad or joystick,\nand press a button.";
inline constexpr const char AXIS_UP_PROMPT[] = "Push the D-pad or joystick up,\nand press the button.";
inline constexpr const char AXIS_DOWN_PROMPT[] = "Push the D-pad or joystick down,\nand press the button.";
inline constexpr const char AXIS_LEFT_PROMPT[] =
    "Push the D-pad or joystick to the\nleft, and press the button.";
inline constexpr const char AXIS_RIGHT_PROMPT[] =
    "Push the D-pad or joystick to the\nright, and press the button.";
