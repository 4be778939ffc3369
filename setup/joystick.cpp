// Call flow: OpenJoystickDialog builds the window and finds the configured device again
// by its GUID. Its status button runs StartControllerSelection, which opens every
// device and installs ControllerSelectionEvent as the event hook; the first button
// press picks that device and applies its default layout (or, for an unknown
// joystick, calibrates its two main axes). ControllerSelectionClosed releases the
// devices and replaces the configuration window by a fresh one.
#include "joystick.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "d_mode.h"
#include "help_page.h"
#include "joystick_devices.h"
#include "launch.h"
#include "m_config.h"
#include "m_controls.h"
#include "m_misc.h"
#include "ts_button.h"
#include "ts_checkbox.h"
#include "ts_conditional.h"
#include "ts_input.h"
#include "ts_joyaxis.h"
#include "ts_joybinput.h"
#include "ts_label.h"
#include "ts_separator.h"
#include "ts_spinctrl.h"
#include "ts_strut.h"
#include "ts_table.h"
#include "ts_window.h"
#include "ts_window_action.h"

// Keeps the controller settings, binds them to configuration names and runs the windows that edit
// them. The widgets write directly into these variables, so a change counts at once and there is
// nothing to confirm. A controller is identified by its GUID, while its device index is only a
// position that has to be checked against the GUID. SDL's joystick subsystem is started for a
// lookup or a selection, and joystick_initted records whether this module has to shut it down. The
// pointers to the open window's widgets may be null, so code that runs later tests them first.
int use_joystick = 0;
// Set together with use_joystick for a device SDL knows as a game controller; a plain joystick
// sets use_joystick alone.
int use_gamepad = 0;
int gamepad_type = 0;
// The GUID as hexadecimal text; empty while no controller has been chosen.
std::string joystick_guid;
int joystick_index = -1;
int joystick_x_axis = 0;
int joystick_y_axis = 1;
// A negative axis number means that no axis is assigned.
int joystick_strafe_axis = -1;
int joystick_look_axis = -1;
int joystick_x_invert = 0;
int joystick_y_invert = 0;
int joystick_strafe_invert = 0;
int joystick_look_invert = 0;
int joystick_x_dead_zone = 33;
int joystick_y_dead_zone = 33;
int joystick_strafe_dead_zone = 33;
int joystick_look_dead_zone = 33;
int use_analog = 1;
int joystick_turn_sensitivity = 10;
int joystick_move_sensitivity = 10;
int joystick_look_sensitivity = 10;
// Maps virtual buttons to physical ones, at first each to the same number. PhysicalButton reads
// it.
int joystick_physical_buttons[NUM_VIRTUAL_BUTTONS] = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                      9, 10, 11, 12, 13, 14, 15, 16};

// The position in this table is the virtual button's slot number, joyb_jump being slot 8 for
// example. It also indexes joystick_physical_buttons, so reordering would change what saved
// mappings mean.
int *const virtual_buttons[NUM_VIRTUAL_BUTTONS] = {
    &joyb_fire,           &joyb_use,         &joyb_strafe,     &joyb_speed,    &joyb_strafeleft,
    &joyb_straferight,    &joyb_prevweapon,  &joyb_nextweapon, &joyb_jump,     &joyb_menu_activate,
    &joyb_toggle_automap, &joyb_useartifact, &joyb_invleft,    &joyb_invright, &joyb_flyup,
    &joyb_flydown,        &joyb_flycenter,
};

namespace {

// Compares all bytes of the GUID. Devices of the same model usually share one, so a match tells
// the kind of device and not the single unit.
bool DeviceHasGuid(int index, const SDL_JoystickGUID &guid) {
    const SDL_JoystickGUID device_guid = SDL_JoystickGetDeviceGUID(index);
    return std::memcmp(device_guid.data, guid.data, sizeof(guid.data)) == 0;
}

}  // namespace

bool IsConfiguredDevice(int index) {
    // The range is tested before SDL is asked about the index, so a stale index from the
    // configuration simply gives false.
    return !joystick_guid.empty() && index >= 0 && index < SDL_NumJoysticks() &&
           DeviceHasGuid(index, SDL_JoystickGetGUIDFromString(joystick_guid.c_str()));
}

