#pragma once

#include <SDL.h>

#include <string>

struct TS_Widget;

// The gamepad and joystick settings and their "Gamepad/Joystick configuration" window:
// which controller is configured, its axes, its buttons and the analog settings.
//
// Buttons are virtual: the seventeen joyb_ variables of the control catalogue, in the
// order of virtual_buttons below, are virtual buttons 0 to 16. A variable's value v is
// negative for no button, 0 to 16 for the physical button held in entry v of
// joystick_physical_buttons, and 17 or more for the physical button v itself. A
// physical button is SDL's joystick button index for a plain joystick, and SDL's
// game-controller button number for a game controller (21 and 22 for the left and
// right triggers).

constexpr int NUM_VIRTUAL_BUTTONS = 17;

// joyb_speed at this value or above means that running is always on; the default
// layouts and the button normalisation leave such a value alone.
constexpr int ALWAYS_RUN_SPEED_BUTTON = 20;

extern int use_joystick;
extern int use_gamepad;
extern int gamepad_type;  // SDL's game-controller type; 0 for a plain joystick
extern std::string joystick_guid;
extern int joystick_index;
extern int joystick_x_axis, joystick_y_axis, joystick_strafe_axis, joystick_look_axis;
extern int joystick_x_invert, joystick_y_invert, joystick_strafe_invert, joystick_look_invert;
extern int joystick_x_dead_zone, joystick_y_dead_zone, joystick_strafe_dead_zone, joystick_look_dead_zone;
extern int use_analog;
extern int joystick_turn_sensitivity, joystick_move_sensitivity, joystick_look_sensitivity;
extern int joystick_physical_buttons[NUM_VIRTUAL_BUTTONS];

// The virtual-button variables, in virtual order (joyb_fire is 0, joyb_flycenter 16).
extern int *const virtual_buttons[NUM_VIRTUAL_BUTTONS];

// The slot of a virtual-button variable, or -1 when it is none of them.
int VirtualButtonSlot(const int *variable);

// The physical button that a value not below 0 stands for (through the map up to 16).
int PhysicalButton(int value);

// Binds the joystick settings (every game), each holding its default; the joyb_
// variables themselves are bound by the control catalogue.
void BindJoystickSettings();

// Opens "Gamepad/Joystick configuration" (a "pressed" handler of the main menu).
void OpenJoystickDialog(TS_Widget *widget, void *user_data);

// The window's buttons: the analog settings, the extra buttons of the second and third
// game, and swapping the roles of the two sticks of a game controller.
void OpenAnalogSettingsDialog(TS_Widget *widget, void *user_data);
void OpenExtraJoystickButtonsDialog(TS_Widget *widget, void *user_data);
void SwapSticks(TS_Widget *widget, void *user_data);

// The status text for the configured controller: "None set", "Not found (device
// disconnected?)" or the device's name. Needs SDL's joystick subsystem for the last two.
std::string ControllerStatusText();

// Whether the device at that index is the configured controller (by its GUID): the
// windows that hold it open find it again this way when it is plugged back in.
bool IsConfiguredDevice(int index);

// Whether the event is a press of B on a game controller other than the configured
// one (by its instance): the way out of a prompt that takes every press of its own.
bool IsAnotherPadsB(const SDL_Event &event, SDL_JoystickID configured);

// Sets the status text as the label of the open window's status button.
void UpdateControllerStatus();

// The status button's handler: opens every device and waits in a selection window for
// a button press on one of them (the window given as user data is then rebuilt).
void StartControllerSelection(TS_Widget *widget, void *user_data);
