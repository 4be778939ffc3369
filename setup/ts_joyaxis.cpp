// Call flow of a calibration: StartAxisCalibration opens the controller and the window
// and installs AxisCalibrationEvent as the event hook; each press of the centring
// button moves through stage 0 (centre), 1 (first push: an axis, else a held button,
// else a hat) and, for a pair of buttons, 2 (second button); completion closes the
// window (AxisCalibrationClosed releases everything) and runs the follow-up.
#include "ts_joyaxis.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "joystick.h"
#include "ts_checkbox.h"
#include "ts_draw.h"
#include "ts_input.h"
#include "ts_label.h"
#include "ts_spinctrl.h"
#include "ts_strut.h"
#include "ts_table.h"
#include "ts_window.h"

namespace {

constexpr unsigned int AXIS_INPUT_WIDTH = 20;

// At the centring step an axis further out than this is taken as resting off centre.
constexpr int CENTRE_LIMIT = 6553;
// A push must move an axis further than this to choose it.
constexpr int PUSH_LIMIT = 8192;
// Buttons and hats are stored in 8 bits of the axis value.
constexpr int MAX_ENCODED = 256;

const char *const gamepad_axis_names[] = {"Left X", "Left Y", "Right X", "Right Y"};

// The widget whose calibration is running (at most one: there is one event hook).
TS_JoystickAxisInput *calibrating = nullptr;

void AxisInputSizeCalc(TS_Widget *widget) {
    widget->w = AXIS_INPUT_WIDTH;
    widget->h = 1;
}

void DrawAxisText(TS_Widget *widget, const char *text) {
    TS_SetWidgetBG(widget);
    TS_FGColor(15);
    TS_DrawPaddedString(text, widget->w);
}

void JoystickAxisDraw(TS_Widget *widget) {
    const int axis = *static_cast<TS_JoystickAxisInput *>(widget)->axis;
    char text[32];
    // Negative values are sorted out first: in -1 every bit is set, so the flag tests below would
    // take it for a pair of buttons.
    if (axis < 0) {
        std::snprintf(text, sizeof(text), "(none)");
    } else if ((axis & JOYSTICK_AXIS_BUTTONS) != 0) {
        // The low byte is the first button and the next byte the second: 3 and 5 are stored as
        // 0x0503 plus the flag and read "BUTTONS #3+#5".
        std::snprintf(text, sizeof(text), "BUTTONS #%i+#%i", axis & 0xff, (axis >> 8) & 0xff);
    } else if ((axis & JOYSTICK_AXIS_HAT) != 0) {
        std::snprintf(text, sizeof(text), "HAT #%i (%s)", axis & 0xff,
                      ((axis >> 8) & 0xff) == JOYSTICK_AXIS_HAT_HORIZONTAL ? "horizontal" : "vertical");
    } else {
        std::snprintf(text, sizeof(text), "AXIS #%i", axis);
    }
    DrawAxisText(widget, text);
}

// A gamepad axis is an index into the four stick names; any other value except -1 shows as
// unknown.
void GamepadAxisDraw(TS_Widget *widget) {
    const int axis = *static_cast<TS_JoystickAxisInput *>(widget)->axis;
    const char *text = "(unknown)";
    if (axis == -1) {
        text = "(none)";
    } else if (axis >= 0 && axis < static_cast<int>(std::size(gamepad_axis_names))) {
        text = gamepad_axis_names[axis];
    }
    DrawAxisText(widget, text);
}

// Stage 1 asks for up or left, stage 2 for down or right. FindFirstPush relies on this when it
// sets the invert flag, and it makes the first button of a pair the up or left one.
const char *PromptText(const TS_JoystickAxisInput *input) {
    const bool vertical = input->direction == TS_JOYSTICK_AXIS_VERTICAL;
    switch (input->stage) {
        case 0:
            return AXIS_CENTRE_PROMPT;
        case 1:
            return vertical ? AXIS_UP_PROMPT : AXIS_LEFT_PROMPT;
        default:
            return vertical ? AXIS_DOWN_PROMPT : AXIS_RIGHT_PROMPT;
    }
}

// Marks the axes that rest off centre now; they are never chosen afterwards.
void TakeCentringSnapshot(TS_JoystickAxisInput *input) {
    // SDL returns a negative number on failure; the list is then empty and only buttons or hats
    // can be chosen.
    const int num_axes = SDL_JoystickNumAxes(input->joystick);
    input->uncentred.assign(num_axes > 0 ? num_axes : 0, 0);
    for (int i = 0; i < num_axes; ++i) {
        const int position = SDL_JoystickGetAxis(input->joystick, i);
        // A trigger that rests at -32768 is one example: unmarked, it could outweigh a real push
        // in FindFirstPush.
        if (std::abs(position) > CENTRE_LIMIT) {
            input->uncentred[i] = 1;
            std::printf("Ignoring uncentered joystick axis #%i: %i\n", i, position);
        }
    }
}

// The first button held down other than the centring button, or -1.
int HeldButton(const TS_JoystickAxisInput *input) {
    // The centring button has just been pressed when this runs, so it must be skipped. Numbers
    // from 256 up would not fit their 8 bits and are not looked at. With several buttons down the
    // lowest number wins.
    const int num_buttons = SDL_JoystickNumButtons(input->joystick);
    for (int i = 0; i < num_buttons && i < MAX_ENCODED; ++i) {
        if (i != input->centring_button && SDL_JoystickGetButton(input->joystick, i)) {
            return i;
        }
    }
    return -1;
}

// Stage 1: an axis pushed far enough, else a held button, else a hat pushed straight.
bool FindFirstPush(TS_JoystickAxisInput *input) {
    int best_axis = -1;
    int best_magnitude = 0;
    int best_position = 0;
    // Going by the snapshot's size gives every index a mark. The strongest push wins, and on a tie
    // the lower axis number.
    for (int i = 0; i < static_cast<int>(input->uncentred.size()); ++i) {
        if (input->uncentred[i]) {
            continue;
        }
        const int position = SDL_JoystickGetAxis(input->joystick, i);
        if (std::abs(position) > best_magnitude) {
            best_axis = i;
            best_magnitude = std::abs(position);
            best_position = position;
        }
    }
    // The user was asked to push up or left, which normally reads negative: -30000 gives invert 0,
    // while 30000 means that the axis runs the other way and gives invert 1. At 8192 or less, a
    // quarter of the range to one side, the movement does not count.
    if (best_magnitude > PUSH_LIMIT) {
        *input->axis = best_axis;
        *input->invert = best_position > 0 ? 1 : 0;
        return true;
    }

    // Only the low byte is filled here; stage 2 adds the second button. The order of the pair
    // gives the direction, so invert is 0.
    if (const int button = HeldButton(input); button >= 0) {
        *input->axis = JOYSTICK_AXIS_BUTTONS | button;
        *input->invert = 0;
        return true;
    }

    const int num_hats = SDL_JoystickNumHats(input->joystick);
    for (int i = 0; i < num_hats && i < MAX_ENCODED; ++i) {
        // Flag, direction in the second byte and hat number in the low byte: the layout
        // JoystickAxisDraw reads. The prompted directions, up and left, give invert 0 and their
        // opposites 1.
        const int horizontal = JOYSTICK_AXIS_HAT | (JOYSTICK_AXIS_HAT_HORIZONTAL << 8) | i;
        const int vertical = JOYSTICK_AXIS_HAT | (JOYSTICK_AXIS_HAT_VERTICAL << 8) | i;
        switch (SDL_JoystickGetHat(input->joystick, i)) {
            case SDL_HAT_UP:
                *input->axis = vertical;
                *input->invert = 0;
                return true;
            case SDL_HAT_DOWN:
                *input->axis = vertical;
                *input->invert = 1;
                return true;
            case SDL_HAT_LEFT:
                *input->axis = horizontal;
                *input->invert = 0;
                return true;
            case SDL_HAT_RIGHT:
                *input->axis = horizontal;
                *input->invert = 1;
                return true;
            default:
                break;  // centred or diagonal
        }
    }
    return false;
}

// The configured controller unplugged is let go, and opened again when it is plugged
// back in (its device index may change); the stage reached stays.
void FollowConfiguredDevice(TS_JoystickAxisInput *input, const SDL_JoyDeviceEvent &event) {
    if (event.type == SDL_JOYDEVICEREMOVED && input->joystick != nullptr &&
        event.which == SDL_JoystickInstanceID(input->joystick)) {
        SDL_JoystickClose(input->joystick);
        input->joystick = nullptr;
    } else if (event.type == SDL_JOYDEVICEADDED && input->joystick == nullptr &&
               IsConfiguredDevice(event.which)) {
        input->joystick = SDL_JoystickOpen(event.which);
        if (input->joystick != nullptr) {
            joystick_index = event.which;
        }
    }
}

int AxisCalibrationEvent(SDL_Event *event, void *user_data) {
    auto *input = static_cast<TS_JoystickAxisInput *>(user_data);
    if (event->type == SDL_JOYDEVICEADDED || event->type == SDL_JOYDEVICEREMOVED) {
        FollowConfiguredDevice(input, event->jdevice);
        return 0;
    }
    const SDL_JoystickID configured =
        input->joystick != nullptr ? SDL_JoystickInstanceID(input->joystick) : -1;
    if (IsAnotherPadsB(*event, configured)) {
        TS_CloseWindow(input->window);
        return 1;
    }
    // Only the configured controller's presses count.
    if (event->type != SDL_JOYBUTTONDOWN || event->jbutton.which != configured) {
        return 0;
    }

    if (input->stage == 0) {
        input->centring_button = event->jbutton.button;
        TakeCentringSnapshot(input);
        input->stage = 1;
        TS_SetLabel(input->prompt, PromptText(input));
        return 1;
    }

    if (event->jbutton.button != input->centring_button) {
        return 0;
    }

    bool complete;
    if (input->stage == 1) {
        if (!FindFirstPush(input)) {
            return 0;
        }
        complete = (*input->axis & JOYSTICK_AXIS_BUTTONS) == 0;
    } else {
        const int button = HeldButton(input);
        if (button < 0) {
            return 0;
        }
        *input->axis = (*input->axis & ~0xff00) | (button << 8);
        complete = true;
    }

    if (!complete) {
        input->stage = 2;
        TS_SetLabel(input->prompt, PromptText(input));
        return 1;
    }

    const TS_JoystickAxisFollowUp follow_up = input->follow_up;
    TS_CloseWindow(input->window);
    if (follow_up != nullptr) {
        follow_up();
    }
    return 1;
}

// Releases what the calibration holds; runs once however it ends (or when the widget
// goes away first).
void EndCalibration(TS_JoystickAxisInput *input) {
    input->uncentred.clear();
    if (input->joystick != nullptr) {
        SDL_JoystickClose(input->joystick);
    }
    input->joystick = nullptr;
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    TS_SetEventCallback(nullptr, nullptr);
    input->prompt = nullptr;
    calibrating = nullptr;
}

// The widget may be gone when the window closes, so user_data is only compared here. After
// EndCalibration calibrating is null and nothing is released twice.
void AxisCalibrationClosed(TS_Widget *, void *user_data) {
    if (calibrating != nullptr && calibrating == user_data) {
        EndCalibration(calibrating);
    }
}

// A gamepad widget only offers inversion and dead zone; a joystick widget is calibrated from stage
// 0, without a follow-up.
void Activate(TS_JoystickAxisInput *input) {
    if (input->widget_class == &ts_gamepad_axis_input_class) {
        OpenAxisOptionsDialog(input);
    } else {
        StartAxisCalibration(input, -1, nullptr);
    }
}

int AxisInputKeyPress(TS_Widget *widget, KeyCode key) {
    auto *input = static_cast<TS_JoystickAxisInput *>(widget);
    if (key == KC_ENTER) {
        Activate(input);
        return 1;
    }
    // Unsets the axis, drawn as "(none)"; invert and dead zone keep their values.
    if (key == KC_BACKSPACE || key == KC_DEL) {
        *input->axis = -1;
    }
    return 0;
}

int AxisInputMousePress(TS_Widget *widget, int, int, KeyCode button) {
    if (button == KC_MOUSE_LEFT) {
        Activate(static_cast<TS_JoystickAxisInput *>(widget));
        return 1;
    }
    return 0;
}

void AxisInputDestroy(TS_Widget *widget) {
    if (calibrating == widget) {
        // The calibration window stays until it is closed, but nothing reaches this
        // widget any more.
        EndCalibration(calibrating);
    }
}

}  // namespace