// The event carries an instance ID, so configured must be one too and not a device index.
bool IsAnotherPadsB(const SDL_Event &event, SDL_JoystickID configured) {
    return event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button == SDL_CONTROLLER_BUTTON_B &&
           event.cbutton.which != configured;
}

namespace {

const char NONE_SET_TEXT[] = "None set";
const char NOT_FOUND_TEXT[] = "Not found (device disconnected?)";
const char NO_DEVICES_TEXT[] =
    "No gamepads or joysticks could be found.\n\n"
    "Try configuring your controller from within\n"
    "your OS first. Maybe you need to install\n"
    "some drivers or otherwise configure it.";

// 1 while SDL's joystick subsystem is up because this module started it.
int joystick_initted = 0;

// The devices opened for a selection (null where one failed to open).
std::vector<SDL_Joystick *> all_joysticks;

// The button pressed on a plain joystick to select it; calibration starts from it.
int calibrate_button = -1;

// Widgets of the open configuration window (null while none is open).
TS_Button *joystick_button = nullptr;
// Kept at file level because calibration reaches these two after the selection has closed and the
// window has been rebuilt.
TS_JoystickAxisInput *y_axis_widget = nullptr;
TS_JoystickAxisInput *x_axis_widget = nullptr;

// A row of the button tables: its text and the joyb variable its input widget edits.
struct ButtonEntry {
    const char *label;
    int *variable;
};

void InitJoystickSubsystem() {
    if (!joystick_initted) {
        // SDL reports failure with a negative value. The flag then stays 0, so the next call tries
        // again and QuitJoystickSubsystem does nothing.
        joystick_initted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) >= 0 ? 1 : 0;
    }
}

void QuitJoystickSubsystem() {
    // SDL counts starts and stops of a subsystem, so each successful start is paired with just one
    // stop.
    if (joystick_initted) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        joystick_initted = 0;
    }
}

// Device indexes can change from one run to the next: the configured one is found
// again by its GUID. When no device has it, joystick_index stays.
void FindConfiguredDevice() {
    const SDL_JoystickGUID guid = SDL_JoystickGetGUIDFromString(joystick_guid.c_str());
    const int count = SDL_NumJoysticks();
    // The current index is tried first so that, with two identical devices at 0 and 1, a
    // configured index of 1 stays 1 instead of falling to the first match.
    if (joystick_index >= 0 && joystick_index < count && DeviceHasGuid(joystick_index, guid)) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (DeviceHasGuid(i, guid)) {
            joystick_index = i;
            return;
        }
    }
}

void AddButtonEntry(TS_Window *window, const ButtonEntry &entry) {
    // Each entry fills three cells, so the six-column windows show two entries side by side.
    TS_AddWidgets(window, TS_NewLabel(entry.label), TS_NewJoystickButtonInput(entry.variable),
                  TS_TABLE_EMPTY);
}

// The widgets go away with their window, so the pointers are cleared before later code can use
// them.
void ConfigurationWindowClosed(TS_Widget *, void *) {
    joystick_button = nullptr;
    y_axis_widget = nullptr;
    x_axis_widget = nullptr;
}

void ReopenJoystickDialog(TS_Widget *, void *) {
    OpenJoystickDialog(nullptr, nullptr);
}

// Runs as the follow-up of the vertical axis calibration. The window may have been closed by then,
// hence the test; with no further callback the chain ends here.
void CalibrateXAxis() {
    if (x_axis_widget != nullptr) {
        StartAxisCalibration(x_axis_widget, calibrate_button, nullptr);
    }
}

// Finds one of the devices opened for the selection by its instance ID, passing over the null
// entries; null when none matches.
SDL_Joystick *SelectedJoystick(SDL_JoystickID instance) {
    for (SDL_Joystick *joystick : all_joysticks) {
        if (joystick != nullptr && SDL_JoystickInstanceID(joystick) == instance) {
            return joystick;
        }
    }
    return nullptr;
}

// The device index of an open device now: plugging and unplugging renumber them.
int DeviceIndex(SDL_JoystickID instance) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
            return i;
        }
    }
    return -1;
}

