/*
 * Provides the field that shows which controller button drives a control and lets the user assign
 * another. A setting holds a virtual button number, and joystick_physical_buttons maps that number
 * to the real button. Enter or a left click opens a prompt and installs an event hook; the first
 * accepted press is stored through the map, and closing the prompt releases the controller. The
 * prompt's device and owner are file-level state, so the code supports one prompt at a time.
 */
#include "ts_joybinput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "i_system.h"
#include "joystick.h"
#include "m_controls.h"
#include "ts_draw.h"
#include "ts_input.h"
#include "ts_window.h"

namespace {

constexpr unsigned int BUTTON_INPUT_WIDTH = 10;

// Trigger pulls at or beyond this count as presses of the trigger buttons.
constexpr int TRIGGER_THRESHOLD = 3855;
// SDL reports the triggers as axes, not buttons, so they get numbers of their own behind its
// button numbers; these also index the name table.
constexpr int LEFT_TRIGGER_BUTTON = 21;
constexpr int RIGHT_TRIGGER_BUTTON = 22;
constexpr int LAST_GAMEPAD_BUTTON = 22;

// Button names by physical button, for the game-controller types that have them.
struct GamepadButtonNames {
    // Compared with gamepad_type; types without an entry are shown by number.
    int type;
    const char *names[LAST_GAMEPAD_BUTTON + 1];
};

// Names are found by position, so the filler entries must stay: they keep "LT" at index 21, where
// LEFT_TRIGGER_BUTTON expects it.
constexpr GamepadButtonNames gamepad_button_names[] = {
    {1, {"A",      "B",      "X",      "Y", "BACK", "GUIDE", "START", "LSB", "RSB", "LB", "RB", "DPAD U",
         "DPAD D", "DPAD L", "DPAD R", "",  "",     "",      "",      "",    "",    "LT", "RT"}},
    {2, {"A",      "B",      "X",      "Y",       "VIEW", "XBOX", "MENU", "LSB", "RSB", "LB", "RB", "DPAD U",
         "DPAD D", "DPAD L", "DPAD R", "PROFILE", "P1",   "P2",   "P3",   "P4",  "",    "LT", "RT"}},
    {3, {"X",      "CIRCLE", "SQUARE", "TRIANGLE", "SELECT", "PS", "START", "L3", "R3", "L1", "R1", "DPAD U",
         "DPAD D", "DPAD L", "DPAD R", "",         "",       "",   "",      "",   "",   "L2", "R2"}},
    {4,
     {"X",      "CIRCLE", "SQUARE", "TRIANGLE", "SHARE", "PS", "OPTIONS", "L3", "R3",    "L1", "R1", "DPAD U",
      "DPAD D", "DPAD L", "DPAD R", "",         "",      "",   "",        "",   "TOUCH", "L2", "R2"}},
    {5, {"B",      "A",      "Y",      "X",       "MINUS", "HOME", "PLUS", "LSB", "RSB", "L",  "R", "DPAD U",
         "DPAD D", "DPAD L", "DPAD R", "CAPTURE", "",      "",     "",     "",    "",    "ZL", "ZR"}},
    {7,
     {"X",      "CIRCLE", "SQUARE", "TRIANGLE", "SHARE", "PS", "OPTIONS", "L3", "R3",    "L1", "R1", "DPAD U",
      "DPAD D", "DPAD L", "DPAD R", "MUTE",     "",      "",   "",        "",   "TOUCH", "L2", "R2"}},
};

// The one open prompt (it is the top window while open). owner is cleared when the
// widget is destroyed first, so that a press never reaches a freed widget.
TS_JoystickButtonInput *prompt_owner = nullptr;

void ButtonInputSizeCalc(TS_Widget *widget) {
    widget->w = BUTTON_INPUT_WIDTH;
    widget->h = 1;
}

void DrawButtonText(TS_Widget *widget, const char *text) {
    TS_SetWidgetBG(widget);
    TS_FGColor(15);
    TS_DrawPaddedString(text, BUTTON_INPUT_WIDTH);
}

void JoystickButtonDraw(TS_Widget *widget) {
    auto *input = static_cast<TS_JoystickButtonInput *>(widget);
    char text[20] = "(none)";
    if (*input->variable >= 0) {
        // Buttons are numbered from 0 inside and from 1 on screen: physical button 0 reads "BUTTON
        // #1".
        std::snprintf(text, sizeof(text), "BUTTON #%i", PhysicalButton(*input->variable) + 1);
    }
    DrawButtonText(widget, text);
}

void GamepadButtonDraw(TS_Widget *widget) {
    auto *input = static_cast<TS_JoystickButtonInput *>(widget);
    char text[20] = "(none)";
    if (*input->variable >= 0) {
        const int button = PhysicalButton(*input->variable);
        const GamepadButtonNames *names = nullptr;
        for (const GamepadButtonNames &entry : gamepad_button_names) {
            if (entry.type == gamepad_type) {
                names = &entry;
            }
        }
        // The range test comes before the table is indexed, since the button comes from the stored
        // map and may lie outside 0 to 22.
        if (button < 0 || button > LAST_GAMEPAD_BUTTON) {
            std::snprintf(text, sizeof(text), "(unknown)");
        } else if (names != nullptr) {
            std::snprintf(text, sizeof(text), "%s", names->names[button]);
        } else {
            // Reached when the type has no names; the number is shown from 1, as for a plain
            // joystick.
            std::snprintf(text, sizeof(text), "BUTTON #%i", button + 1);
        }
    }
    DrawButtonText(widget, text);
}

// Stores physical button b for the prompt's widget and closes the prompt.
void AssignButton(TS_JoystickButtonInput *input, int button) {
    // Once normalised, each control that is set has a slot to itself (a joyb_speed at its
    // always-run value aside), so changing this control's slot does not alter another's button. If
    // the control has slot 3 and button 5 is pressed, the variable becomes 3 and map entry 3
    // becomes 5.
    NormalizeVirtualButtons();
    // The slot is the variable's position in virtual_buttons, so a widget must be made for one of
    // those variables.
    const int slot = VirtualButtonSlot(input->variable);
    if (slot < 0) {
        I_Error("Couldn't find virtual button");
    }
    // Clears every control already on this button. That can include the one being set, so its own
    // value is stored only afterwards.
    if (input->check_conflicts) {
        for (int *variable : virtual_buttons) {
            if (*variable >= 0 && PhysicalButton(*variable) == button) {
                *variable = -1;
            }
        }
    }
    *input->variable = slot;
    joystick_physical_buttons[slot] = button;
    // Comes last: closing leads to PromptClosed, which releases the device and clears
    // input->prompt.
    TS_CloseWindow(input->prompt);
}

// The configured controller while a prompt is open: a game controller for the
// game-controller class, a joystick otherwise; null while it is unplugged.
struct PromptDevice {
    // Remains valid after the device is closed, because PromptClosed needs it to know which
    // subsystem to quit.
    bool gamepad = false;
    SDL_GameController *controller = nullptr;
    SDL_Joystick *joystick = nullptr;
};

PromptDevice prompt_device;

// Relies on prompt_device.gamepad being set already. Used both when the prompt opens and when the
// controller returns; false means nothing was opened.
bool OpenPromptDevice(int index) {
    if (prompt_device.gamepad) {
        prompt_device.controller = SDL_GameControllerOpen(index);
    } else {
        prompt_device.joystick = SDL_JoystickOpen(index);
    }
    return prompt_device.controller != nullptr || prompt_device.joystick != nullptr;
}

// The pointers are cleared after closing, so a second call does nothing. That happens when the
// controller is unplugged and the prompt is closed later.
void ClosePromptDevice() {
    if (prompt_device.controller != nullptr) {
        SDL_GameControllerClose(prompt_device.controller);
    }
    if (prompt_device.joystick != nullptr) {
        SDL_JoystickClose(prompt_device.joystick);
    }
    prompt_device.controller = nullptr;
    prompt_device.joystick = nullptr;
}

// SDL identifies controller events by the underlying joystick's instance ID, so one number serves
// both kinds of device. With nothing open the result is -1, which matches no real device.
SDL_JoystickID PromptDeviceInstance() {
    SDL_Joystick *joystick = prompt_device.controller != nullptr
                                 ? SDL_GameControllerGetJoystick(prompt_device.controller)
                                 : prompt_device.joystick;
    return joystick != nullptr ? SDL_JoystickInstanceID(joystick) : -1;
}

// The physical button that an event from the configured controller presses, or -1.
int PressedButton(const SDL_Event &event) {
    // SDL can report one press of a game controller both as a joystick and as a controller event.
    // Only the kind that fits the open device is taken, since the two number buttons differently.
    const SDL_JoystickID device = PromptDeviceInstance();
    switch (event.type) {
        case SDL_JOYBUTTONDOWN:
            return !prompt_device.gamepad && event.jbutton.which == device ? event.jbutton.button : -1;
        case SDL_CONTROLLERBUTTONDOWN:
            return prompt_device.gamepad && event.cbutton.which == device ? event.cbutton.button : -1;
        case SDL_CONTROLLERAXISMOTION:
            // A trigger sends a stream of positions, and the first at or past the threshold
            // counts: 3000 is ignored, while 4000 on the left trigger gives button 21.
            if (!prompt_device.gamepad || event.caxis.which != device ||
                event.caxis.value < TRIGGER_THRESHOLD) {
                return -1;
            }
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
                return LEFT_TRIGGER_BUTTON;
            }
            // Stick movement arrives as the same event type and ends here as -1.
            return event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? RIGHT_TRIGGER_BUTTON : -1;
        default:
            return -1;
    }
}

