#pragma once

#include "ts_input.h"
#include "ts_keys.h"

union SDL_Event;

// Toolkit-internal: game controllers as keys, for the input module. D-pad and left
// stick give the arrows, A Enter, B Escape, X Backspace, Y F2, Start F10, Back F1, the
// shoulders Page Up and Page Down; the arrows and the shoulders repeat while held,
// faster the longer they are held. While an event hook is installed (hooked), the
// controllers are left to it: they give no keys, and what is pressed meanwhile gives
// none afterwards either.

// The key that a controller's event gives in this input mode, or -1. A press gives its
// key however short it was: the events are read in order.
KeyCode TS_GamepadEventKey(const SDL_Event &event, TS_InputMode mode, bool hooked);

// The key of a held control that is due to repeat now, or -1. Also notices controllers
// attached or detached since the last call.
KeyCode TS_GamepadRepeatKey(TS_InputMode mode, bool hooked);

// The wait's timeout (0: none) shortened so that attached controllers are read in time:
// the toolkit's own, or while hooked every joystick whose events the hook's window has on.
int TS_GamepadWaitLimit(int timeout, bool hooked);

// SDL's wait polls every millisecond while joystick events are on: they are turned off for
// a wait (false, leaving them on, when such events are queued already: the wait would end
// at once) and back on afterwards, when what the devices reported meanwhile is queued in
// order, with the joysticks attached or detached meanwhile. The toolkit's controllers are
// paused so, and while hooked those of the hook's window.
bool TS_PauseGamepadEvents(bool hooked);
void TS_ResumeGamepadEvents();

// The name of the controller button that gives the key ("B" for Escape), or null.
const char *TS_GamepadKeyName(KeyCode key);