// A device plugged in while the selection waits can be picked too; one unplugged is let go.
void FollowSelectionDevices(const SDL_JoyDeviceEvent &event) {
    if (event.type == SDL_JOYDEVICEADDED) {
        // For an added device, which is a device index; for a removed one it is an instance ID.
        // The lookup keeps a device that is already open from being opened a second time.
        if (SelectedJoystick(SDL_JoystickGetDeviceInstanceID(event.which)) == nullptr) {
            all_joysticks.push_back(SDL_JoystickOpen(event.which));
        }
    } else if (SDL_Joystick *joystick = SelectedJoystick(event.which)) {
        SDL_JoystickClose(joystick);
        // The pointer is dropped along with the device, so that ControllerSelectionClosed does not
        // close it again.
        std::erase(all_joysticks, joystick);
    }
}

// Returns 1 for the press that selected a controller and 0 for everything else. user_data is the
// selection window.
int ControllerSelectionEvent(SDL_Event *event, void *user_data) {
    if (event->type == SDL_JOYDEVICEADDED || event->type == SDL_JOYDEVICEREMOVED) {
        FollowSelectionDevices(event->jdevice);
        return 0;
    }
    if (event->type != SDL_JOYBUTTONDOWN) {
        return 0;
    }
    SDL_Joystick *joystick = SelectedJoystick(event->jbutton.which);
    const int index = DeviceIndex(event->jbutton.which);
    // A press from a device that is not open here, or that has just lost its device index, selects
    // nothing.
    if (joystick == nullptr || index < 0) {
        return 0;
    }
    auto *selection_window = static_cast<TS_Window *>(user_data);

    // Room for 32 hexadecimal digits, two for each of the GUID's 16 bytes, and the terminator.
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof(guid));
    joystick_guid = guid;
    joystick_index = index;

    if (SDL_IsGameController(index)) {
        use_joystick = 1;
        use_gamepad = 1;
        gamepad_type = SDL_GameControllerTypeForIndex(index);
        // SDL allocates this string, so the layout is worked out before SDL_free releases it.
        char *mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUID(joystick));
        const JoystickSettingSet layout = GamepadSettingsForMapping(mapping);
        SDL_free(mapping);
        // The empty set goes first, so that settings the new layout leaves out do not keep the
        // previous controller's values.
        ApplyJoystickSettings(empty_joystick_settings);
        ApplyJoystickSettings(layout);
        // Closing runs ControllerSelectionClosed, which closes the devices, so joystick must not
        // be used after this.
        TS_CloseWindow(selection_window);
        return 1;
    }

    use_joystick = 1;
    use_gamepad = 0;
    gamepad_type = 0;
    calibrate_button = event->jbutton.button;
    // Known joysticks have stored settings and skip calibration. The lookup uses the device index,
    // so it comes before the window closes and the subsystem stops.
    if (const KnownJoystick *known = FindKnownJoystick(index)) {
        ApplyJoystickSettings(empty_joystick_settings);
        ApplyJoystickSettings(known->settings);
        TS_CloseWindow(selection_window);
    } else {
        // Closing rebuilds the configuration window; its axis widgets are calibrated.
        TS_CloseWindow(selection_window);
        // Read only after the close, when the pointer belongs to the rebuilt window. The vertical
        // axis is calibrated first and CalibrateXAxis then continues with the horizontal one.
        if (y_axis_widget != nullptr) {
            StartAxisCalibration(y_axis_widget, calibrate_button, CalibrateXAxis);
        }
    }
    return 1;
}

// Runs after a successful pick and after an abort alike, so the cleanup is in one place. user_data
// is the configuration window.
void ControllerSelectionClosed(TS_Widget *, void *user_data) {
    // The hook goes first, so that no further event reaches it with a closed window or closed
    // devices.
    TS_SetEventCallback(nullptr, nullptr);
    // The status text asks SDL about the device, so it is updated while the subsystem is still
    // running.
    UpdateControllerStatus();
    for (SDL_Joystick *joystick : all_joysticks) {
        if (joystick != nullptr) {
            SDL_JoystickClose(joystick);
        }
    }
    // Undoes the SDL_ENABLE of StartControllerSelection.
    SDL_JoystickEventState(SDL_IGNORE);
    all_joysticks.clear();
    QuitJoystickSubsystem();

    // A fresh window takes the place of the old one, with widgets for the new kind of
    // controller.
    auto *configuration_window = static_cast<TS_Window *>(user_data);
    // Connected after ConfigurationWindowClosed, so the old widget pointers are cleared before the
    // new window sets its own. In the opposite order the new pointers would be wiped and
    // calibration would find no widget.
    TS_SignalConnect(configuration_window, "closed", ReopenJoystickDialog, nullptr);
    TS_CloseWindow(configuration_window);
}

}  // namespace

