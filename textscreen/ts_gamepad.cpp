// Game controllers as keys. Call flow, from the input module:
//   TS_GamepadEventKey   - each button press and left-stick move, in the order SDL
//                          queued them, gives its key
//   TS_GamepadRepeatKey  - once the queue is empty: a control still held and due repeats;
//                          controllers attached or detached meanwhile are (re)opened
//   TS_GamepadWaitLimit, TS_PauseGamepadEvents, TS_ResumeGamepadEvents - around a wait
#include "ts_gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "ts_backend.h"
#include "ts_screen.h"

namespace {

// While a controller is open, the wait lasts at most TS_CONTROLLER_READ_PERIOD_MS: SDL's
// wait does not see the controllers' input while their events are off.
constexpr int STICK_DEAD_ZONE = 16384;  // half way
// A held control repeats REPEAT_DELAY_MS after the press, then every
// REPEAT_FIRST_INTERVAL_MS, shortening steadily to REPEAT_FASTEST_INTERVAL_MS once it
// has been held REPEAT_FULL_SPEED_MS.
constexpr Uint32 REPEAT_DELAY_MS = 400;
constexpr Uint32 REPEAT_FIRST_INTERVAL_MS = 100;
constexpr Uint32 REPEAT_FASTEST_INTERVAL_MS = 40;
constexpr Uint32 REPEAT_FULL_SPEED_MS = 2000;

struct GamepadControl {
    SDL_GameControllerButton button;
    // The left stick's axis and half that also give the key.
    SDL_GameControllerAxis stick_axis;
    int stick_sign;
    bool repeats;
    KeyCode key;
    const char *name;  // the button's name in hints
};

// clang-format off
constexpr GamepadControl gamepad_controls[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP,       SDL_CONTROLLER_AXIS_LEFTY,   -1, true,  KC_UP,        "UP"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN,     SDL_CONTROLLER_AXIS_LEFTY,    1, true,  KC_DOWN,      "DOWN"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT,     SDL_CONTROLLER_AXIS_LEFTX,   -1, true,  KC_LEFT,      "LEFT"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    SDL_CONTROLLER_AXIS_LEFTX,    1, true,  KC_RIGHT,     "RIGHT"},
    {SDL_CONTROLLER_BUTTON_A,             SDL_CONTROLLER_AXIS_INVALID,  0, false, KC_ENTER,     "A"},
    {SDL_CONTROLLER_BUTTON_B,             SDL_CONTROLLER_AXIS_INVALID,  0, false, KC_ESCAPE,    "B"},
    {SDL_CONTROLLER_BUTTON_X,             SDL_CONTROLLER_AXIS_INVALID,  0, false, KC_BACKSPACE, "X"},
    {SDL_CONTROLLER_BUTTON_Y,             SDL_CONTROLLER_AXIS_INVALID,  0, false, KC_F2,        "Y"},
    {SDL_CONTROLLER_BUTTON_START,         SDL_CONTROLLER_AXIS_INVALID,  0, false, KC_F10,       "START"},
    {SDL_CONTROLLER_BUTTON_BACK,          SDL_CONTROLLER_AXIS_INVALID,  0, false, KC_F1,        "BACK"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  SDL_CONTROLLER_AXIS_INVALID,  0, true,  KC_PGUP,      "LB"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_AXIS_INVALID,  0, true,  KC_PGDN,      "RB"},
};
// clang-format on
constexpr int NUM_CONTROLS = static_cast<int>(std::size(gamepad_controls));

struct OpenGamepad {
    SDL_GameController *controller;
    SDL_JoystickID instance;
    int stick;  // the control the left stick points at, -1 for none
};

struct HeldControl {
    bool repeating = false;
    Uint32 pressed_at = 0;
    Uint32 next_repeat = 0;
};

// What a wait switched off, to be switched on again after it.
struct PausedEvents {
    int joystick_state;
    int controller_state;
    std::vector<SDL_JoystickID> joysticks;  // those attached when the wait began
};

