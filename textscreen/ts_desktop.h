#pragma once

#include "ts_keys.h"

struct TS_Window;

// The desktop behind the windows, the window stack and the event loop.

// The stack is meant for at most this many windows.
constexpr int TS_MAX_WINDOWS = 128;

// Called by the loop every period ms while set.
typedef void (*TS_IdleCallback)(void *user_data);
// How the loop waits for input (timeout in ms, 0 = no limit); TS_Sleep by default.
typedef void (*TS_SleepFunction)(int timeout);

// The top window, or null when none is open.
TS_Window *TS_GetActiveWindow();
// Number of open windows.
int TS_NumWindows();

// Sets the desktop's title line and the SDL window's title (text may be null).
void TS_SetDesktopTitle(const char *title);

// Draws the desktop, its help hint and every window, then updates the screen.
void TS_DrawDesktop();
// Gives every pending input to the active window; what it leaves goes to the desktop
// (F1 help). Input with no window open is dropped.
void TS_DispatchEvents();
// Dispatches, draws and sleeps until the last window has closed.
void TS_RunEventLoop();

// Sets (or with a null callback clears) the periodic callback.
void TS_SetPeriodicCallback(TS_IdleCallback callback, void *user_data, unsigned int period);
// Points the loop's wait at func; null restores TS_Sleep. For tests.
void TS_SetSleepFunction(TS_SleepFunction func);

// 1 for the KeyCodes of mouse buttons and the wheel (256-272).
inline int TS_IsMouseButton(KeyCode key) {
    return key >= KC_MOUSE_LEFT && key <= KC_MOUSE_RIGHT + 15;
}

// Toolkit-internal: windows join and leave the stack.
void TS_AddDesktopWindow(TS_Window *window);
void TS_RemoveDesktopWindow(TS_Window *window);
// 1 while the window is on the stack (the pointer is only compared, never followed).
int TS_IsDesktopWindow(const TS_Window *window);
