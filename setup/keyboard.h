#pragma once

struct TS_Widget;

// The keyboard settings: the "Keyboard configuration" window with its two secondary
// windows, "Extra keyboard controls" and "Other keys". Every key row edits a key
// variable of the control catalogue (m_controls.h) in place; which rows are shown
// depends on the current game.

// Binds vanilla_keyboard_mapping (every game) and runcentering (the fourth game),
// each holding its default of 1. Call before the configuration files are loaded.
void BindKeyboardSettings();

// Opens the "Keyboard configuration" window (a "pressed" handler of the main menu).
void OpenKeyboardDialog(TS_Widget *widget, void *user_data);

// Open the two secondary windows (handlers of the main window's buttons).
void OpenExtraKeysDialog(TS_Widget *widget, void *user_data);
void OpenOtherKeysDialog(TS_Widget *widget, void *user_data);

// The "set" handler of every key row, user_data being the address of the key
// variable just set: every other member of that variable's key group holding the
// same key is cleared to 0. The four groups are the game controls, the menu
// navigation keys, the shortcut keys and the map keys; a variable outside them
// clears nothing.
void ClearDuplicateKeys(TS_Widget *widget, void *user_data);

// The settings themselves (exposed for tests and for the other dialogs).
extern int vanilla_keyboard_mapping;
extern int runcentering;