// Takes presses of the configured controller alone, and follows it when it is unplugged
// and plugged back in (its device index may change). B on another pad closes the prompt.
int PromptEvent(SDL_Event *event, void *user_data) {
    auto *input = static_cast<TS_JoystickButtonInput *>(user_data);
    // In a removal event "which" is an instance ID; in the arrival event below it is a device
    // index. The two must not be compared with each other.
    if (event->type == SDL_JOYDEVICEREMOVED && event->jdevice.which == PromptDeviceInstance()) {
        ClosePromptDevice();
        return 0;
    }
    // Opens a device only while none is held; otherwise the handle in use would be overwritten and
    // never closed.
    if (event->type == SDL_JOYDEVICEADDED && PromptDeviceInstance() < 0 &&
        IsConfiguredDevice(event->jdevice.which) && OpenPromptDevice(event->jdevice.which)) {
        // Keeps the index current, so the next prompt opens the controller at its new place.
        joystick_index = event->jdevice.which;
        return 0;
    }
    if (IsAnotherPadsB(*event, PromptDeviceInstance())) {
        TS_CloseWindow(input->prompt);
        return 1;
    }
    const int button = PressedButton(*event);
    if (button < 0) {
        return 0;
    }
    AssignButton(input, button);
    return 1;
}

// Clears both ends of the link between widget and prompt. If the widget has been destroyed the
// owner is already null and nothing is written to it.
void ForgetPrompt() {
    if (prompt_owner != nullptr) {
        prompt_owner->prompt = nullptr;
        prompt_owner = nullptr;
    }
}