struct Gamepads {
    enum class Subsystem { untried, up, unavailable } subsystem = Subsystem::untried;
    bool reading = false;  // false before the first read and while an event hook has them
    std::optional<PausedEvents> paused;
    std::vector<OpenGamepad> open;
    int device_count = 0;
    HeldControl held[NUM_CONTROLS];
};

Gamepads gamepads;

// The stick control that a stick position points at, or -1: beyond the dead zone, and
// along its larger deflection when held slantwise.
int StickDirection(int x, int y) {
    for (int i = 0; i < NUM_CONTROLS; ++i) {
        const GamepadControl &control = gamepad_controls[i];
        if (control.stick_axis == SDL_CONTROLLER_AXIS_INVALID) {
            continue;
        }
        const bool horizontal = control.stick_axis == SDL_CONTROLLER_AXIS_LEFTX;
        const int along = (horizontal ? x : y) * control.stick_sign;
        if (along > STICK_DEAD_ZONE && along >= std::abs(horizontal ? y : x)) {
            return i;
        }
    }
    return -1;
}

int StickDirection(SDL_GameController *controller) {
    return StickDirection(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                          SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
}

bool ControlDown(int control) {
    return std::any_of(gamepads.open.begin(), gamepads.open.end(), [&](const OpenGamepad &pad) {
        return SDL_GameControllerGetButton(pad.controller, gamepad_controls[control].button) ||
               pad.stick == control;
    });
}

bool GamepadsChanged() {
    return SDL_NumJoysticks() != gamepads.device_count ||
           std::any_of(gamepads.open.begin(), gamepads.open.end(),
                       [](const OpenGamepad &pad) { return !SDL_GameControllerGetAttached(pad.controller); });
}

// Opens every attached game controller; those already open stay open throughout. A
// stick held now gives no key until it moves.
void ReopenGamepads() {
    std::vector<OpenGamepad> attached;
    gamepads.device_count = SDL_NumJoysticks();
    for (int i = 0; i < gamepads.device_count; ++i) {
        if (!SDL_IsGameController(i)) {
            continue;
        }
        if (SDL_GameController *controller = SDL_GameControllerOpen(i)) {
            attached.push_back({controller, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)),
                                StickDirection(controller)});
        }
    }
    for (const OpenGamepad &pad : gamepads.open) {
        SDL_GameControllerClose(pad.controller);
    }
    gamepads.open.swap(attached);
    for (int i = 0; i < NUM_CONTROLS; ++i) {
        if (!ControlDown(i)) {
            gamepads.held[i] = {};
        }
    }
}

void SetGamepadEvents(int state) {
    SDL_JoystickEventState(state);
    SDL_GameControllerEventState(state);
}

// At the first read and again when the window that read the controllers has gone. What
// they reported meanwhile was that window's.
bool StartReadingGamepads() {
    if (gamepads.subsystem == Gamepads::Subsystem::untried) {
        gamepads.subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0
                                 ? Gamepads::Subsystem::up
                                 : Gamepads::Subsystem::unavailable;
    }
    if (gamepads.subsystem != Gamepads::Subsystem::up) {
        return false;
    }
    SetGamepadEvents(SDL_ENABLE);
    SDL_FlushEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    for (HeldControl &held : gamepads.held) {
        held = {};
    }
    ReopenGamepads();
    gamepads.reading = true;
    return true;
}

// False while an event hook has the controllers; otherwise reads them from now on.
bool ReadingGamepads(bool hooked) {
    if (hooked) {
        gamepads.reading = false;
        return false;
    }
    return gamepads.reading || StartReadingGamepads();
}

// While an event hook is installed, its window reads the joysticks through SDL's events
// when it has switched them on.
bool HookReadsJoysticks() {
    return SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE;
}

