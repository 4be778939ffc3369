#pragma once

struct TS_Widget;

// The mouse settings: the "Mouse configuration" window and its secondary window
// "Additional mouse buttons". The mouse-button rows edit the mouse-button variables of
// the control catalogue (m_controls.h) in place; the settings below are this module's.

// The settings, each holding its default until the configuration files are loaded.
extern int use_mouse;               // 1
extern int novert;                  // 1: vertical mouse movement off
extern int grabmouse;               // 1
extern int mouse_sensitivity;       // 5
extern int mouse_threshold;         // 10
extern float mouse_acceleration;    // 2.0
extern int mouse_sensitivity_x2;    // 5
extern int mouse_sensitivity_y;     // 5
extern int mouse_threshold_y;       // 0
extern float mouse_acceleration_y;  // 1.0
extern int mouse_y_invert;          // 0

// Binds the settings above and "tamber_mouselook" (the mouselook field of the port
// options), for every game. Call before the configuration files are loaded.
void BindMouseSettings();

// Opens the "Mouse configuration" window (a "pressed" handler of the main menu).
void OpenMouseDialog(TS_Widget *widget, void *user_data);

// Opens "Additional mouse buttons" (the handler of "More controls...").
void OpenExtraMouseButtonsDialog(TS_Widget *widget, void *user_data);

// "set" handlers, user_data being the address of the mouse-button variable just set:
// every other member of the handler's group holding the same button becomes -1. The
// button group holds the game controls (turning left and right included, though no
// window shows them); the map group the four automap buttons. Neither checks that the
// variable belongs to its group.
void ClearDuplicateMouseButtons(TS_Widget *widget, void *user_data);
void ClearDuplicateMapMouseButtons(TS_Widget *widget, void *user_data);