// The single place where an opened prompt is undone, whether a press, another pad's B or the user
// closed it. The device is closed before its subsystem is quit.
void PromptClosed(TS_Widget *, void *) {
    ClosePromptDevice();
    TS_SetEventCallback(nullptr, nullptr);
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    // Must name the subsystem that OpenPrompt started, as SDL counts starts and quits for each
    // one.
    SDL_QuitSubSystem(prompt_device.gamepad ? SDL_INIT_GAMECONTROLLER : SDL_INIT_JOYSTICK);
    ForgetPrompt();
}

void OpenPrompt(TS_JoystickButtonInput *input) {
    // Shift is read when the prompt opens, not when the button is pressed. Holding it lets several
    // controls share a button.
    input->check_conflicts = TS_GetModifierState(TS_MOD_SHIFT) ? 0 : 1;
    const bool gamepad = input->widget_class == &ts_gamepad_button_input_class;
    const Uint32 subsystem = gamepad ? SDL_INIT_GAMECONTROLLER : SDL_INIT_JOYSTICK;
    if (SDL_InitSubSystem(subsystem) < 0) {
        return;
    }
    // Resets both handles to null and sets the kind of device, which OpenPromptDevice reads next.
    prompt_device = {.gamepad = gamepad};
    if (!OpenPromptDevice(joystick_index)) {
        // Nothing waits for a press, so the subsystem is not kept up either.
        SDL_QuitSubSystem(subsystem);
        TS_MessageBox(nullptr, "%s", CONFIGURE_CONTROLLER_FIRST_TEXT);
        return;
    }

    TS_Window *prompt = TS_MessageBox(nullptr, "%s", JOYSTICK_BUTTON_PROMPT_TEXT);
    TS_SetEventCallback(PromptEvent, input);
    TS_SignalConnect(prompt, "closed", PromptClosed, nullptr);
    input->prompt = prompt;
    prompt_owner = input;
    // Both kinds of events: another pad's B closes the prompt of a plain joystick too.
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_GameControllerEventState(SDL_ENABLE);
}