std::vector<SDL_JoystickID> AttachedJoysticks() {
    std::vector<SDL_JoystickID> joysticks;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        joysticks.push_back(SDL_JoystickGetDeviceInstanceID(i));
    }
    return joysticks;
}

// A joystick attached or detached while its events were off (a virtual one, from another
// thread) had its announcement dropped: it is queued now. Those that SDL's next update
// finds are announced by SDL itself.
void QueueUnannouncedDeviceChanges(const std::vector<SDL_JoystickID> &before) {
    const std::vector<SDL_JoystickID> now = AttachedJoysticks();
    const auto absent = [](const std::vector<SDL_JoystickID> &joysticks, SDL_JoystickID id) {
        return std::find(joysticks.begin(), joysticks.end(), id) == joysticks.end();
    };
    SDL_Event event{};
    for (SDL_JoystickID id : before) {
        if (absent(now, id)) {
            event.jdevice = {.type = SDL_JOYDEVICEREMOVED, .timestamp = SDL_GetTicks(), .which = id};
            SDL_PushEvent(&event);
        }
    }
    for (int i = 0; i < static_cast<int>(now.size()); ++i) {
        if (absent(before, now[i])) {
            event.jdevice = {.type = SDL_JOYDEVICEADDED, .timestamp = SDL_GetTicks(), .which = i};
            SDL_PushEvent(&event);
        }
    }
}

// A controller never types text or gives a key to bind: in text mode only the editing
// keys pass, in raw mode only Escape, to leave the prompt.
bool PassesInputMode(KeyCode key, TS_InputMode mode) {
    switch (mode) {
        case TS_INPUT_NORMAL:
            return true;
        case TS_INPUT_TEXT:
            return key == KC_ENTER || key == KC_ESCAPE || key == KC_BACKSPACE;
        case TS_INPUT_RAW:
            return key == KC_ESCAPE;
    }
    return false;
}

Uint32 RepeatInterval(Uint32 held_ms) {
    if (held_ms >= REPEAT_FULL_SPEED_MS) {
        return REPEAT_FASTEST_INTERVAL_MS;
    }
    const Uint32 into = held_ms > REPEAT_DELAY_MS ? held_ms - REPEAT_DELAY_MS : 0;
    return REPEAT_FIRST_INTERVAL_MS - (REPEAT_FIRST_INTERVAL_MS - REPEAT_FASTEST_INTERVAL_MS) * into /
                                          (REPEAT_FULL_SPEED_MS - REPEAT_DELAY_MS);
}

KeyCode Pressed(int control, TS_InputMode mode) {
    if (gamepad_controls[control].repeats) {
        const Uint32 now = TS_GetTicks();
        gamepads.held[control] = {.repeating = true, .pressed_at = now, .next_repeat = now + REPEAT_DELAY_MS};
    }
    const KeyCode key = gamepad_controls[control].key;
    return PassesInputMode(key, mode) ? key : -1;
}

KeyCode ButtonDown(const SDL_ControllerButtonEvent &event, TS_InputMode mode) {
    for (int i = 0; i < NUM_CONTROLS; ++i) {
        if (gamepad_controls[i].button == event.button) {
            return Pressed(i, mode);
        }
    }
    return -1;
}

KeyCode StickMoved(const SDL_ControllerAxisEvent &event, TS_InputMode mode) {
    if (event.axis != SDL_CONTROLLER_AXIS_LEFTX && event.axis != SDL_CONTROLLER_AXIS_LEFTY) {
        return -1;
    }
    auto pad = std::find_if(gamepads.open.begin(), gamepads.open.end(),
                            [&](const OpenGamepad &open) { return open.instance == event.which; });
    if (pad == gamepads.open.end()) {
        return -1;
    }
    // The event's value for its axis: the other may have moved since, but not this one.
    const bool horizontal = event.axis == SDL_CONTROLLER_AXIS_LEFTX;
    const int x =
        horizontal ? event.value : SDL_GameControllerGetAxis(pad->controller, SDL_CONTROLLER_AXIS_LEFTX);
    const int y =
        horizontal ? SDL_GameControllerGetAxis(pad->controller, SDL_CONTROLLER_AXIS_LEFTY) : event.value;
    const int direction = StickDirection(x, y);
    if (direction == pad->stick) {
        return -1;
    }
    pad->stick = direction;
    return direction >= 0 ? Pressed(direction, mode) : -1;
}

}  // namespace

