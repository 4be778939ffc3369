#pragma once

#include "ts_keys.h"
#include "ts_pager.h"

struct TS_Widget;
struct TS_Window;

// The desktop behind the windows, the window stack and the event loop.

// The stack is meant for at most this many windows.
constexpr int TS_MAX_WINDOWS = 128;

// Called by the loop after each wait of at most period ms while set; any event (input, or
// one another thread pushes to wake the loop) ends the wait early.
typedef void (*TS_IdleCallback)(void *user_data);
// How the loop waits for input (timeout in ms, 0 = no limit); TS_Sleep by default.
typedef void (*TS_SleepFunction)(int timeout);

// The top window, or null when none is open.
TS_Window *TS_GetActiveWindow();
// Number of open windows.
int TS_NumWindows();

// Closes every window, the active one first, then shuts the screen down (TS_Shutdown).
// For a handler about to end the program, so that no window is left over at exit.
void TS_ShutdownDesktop();

// Sets the desktop's title line and the SDL window's title (text may be null).
void TS_SetDesktopTitle(const char *title);

// Where F1 reads the text form of a window's help page (ts_pager.h), shown in a window
// when the desktop's opener cannot show the page; without a text form F1 shows the
// page's address. Null (the default) reads nothing.
void TS_SetHelpPageReader(TS_PageReader reader);

// Draws the desktop, its help hint and every window, then updates the screen.
void TS_DrawDesktop();
// Gives every pending input to the active window; what it leaves goes to the desktop
// (F1 help). Input with no window open is dropped.
void TS_DispatchEvents();
// Dispatches, draws and sleeps until the last window has closed.
void TS_RunEventLoop();

// Sets (or with a null callback clears) the periodic callback. Called from the callback
// itself it sets the next wait: a callback chooses when it runs next.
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

// Toolkit-internal: while input, a focus change or drawing runs widget code, a window
// that a handler closes leaves the stack at once but is destroyed only when the
// outermost of these operations has returned, so that none of them goes on inside
// freed widgets. Holds nest; the last release destroys the windows closed meanwhile
// (as does the program's exit, when a handler ends the program).
void TS_HoldWindowDestruction();
void TS_ReleaseWindowDestruction();
// With a hold in place, keeps the closed window for the last release and returns 1;
// otherwise returns 0 (the caller destroys it at once).
int TS_DeferWindowDestruction(TS_Window *window);
// 1 when the widget is, or lies in (following its parents), a window that has been
// closed and is kept until the hold ends.
int TS_InClosedWindow(const TS_Widget *widget);

// A hold for the length of a scope.
class TS_WindowDestructionHold {
  public:
    TS_WindowDestructionHold() { TS_HoldWindowDestruction(); }
    ~TS_WindowDestructionHold() { TS_ReleaseWindowDestruction(); }
    TS_WindowDestructionHold(const TS_WindowDestructionHold &) = delete;
    TS_WindowDestructionHold &operator=(const TS_WindowDestructionHold &) = delete;
};