// Compares addresses, not values, since two actions may hold the same button number. A variable
// outside the table gives -1.
int VirtualButtonSlot(const int *variable) {
    for (int i = 0; i < NUM_VIRTUAL_BUTTONS; ++i) {
        if (virtual_buttons[i] == variable) {
            return i;
        }
    }
    return -1;
}

// Values below NUM_VIRTUAL_BUTTONS are slots and are looked up; larger ones are already physical
// buttons, so 20 stays 20. The value must not be negative.
int PhysicalButton(int value) {
    return value < NUM_VIRTUAL_BUTTONS ? joystick_physical_buttons[value] : value;
}

// The strings are the names under which the settings are stored, so renaming one would cut it off
// from saved configurations.
void BindJoystickSettings() {
    M_BindInt("use_joystick", &use_joystick);
    M_BindInt("use_gamepad", &use_gamepad);
    M_BindInt("gamepad_type", &gamepad_type);
    M_BindString("joystick_guid", &joystick_guid);
    M_BindInt("joystick_index", &joystick_index);
    M_BindInt("joystick_x_axis", &joystick_x_axis);
    M_BindInt("joystick_y_axis", &joystick_y_axis);
    M_BindInt("joystick_strafe_axis", &joystick_strafe_axis);
    M_BindInt("joystick_x_invert", &joystick_x_invert);
    M_BindInt("joystick_y_invert", &joystick_y_invert);
    M_BindInt("joystick_strafe_invert", &joystick_strafe_invert);
    M_BindInt("joystick_look_axis", &joystick_look_axis);
    M_BindInt("joystick_look_invert", &joystick_look_invert);
    M_BindInt("joystick_x_dead_zone", &joystick_x_dead_zone);
    M_BindInt("joystick_y_dead_zone", &joystick_y_dead_zone);
    M_BindInt("joystick_strafe_dead_zone", &joystick_strafe_dead_zone);
    M_BindInt("joystick_look_dead_zone", &joystick_look_dead_zone);
    M_BindInt("use_analog", &use_analog);
    M_BindInt("joystick_turn_sensitivity", &joystick_turn_sensitivity);
    M_BindInt("joystick_move_sensitivity", &joystick_move_sensitivity);
    M_BindInt("joystick_look_sensitivity", &joystick_look_sensitivity);
    for (int i = 0; i < NUM_VIRTUAL_BUTTONS; ++i) {
        // The longest name, ending in 16, takes 27 bytes with its terminator.
        char name[32];
        std::snprintf(name, sizeof(name), "joystick_physical_button%i", i);
        M_BindInt(name, &joystick_physical_buttons[i]);
    }
}

std::string ControllerStatusText() {
    if (!use_joystick || joystick_guid.empty()) {
        return NONE_SET_TEXT;
    }
    // Separates a controller that was chosen but is not plugged in from one that was never chosen.
    if (!IsConfiguredDevice(joystick_index)) {
        return NOT_FOUND_TEXT;
    }
    const char *name = SDL_JoystickNameForIndex(joystick_index);
    // SDL may have no name for a device, and a std::string must not be built from a null pointer.
    return name != nullptr ? name : "";
}

void UpdateControllerStatus() {
    // There is no button to update while no configuration window is open.
    if (joystick_button != nullptr) {
        TS_SetButtonLabel(joystick_button, ControllerStatusText().c_str());
    }
}