KeyCode TS_GamepadEventKey(const SDL_Event &event, TS_InputMode mode, bool hooked) {
    if (event.type != SDL_CONTROLLERBUTTONDOWN && event.type != SDL_CONTROLLERAXISMOTION) {
        return -1;
    }
    if (hooked) {
        gamepads.reading = false;
    }
    // Before the toolkit reads the controllers, what they report is not its own: it may be
    // the press that a window reading them itself took.
    if (!gamepads.reading) {
        return -1;
    }
    return event.type == SDL_CONTROLLERBUTTONDOWN ? ButtonDown(event.cbutton, mode)
                                                  : StickMoved(event.caxis, mode);
}

KeyCode TS_GamepadRepeatKey(TS_InputMode mode, bool hooked) {
    if (!ReadingGamepads(hooked)) {
        return -1;
    }
    if (GamepadsChanged()) {
        ReopenGamepads();
    }
    const Uint32 now = TS_GetTicks();
    for (int i = 0; i < NUM_CONTROLS; ++i) {
        HeldControl &held = gamepads.held[i];
        if (!held.repeating) {
            continue;
        }
        if (!ControlDown(i)) {
            held = {};
            continue;
        }
        if (static_cast<Sint32>(now - held.next_repeat) < 0) {
            continue;
        }
        held.next_repeat = now + RepeatInterval(now - held.pressed_at);
        if (PassesInputMode(gamepad_controls[i].key, mode)) {
            return gamepad_controls[i].key;
        }
    }
    return -1;
}

int TS_GamepadWaitLimit(int timeout, bool hooked) {
    const bool attached = ReadingGamepads(hooked) ? !gamepads.open.empty()
                                                  : hooked && HookReadsJoysticks() && SDL_NumJoysticks() > 0;
    if (!attached) {
        return timeout;
    }
    return timeout == 0 ? TS_CONTROLLER_READ_PERIOD_MS : std::min(timeout, TS_CONTROLLER_READ_PERIOD_MS);
}

bool TS_PauseGamepadEvents(bool hooked) {
    if (hooked ? !HookReadsJoysticks() : !gamepads.reading) {
        return true;
    }
    // Switching events off drops those queued.
    if (SDL_HasEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE)) {
        return false;
    }
    gamepads.paused = PausedEvents{SDL_JoystickEventState(SDL_QUERY), SDL_GameControllerEventState(SDL_QUERY),
                                   AttachedJoysticks()};
    SetGamepadEvents(SDL_IGNORE);
    return true;
}

void TS_ResumeGamepadEvents() {
    if (!gamepads.paused) {
        return;
    }
    const PausedEvents paused = *std::exchange(gamepads.paused, std::nullopt);
    SDL_JoystickEventState(paused.joystick_state);
    SDL_GameControllerEventState(paused.controller_state);
    if (paused.joystick_state == SDL_ENABLE) {
        QueueUnannouncedDeviceChanges(paused.joysticks);
    }
    // What the devices reported meanwhile, in order, and those found plugged in or out.
    SDL_JoystickUpdate();
}

const char *TS_GamepadKeyName(KeyCode key) {
    for (const GamepadControl &control : gamepad_controls) {
        if (control.key == key) {
            return control.name;
        }
    }
    return nullptr;
}

void TS_CloseGamepads() {
    for (const OpenGamepad &pad : gamepads.open) {
        SDL_GameControllerClose(pad.controller);
    }
    if (gamepads.subsystem == Gamepads::Subsystem::up) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    gamepads = {};
}