// Differs from the gamepad class only in draw.
const TS_WidgetClass ts_joystick_axis_input_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = AxisInputSizeCalc,
    .draw = JoystickAxisDraw,
    .key_press = AxisInputKeyPress,
    .destroy = AxisInputDestroy,
    .mouse_press = AxisInputMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

// Activate recognises a gamepad widget by this object's address, so a widget has to refer to this
// object and not to a copy.
const TS_WidgetClass ts_gamepad_axis_input_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = AxisInputSizeCalc,
    .draw = GamepadAxisDraw,
    .key_press = AxisInputKeyPress,
    .destroy = AxisInputDestroy,
    .mouse_press = AxisInputMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

// use_gamepad is read once, so a later change affects only widgets made afterwards. The three
// pointers are kept and written through, and must stay valid as long as the widget.
TS_JoystickAxisInput *TS_NewJoystickAxisInput(int *axis, int *invert, int *dead_zone, int direction) {
    auto *input = new TS_JoystickAxisInput;
    TS_InitWidget(input, use_gamepad ? &ts_gamepad_axis_input_class : &ts_joystick_axis_input_class);
    input->axis = axis;
    input->invert = invert;
    input->dead_zone = dead_zone;
    input->direction = direction;
    return input;
}

void StartAxisCalibration(TS_JoystickAxisInput *input, int centring_button,
                          TS_JoystickAxisFollowUp follow_up) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) {
        return;
    }
    input->joystick = SDL_JoystickOpen(joystick_index);
    if (input->joystick == nullptr) {
        // Nothing waits for a press, so the subsystem is not kept up either.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        TS_MessageBox(nullptr, "Please configure a controller first!");
        return;
    }
    // Both kinds of events: another pad's B aborts the calibration.
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_GameControllerEventState(SDL_ENABLE);

    TS_Window *window = TS_NewWindow("Gamepad/Joystick calibration");
    input->prompt = TS_NewLabel("");
    TS_AddWidgets(window, TS_NewStrut(0, 1), input->prompt, TS_NewStrut(0, 1));
    TS_SetWindowAction(window, TS_WINDOW_LEFT, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, TS_NewWindowAbortAction(window));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, nullptr);
    TS_SetWidgetAlign(window, TS_ALIGN_CENTER);
    input->window = window;

    if (centring_button < 0) {
        input->stage = 0;
    } else {
        input->stage = 1;
        input->centring_button = centring_button;
        TakeCentringSnapshot(input);
    }
    TS_SetLabel(input->prompt, PromptText(input));

    calibrating = input;
    TS_SignalConnect(window, "closed", AxisCalibrationClosed, input);
    TS_SetEventCallback(AxisCalibrationEvent, input);
    input->follow_up = follow_up;
}

// The controls work directly on the variables given at creation, with the dead zone limited to 10
// to 90.
void OpenAxisOptionsDialog(TS_JoystickAxisInput *input) {
    TS_Window *window = TS_NewWindow("Configure axis");
    TS_SetTableColumns(window, 2);
    TS_SetColumnWidths(window, 10, 5);
    TS_AddWidgets(window, TS_NewCheckBox("Invert", input->invert), TS_TABLE_EMPTY, TS_NewLabel("Dead zone"),
                  TS_NewSpinControl(input->dead_zone, 10, 90));
    TS_SetWindowAction(window, TS_WINDOW_LEFT, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, TS_NewWindowEscapeAction(window));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, nullptr);
    TS_SetWidgetAlign(window, TS_ALIGN_CENTER);
    input->window = window;
}