// user_data is the configuration window, which stays open underneath and is handed on to
// ControllerSelectionClosed.
void StartControllerSelection(TS_Widget *, void *user_data) {
    InitJoystickSubsystem();

    all_joysticks.clear();
    bool any_opened = false;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // A device that fails to open leaves a null entry; one opened device is enough for the
        // selection to go on.
        all_joysticks.push_back(SDL_JoystickOpen(i));
        any_opened = any_opened || all_joysticks.back() != nullptr;
    }

    if (!any_opened) {
        all_joysticks.clear();
        TS_MessageBox(nullptr, "%s", NO_DEVICES_TEXT);
        // Without a usable device the choice is switched off. joystick_guid is kept, but the
        // status still reads "None set" because use_joystick is 0.
        use_joystick = 0;
        use_gamepad = 0;
        joystick_index = -1;
        UpdateControllerStatus();
        return;
    }

    // Button presses arrive as events only while this is enabled and the devices are open.
    SDL_JoystickEventState(SDL_ENABLE);
    TS_Window *window = TS_NewWindow("Gamepad/Joystick calibration");
    TS_AddWidgets(window, TS_NewStrut(0, 1),
                  TS_NewLabel("Center the D-pad or joystick,\nand press a button."), TS_NewStrut(0, 1));
    // Abort is the only action offered, since the selection otherwise ends with a button press on
    // a controller.
    TS_SetWindowAction(window, TS_WINDOW_LEFT, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, TS_NewWindowAbortAction(window));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, nullptr);
    TS_SetEventCallback(ControllerSelectionEvent, window);
    TS_SignalConnect(window, "closed", ControllerSelectionClosed, user_data);
}

// Switches between two fixed layouts. From x 0 it goes to turn 2, forward 1, strafe 0, look 3; any
// other x axis leads to turn 0, forward 3, strafe 2, look 1, so a second press returns to the
// first layout.
void SwapSticks(TS_Widget *, void *) {
    // Without a strafe axis there is no second stick in use to swap with.
    if (joystick_strafe_axis < 0) {
        return;
    }
    if (joystick_x_axis != 0) {
        joystick_x_axis = 0;
        joystick_y_axis = 3;
        joystick_strafe_axis = 2;
        joystick_look_axis = 1;
    } else {
        joystick_x_axis = 2;
        joystick_y_axis = 1;
        joystick_strafe_axis = 0;
        joystick_look_axis = 3;
    }
}

void OpenAnalogSettingsDialog(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Analog Settings");
    TS_SetTableColumns(window, 2);
    TS_SetColumnWidths(window, 10, 6);
    // The first TS_TABLE_EOL ends the check box's row; each label and spin control after the
    // separator then fills one row. The sensitivities range from 0 to 20.
    TS_AddWidgets(window, TS_NewCheckBox("Use analog controls", &use_analog), TS_TABLE_EOL,
                  TS_NewSeparator("Sensitivity"), TS_NewLabel("Movement"),
                  TS_NewSpinControl(&joystick_move_sensitivity, 0, 20), TS_NewLabel("Turn"),
                  TS_NewSpinControl(&joystick_turn_sensitivity, 0, 20), TS_NewLabel("Look"),
                  TS_NewSpinControl(&joystick_look_sensitivity, 0, 20));
    TS_SetWindowAction(window, TS_WINDOW_LEFT, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, TS_NewWindowEscapeAction(window));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, nullptr);
    TS_SetWidgetAlign(window, TS_ALIGN_CENTER);
}

void OpenExtraJoystickButtonsDialog(TS_Widget *, void *) {
    // Six entries of three cells make three rows of two. OpenJoystickDialog offers this window
    // only for the two games it tests for.
    static constexpr ButtonEntry extra_entries[] = {
        {"Use artifact", &joyb_useartifact}, {"Inventory left", &joyb_invleft},
        {"Inventory right", &joyb_invright}, {"Fly up", &joyb_flyup},
        {"Fly down", &joyb_flydown},         {"Fly center", &joyb_flycenter},
    };
    TS_Window *window = TS_NewWindow("Additional Gamepad/Joystick buttons");
    TS_SetTableColumns(window, 6);
    TS_SetColumnWidths(window, 18, 10, 1, 18, 10, 0);
    for (const ButtonEntry &entry : extra_entries) {
        AddButtonEntry(window, entry);
    }
    TS_SetWindowAction(window, TS_WINDOW_LEFT, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, TS_NewWindowEscapeAction(window));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, nullptr);
    TS_SetWidgetAlign(window, TS_ALIGN_CENTER);
}

