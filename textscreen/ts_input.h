#pragma once

#include <cstddef>

#include "ts_keys.h"

union SDL_Event;

// How key presses and typed text become KeyCode values (module state, initially normal).
enum TS_InputMode {
    // Printable keys follow the keyboard layout; other keys are layout-independent.
    TS_INPUT_NORMAL = 0,
    // Every key by its position (scancode), ignoring the layout.
    TS_INPUT_RAW = 1,
    // Text arrives through SDL text input; of the keys only Escape, Backspace and Enter.
    TS_INPUT_TEXT = 2,
};

// Selectors for TS_GetModifierState.
enum TS_ModifierKey {
    TS_MOD_SHIFT,
    TS_MOD_CTRL,
    TS_MOD_ALT,
};

// Sees every SDL event before the toolkit does; a non-zero result consumes the event.
// While a hook is installed, game controllers are left to it: their buttons give no keys.
typedef int (*TS_SDLEventCallbackFunc)(SDL_Event *event, void *user_data);

// The next input: -1 when nothing is pending, 0 when the picture needs drawing again (the
// pointer is over another cell, also after a window resize; the keyboard layout changed,
// and with it the keys' names), otherwise a KeyCode. Never blocks. Closing the window gives
// KC_ESCAPE. The buttons of attached game controllers give keys too: D-pad and left
// stick the arrows, A Enter, B Escape, X Backspace, Y F2, Start F10, Back F1, the
// shoulder buttons Page Up and Page Down (arrows and shoulders repeat while held,
// faster the longer they are held).
KeyCode TS_GetChar();

// True when the last press came from a game controller, false after a key, typed text,
// a click or the wheel (and before any input).
bool TS_LastInputFromGamepad();

// The name of the game controller's button that gives the key ("B" for KC_ESCAPE,
// "A" for KC_ENTER), or null when none does (and while an event hook has the
// controllers, whose buttons are then its own input).
const char *TS_GamepadButtonName(KeyCode key);

// Switches the input mode; text mode turns SDL text input on, the others turn it off.
void TS_SetInputMode(TS_InputMode mode);

// 1 when the selected modifier (either of its keys) is held, else 0.
int TS_GetModifierState(int which);

// Installs the event hook (a null function removes it). The controllers' events queued
// before a hook is installed are dropped: they are not its input.
void TS_SetEventCallback(TS_SDLEventCallbackFunc callback, void *user_data);

// How many inputs TS_GetChar has taken so far: each KeyCode and mouse move to another cell
// it returned, and each event the event hook saw. Events that mean nothing here (a key
// release, a move within a cell) do not count; the loop redraws only when this changed.
unsigned int TS_InputCount();

// 1 when a wake-up has come since the last call: an event another thread pushed to wake the
// loop (any type from SDL_RegisterEvents) that TS_GetChar has read, or one still queued,
// which is dropped. The loop's periodic callback answers wake-ups.
int TS_TakeWakeUp();

// Waits until an event is pending (it stays queued) or timeout ms pass; 0 waits without
// limit. While any cell blinks it wakes just after the next blink phase change. Any
// event ends the wait, also one that another thread pushes (SDL_PushEvent).
void TS_Sleep(int timeout);
// The longest wait of TS_Sleep(timeout) in ms, 0 meaning no limit: the timeout, or while
// any cell blinks the time to just after the next blink phase change when that is sooner;
// at most 20 while game controllers give keys, so that what they report is read in time.
int TS_SleepTimeout(int timeout);

// Closes the game controllers read for keys and lets go of SDL's game-controller
// subsystem (the screen's shutdown does this, so that a game started next finds them
// free); reading input or waiting for it opens them again.
void TS_CloseGamepads();

// Writes the key's display name, upper case, into buf (always terminated, truncated to
// buf_len - 1 bytes): the layout's name for the key where it can be shown, else the
// built-in name, else "??<number>".
void TS_GetKeyDescription(KeyCode key, char *buf, size_t buf_len);