int ButtonInputKeyPress(TS_Widget *widget, KeyCode key) {
    auto *input = static_cast<TS_JoystickButtonInput *>(widget);
    if (key == KC_ENTER) {
        OpenPrompt(input);
        return 1;
    }
    // Clearing touches only the variable; its map entry stays until the next normalisation. The 0
    // returned leaves the key to be handled further on.
    if (key == KC_BACKSPACE || key == KC_DEL) {
        *input->variable = -1;
    }
    return 0;
}

int ButtonInputMousePress(TS_Widget *widget, int, int, KeyCode button) {
    if (button == KC_MOUSE_LEFT) {
        OpenPrompt(static_cast<TS_JoystickButtonInput *>(widget));
        return 1;
    }
    return 0;
}

void ButtonInputDestroy(TS_Widget *widget) {
    // Only the widget that owns the prompt may remove the hook; destroying another field must not
    // disturb it.
    if (prompt_owner == widget) {
        // The prompt stays until it is closed (its handler still releases the
        // controller) but no press can reach this widget any more.
        TS_SetEventCallback(nullptr, nullptr);
        prompt_owner = nullptr;
    }
}

}  // namespace

// The two classes differ only in how they draw, but the address of the class also tells OpenPrompt
// which SDL interface to use.
const TS_WidgetClass ts_joystick_button_input_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = ButtonInputSizeCalc,
    .draw = JoystickButtonDraw,
    .key_press = ButtonInputKeyPress,
    .destroy = ButtonInputDestroy,
    .mouse_press = ButtonInputMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

const TS_WidgetClass ts_gamepad_button_input_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = ButtonInputSizeCalc,
    .draw = GamepadButtonDraw,
    .key_press = ButtonInputKeyPress,
    .destroy = ButtonInputDestroy,
    .mouse_press = ButtonInputMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

// The class is fixed at creation, so a later change of use_gamepad does not affect an existing
// field. The variable is referred to, not copied, and must outlive the widget.
TS_JoystickButtonInput *TS_NewJoystickButtonInput(int *variable) {
    auto *input = new TS_JoystickButtonInput;
    TS_InitWidget(input, use_gamepad ? &ts_gamepad_button_input_class : &ts_joystick_button_input_class);
    input->variable = variable;
    return input;
}

// Gives each set control the virtual number equal to its own position while keeping its physical
// button. If control 2 holds virtual 0 and that maps to button 7, it ends up holding 2, with map
// entry 2 set to 7. Running it again changes nothing.
void NormalizeVirtualButtons() {
    int new_map[NUM_VIRTUAL_BUTTONS];
    for (int i = 0; i < NUM_VIRTUAL_BUTTONS; ++i) {
        int &value = *virtual_buttons[i];
        // Unset controls, and a joyb_speed large enough to mean always run, keep their value;
        // their slot simply maps to itself.
        if (value < 0 || (virtual_buttons[i] == &joyb_speed && value >= ALWAYS_RUN_SPEED_BUTTON)) {
            new_map[i] = i;
        } else {
            new_map[i] = PhysicalButton(value);
            value = i;
        }
    }
    // The new map is built aside and copied at the end, because later controls still have to be
    // translated through the old one.
    std::copy(std::begin(new_map), std::end(new_map), joystick_physical_buttons);
}