// Builds the window from the current settings, then looks up the device. It also serves as the
// rebuild after a selection, when it is called with null arguments.
void OpenJoystickDialog(TS_Widget *, void *) {
    const GameMission mission = GetCurrentMission();

    TS_Window *window = TS_NewWindow("Gamepad/Joystick configuration");
    TS_SetTableColumns(window, 6);
    TS_SetColumnWidths(window, 18, 10, 1, 18, 10, 0);
    SetWindowHelpPage(window, "setup-gamepad");

    y_axis_widget = TS_NewJoystickAxisInput(&joystick_y_axis, &joystick_y_invert, &joystick_y_dead_zone,
                                            TS_JOYSTICK_AXIS_VERTICAL);
    x_axis_widget = TS_NewJoystickAxisInput(&joystick_x_axis, &joystick_x_invert, &joystick_x_dead_zone,
                                            TS_JOYSTICK_AXIS_HORIZONTAL);
    TS_JoystickAxisInput *strafe_axis_widget =
        TS_NewJoystickAxisInput(&joystick_strafe_axis, &joystick_strafe_invert, &joystick_strafe_dead_zone,
                                TS_JOYSTICK_AXIS_HORIZONTAL);
    TS_JoystickAxisInput *look_axis_widget = TS_NewJoystickAxisInput(
        &joystick_look_axis, &joystick_look_invert, &joystick_look_dead_zone, TS_JOYSTICK_AXIS_VERTICAL);
    // Starts without text; UpdateControllerStatus fills it in once SDL can be asked.
    joystick_button = TS_NewButton("");

    TS_AddWidgets(window, TS_NewLabel("Controller"), joystick_button, TS_TABLE_EOL, TS_NewSeparator("Axes"));
    const struct {
        const char *label;
        TS_Widget *widget;
    } axis_rows[] = {
        {"Forward/backward", y_axis_widget},
        {"Turn left/right", x_axis_widget},
        {"Strafe left/right", strafe_axis_widget},
        {"Look up/down", look_axis_widget},
    };
    for (const auto &row : axis_rows) {
        // Each row has six cells: the label, the axis widget stretched over the next two columns,
        // and two empty ones.
        TS_AddWidgets(window, TS_NewLabel(row.label), row.widget, TS_TABLE_OVERFLOW_RIGHT,
                      TS_TABLE_OVERFLOW_RIGHT, TS_TABLE_EMPTY, TS_TABLE_EMPTY);
    }
    TS_AddWidgets(
        window, TS_NewConditional(&use_gamepad, 1, TS_NewButton2("Swap L and R sticks", SwapSticks, nullptr)),
        TS_TABLE_EOL, TS_NewButton2("Analog settings", OpenAnalogSettingsDialog, nullptr), TS_TABLE_EOL,
        TS_NewSeparator("Buttons"));

    // The order sets the layout, as entries fill the left and right halves in turn: "Fire/Attack"
    // shares a row with "Strafe Left".
    std::vector<ButtonEntry> entries = {
        {"Fire/Attack", &joyb_fire},         {"Strafe Left", &joyb_strafeleft},     {"Use", &joyb_use},
        {"Strafe Right", &joyb_straferight}, {"Previous weapon", &joyb_prevweapon}, {"Strafe", &joyb_strafe},
        {"Next weapon", &joyb_nextweapon},
    };
    // From this limit upwards the value does not name a button to be configured, and editing it
    // here would overwrite that setting.
    if (joyb_speed < ALWAYS_RUN_SPEED_BUTTON) {
        entries.push_back({"Run", &joyb_speed});
    }
    if (mission == GameMission::zarn || mission == GameMission::varka || mission == GameMission::kestel) {
        entries.push_back({"Jump", &joyb_jump});
    }
    entries.push_back({"Activate menu", &joyb_menu_activate});
    entries.push_back({"Toggle Automap", &joyb_toggle_automap});
    for (const ButtonEntry &entry : entries) {
        AddButtonEntry(window, entry);
    }
    if (mission == GameMission::gravane || mission == GameMission::varka) {
        TS_AddWidgets(window, TS_NewButton2("More controls...", OpenExtraJoystickButtonsDialog, nullptr),
                      TS_TABLE_EOL);
    }

    // The window travels as user_data through the selection, so that it can be closed and replaced
    // at the end.
    TS_SignalConnect(joystick_button, "pressed", StartControllerSelection, window);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, NewTestControlsAction());
    TS_SignalConnect(window, "closed", ConfigurationWindowClosed, nullptr);

    InitJoystickSubsystem();
    // The index is corrected before the status text uses it, and both need the subsystem, which is
    // therefore stopped last.
    FindConfiguredDevice();
    UpdateControllerStatus();
    QuitJoystickSubsystem();
}
