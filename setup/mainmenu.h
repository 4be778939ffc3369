#pragma once

#include "ts_keys.h"

struct TS_Widget;
struct TS_Window;

// The run once the game is known: binding, loading, and the main menu from which the
// settings dialogs open, the game starts and the program quits.

// The window title template; every "Zarn" in it becomes the current game's label.
inline constexpr const char SETUP_TITLE_TEMPLATE[] = "Tamber Zarn Setup ver 7.0.0";

// Sets the desktop (and window) title from the template and the current game label.
void SetSetupTitle();

// The continuation of the game choice: title, configuration directory, every binding,
// both configuration files, the music-pack directory, then the main menu.
void BeginSetup();

// Binds every configuration variable the current game uses, each program variable
// holding its default.
void BindAllVariables();

// Opens the "Main Menu" window.
void OpenMainMenu();

// The main menu's Quit action: asks whether to save before ending the program.
void ConfirmQuit(TS_Widget *widget, void *user_data);

// The confirmation's buttons: every window and the screen are closed and the program
// ends with status 0. "Yes" passes its window as user_data, which saves both files
// first; when that fails, the failure is shown and that window closed instead, back to
// the main menu.
void QuitAnswer(TS_Widget *widget, void *user_data);

// The main menu's key listener, which watches for a hidden key sequence. Keys are
// reported as not handled, except the last key of the completed sequence.
int KeySequenceListener(TS_Window *window, KeyCode key, void *user_data);
