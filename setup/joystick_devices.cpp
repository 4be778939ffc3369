/*
 * Holds the default controller layouts and writes a chosen one into the settings.
 * GamepadSettingsForMapping picks a layout from SDL's mapping text, while FindKnownJoystick reads
 * a device's name and its numbers of axes, buttons and hats and looks them up in the table of
 * known joysticks. ApplyJoystickSettings then walks the layout up to its null name and sets each
 * value by configuration name. A layout lists physical buttons, which are spread over the virtual
 * slots as it is applied. As layouts are partial, the empty one is to be applied first.
 */
#include "joystick_devices.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "joystick.h"
#include "m_config.h"
#include "m_controls.h"

// Axis values of the known joysticks: a pair of buttons (0x10000 + second * 256 +
// first) or a hat axis (0x20100 horizontal, 0x20200 vertical of hat 0).
const JoystickSetting empty_joystick_settings[] = {
    {"joystick_x_axis", -1},
    {"joystick_x_invert", 0},
    {"joystick_y_axis", -1},
    {"joystick_y_invert", 0},
    {"joystick_strafe_axis", -1},
    {"joystick_strafe_invert", 0},
    {"joystick_look_axis", -1},
    {"joystick_look_invert", 0},
    {"joyb_fire", -1},
    {"joyb_use", -1},
    {"joyb_strafe", -1},
    {"joyb_speed", -1},
    {"joyb_strafeleft", -1},
    {"joyb_straferight", -1},
    {"joyb_prevweapon", -1},
    {"joyb_nextweapon", -1},
    {"joyb_jump", -1},
    {"joyb_menu_activate", -1},
    {"joyb_toggle_automap", -1},
    {"joyb_useartifact", -1},
    {"joyb_invleft", -1},
    {"joyb_invright", -1},
    {"joyb_flyup", -1},
    {"joyb_flydown", -1},
    {"joyb_flycenter", -1},
    {"joystick_physical_button0", 0},
    {"joystick_physical_button1", 1},
    {"joystick_physical_button2", 2},
    {"joystick_physical_button3", 3},
    {"joystick_physical_button4", 4},
    {"joystick_physical_button5", 5},
    {"joystick_physical_button6", 6},
    {"joystick_physical_button7", 7},
    {"joystick_physical_button8", 8},
    {"joystick_physical_button9", 9},
    {"joystick_physical_button10", 10},
    {"joystick_physical_button11", 11},
    {"joystick_physical_button12", 12},
    {"joystick_physical_button13", 13},
    {"joystick_physical_button14", 14},
    {"joystick_physical_button15", 15},
    {"joystick_physical_button16", 16},
    {nullptr, 0},
};

// For controllers with two sticks, shoulder buttons and triggers. The order of the buttons decides
// their slots: joyb_fire comes first, so it gets slot 0 and entry 0 of the physical map becomes
// 22, the right trigger.
const JoystickSetting full_gamepad_settings[] = {
    {"joystick_x_axis", 2},
    {"joystick_y_axis", 1},
    {"joystick_strafe_axis", 0},
    {"joystick_look_axis", 3},
    {"joyb_fire", 22},
    {"joyb_speed", 21},
    {"joyb_use", 1},
    {"joyb_jump", 0},
    {"joyb_prevweapon", 9},
    {"joyb_nextweapon", 10},
    {"joyb_menu_activate", 6},
    {"joyb_toggle_automap", 3},
    {"joyb_useartifact", 2},
    {"joyb_invleft", 13},
    {"joyb_invright", 14},
    {"joyb_flyup", 11},
    {"joyb_flydown", 12},
    {"joyb_flycenter", 7},
    {nullptr, 0},
};

// Used when the triggers exist but one of the sticks is missing. With no strafe axis, strafing
// moves to the shoulder buttons 9 and 10, and the triggers 21 and 22 change weapons.
const JoystickSetting two_trigger_gamepad_settings[] = {
    {"joystick_x_axis", 0},  {"joystick_y_axis", 1},    {"joyb_fire", 2},           {"joyb_speed", 0},
    {"joyb_use", 1},         {"joyb_strafeleft", 9},    {"joyb_straferight", 10},   {"joyb_prevweapon", 21},
    {"joyb_nextweapon", 22}, {"joyb_menu_activate", 6}, {"joyb_toggle_automap", 4}, {nullptr, 0},
};

// The fallback, which cannot count on triggers. Weapons are changed with button 3 in one
// direction; joyb_prevweapon is not listed and keeps the -1 of the empty layout.
const JoystickSetting basic_gamepad_settings[] = {
    {"joystick_x_axis", 0},     {"joystick_y_axis", 1}, {"joyb_fire", 2},
    {"joyb_speed", 0},          {"joyb_use", 1},        {"joyb_strafeleft", 9},
    {"joyb_straferight", 10},   {"joyb_nextweapon", 3}, {"joyb_menu_activate", 6},
    {"joyb_toggle_automap", 4}, {nullptr, 0},
};

namespace {

// Both axes are made from button pairs: 0x10507 is 0x10000 + 5 * 256 + 7, so its first button is 7
// and its second is 5. In the same way 0x10604 stands for 4 and 6.
const JoystickSetting set_s1[] = {
    {"joystick_x_axis", 0x10507},
    {"joystick_y_axis", 0x10604},
    {"joyb_fire", 15},
    {"joyb_speed", 14},
    {"joyb_use", 13},
    {"joyb_jump", 12},
    {"joyb_strafeleft", 8},
    {"joyb_straferight", 9},
    {"joyb_prevweapon", 10},
    {"joyb_nextweapon", 11},
    {"joyb_menu_activate", 3},
    {nullptr, 0},
};

const JoystickSetting set_s2[] = {
    {"joystick_x_axis", 0x20100},
    {"joystick_y_axis", 0x20200},
    {"joyb_fire", 2},
    {"joyb_speed", 0},
    {"joyb_jump", 3},
    {"joyb_use", 1},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 9},
    {nullptr, 0},
};

const JoystickSetting set_s3[] = {
    {"joystick_x_axis", 0x10302},
    {"joystick_y_axis", 0x10001},
    {"joyb_fire", 9},
    {"joyb_speed", 10},
    {"joyb_use", 5},
    {"joyb_prevweapon", 7},
    {"joyb_nextweapon", 6},
    {"joyb_menu_activate", 9},
    {nullptr, 0},
};

// Movement is on the hat, which leaves an analog axis free for strafing, so no strafe buttons are
// listed.
const JoystickSetting set_s4[] = {
    {"joystick_x_axis", 0x20100},
    {"joystick_y_axis", 0x20200},
    {"joystick_strafe_axis", 2},
    {"joyb_fire", 2},
    {"joyb_speed", 0},
    {"joyb_jump", 3},
    {"joyb_use", 1},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 9},
    {nullptr, 0},
};

const JoystickSetting set_s5[] = {
    {"joystick_x_axis", 0x20100},
    {"joystick_y_axis", 0x20200},
    {"joyb_fire", 2},
    {"joyb_speed", 0},
    {"joyb_jump", 3},
    {"joyb_use", 1},
    {"joyb_strafeleft", 4},
    {"joyb_straferight", 5},
    {"joyb_menu_activate", 7},
    {"joyb_prevweapon", 6},
    {nullptr, 0},
};

const JoystickSetting set_s6[] = {
    {"joystick_x_axis", 0x20100},
    {"joystick_y_axis", 0x20200},
    {"joyb_fire", 0},
    {"joyb_speed", 1},
    {"joyb_jump", 3},
    {"joyb_use", 2},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 11},
    {nullptr, 0},
};

const JoystickSetting set_s7[] = {
    {"joystick_x_axis", 0}, {"joystick_y_axis", 1}, {"joyb_fire", 3},          {"joyb_speed", 2},
    {"joyb_use", 1},        {"joyb_jump", 0},       {"joyb_strafeleft", 6},    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4}, {"joyb_nextweapon", 5}, {"joyb_menu_activate", 9}, {nullptr, 0},
};

const JoystickSetting set_s8[] = {
    {"joystick_x_axis", 0}, {"joystick_y_axis", 1},    {"joyb_use", 0},        {"joyb_speed", 1},
    {"joyb_jump", 2},       {"joyb_fire", 3},          {"joyb_strafeleft", 4}, {"joyb_straferight", 5},
    {"joyb_prevweapon", 6}, {"joyb_menu_activate", 7}, {nullptr, 0},
};

const JoystickSetting set_s9[] = {
    {"joystick_x_axis", 0x20100},
    {"joystick_y_axis", 0x20200},
    {"joyb_fire", 0},
    {"joyb_speed", 1},
    {"joyb_use", 2},
    {"joyb_jump", 3},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 12},
    {nullptr, 0},
};

// Names four buttons, so applying it fills slots 0 to 3; the remaining actions stay unassigned
// after the empty layout.
const JoystickSetting set_s10[] = {
    {"joystick_x_axis", 0}, {"joystick_y_axis", 1}, {"joyb_fire", 0}, {"joyb_strafe", 1},
    {"joyb_use", 3},        {"joyb_speed", 2},      {nullptr, 0},
};

const JoystickSetting set_s11[] = {
    {"joystick_x_axis", 0x20100},
    {"joystick_y_axis", 0x20200},
    {"joyb_fire", 4},
    {"joyb_speed", 1},
    {"joyb_jump", 3},
    {"joyb_use", 0},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 8},
    {"joyb_nextweapon", 9},
    {"joyb_menu_activate", 11},
    {"joyb_toggle_automap", 10},
    {nullptr, 0},
};

// The buttons agree with set_s11 except that the weapon buttons are left out, and movement is on
// axes 0 and 1 instead of the hat.
const JoystickSetting set_s12[] = {
    {"joystick_x_axis", 0},
    {"joystick_y_axis", 1},
    {"joyb_fire", 4},
    {"joyb_speed", 1},
    {"joyb_jump", 3},
    {"joyb_use", 0},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_menu_activate", 11},
    {"joyb_toggle_automap", 10},
    {nullptr, 0},
};

// Each row gives name, axes, buttons, hats and layout. Names must match exactly, trailing spaces
// included, unless they end in an asterisk. One name can occur with several shapes, such as 4 axes
// and 16 buttons or 6 axes and 16 buttons, since the numbers are compared as well.
constexpr KnownJoystick known_joystick_table[] = {
    {"PLAYSTATION(R)3 Controller", 4, 19, 0, set_s1},
    {"AIRFLO             ", 4, 13, 1, set_s2},
    {"Wiimote (*", 6, 26, 0, set_s3},
    {"Controller (XBOX 360 For Windows)", 5, 10, 1, set_s4},
    {"Controller (XBOX One For Windows)", 5, 10, 1, set_s4},
    {"Microsoft X-Box 360 pad", 6, 11, 1, set_s5},
    {"Microsoft X-Box One pad", 6, 11, 1, set_s5},
    {"Logitech Dual Action", 4, 12, 1, set_s6},
    {"USB Vibration Joystick", 4, 12, 1, set_s7},
    {"USB,2-axis 8-button gamepad  ", 2, 8, 0, set_s8},
    {"Wireless Controller", 6, 14, 1, set_s9},
    {"WiseGroup.,Ltd Gameport to USB Controller", 4, 8, 1, set_s10},
    {"Gameport to USB Controller", 2, 8, 1, set_s10},
    {"8Bitdo NES30 Pro", 4, 16, 1, set_s11},
    {"8Bitdo NES30 Pro*", 6, 15, 1, set_s11},
    {"8Bitdo NES30 Pro", 6, 16, 1, set_s11},
    {"8Bitdo NES30 Pro Joystick", 6, 16, 1, set_s11},
    {"8Bitdo NES30 Pro", 4, 15, 1, set_s11},
    {"8Bitdo FC30 Pro", 4, 16, 1, set_s11},
    {"8Bitdo FC30 Pro*", 6, 15, 1, set_s11},
    {"8Bitdo FC30 Pro", 6, 16, 1, set_s11},
    {"8Bitdo FC30 Pro", 4, 15, 1, set_s11},
    {"8Bitdo SFC30 GamePad*", 4, 16, 1, set_s12},
    {"8Bitdo SFC30 GamePad*", 6, 16, 1, set_s12},
    {"8Bitdo SNES30 GamePad*", 4, 16, 1, set_s12},
    {"SFC30 *", 4, 12, 1, set_s12},
    {"8Bitdo NES30 GamePad*", 4, 16, 1, set_s12},
    {"8Bitdo FC30 GamePad*", 4, 16, 1, set_s12},
    {"NES30*", 4, 12, 1, set_s12},
    {"FC30*", 4, 12, 1, set_s12},
};

// An asterisk at the end makes the rest a prefix: "NES30*" accepts any device name that starts
// with "NES30". The emptiness test must come first, because back() on an empty view is undefined.
bool NameMatches(std::string_view row_name, std::string_view device_name) {
    if (!row_name.empty() && row_name.back() == '*') {
        return device_name.starts_with(row_name.substr(0, row_name.size() - 1));
    }
    return row_name == device_name;
}

void SetByName(const char *name, int value) {
    // Room for the longest int, "-2147483648", which has 11 characters, and the terminator.
    char text[12];
    std::snprintf(text, sizeof(text), "%i", value);
    M_SetByName(name, text);
}

}  // namespace

const std::span<const KnownJoystick> known_joysticks{known_joystick_table};

// Buttons take slots in the order listed, counted afresh for each call. For the full layout,
// joyb_fire 22 sets entry 0 of the map to 22 and joyb_fire to 0; joyb_speed 21 sets entry 1 to 21
// and joyb_speed to 1.
void ApplyJoystickSettings(JoystickSettingSet settings) {
    int next_slot = 0;
    for (const JoystickSetting *setting = settings; setting->name != nullptr; ++setting) {
        const std::string_view name = setting->name;
        // Keeps the setting for running all the time. The skipped button uses up no slot, so in
        // the full layout joyb_use then gets slot 1 instead of 2.
        if (name == "joyb_speed" && joyb_speed >= ALWAYS_RUN_SPEED_BUTTON) {
            continue;
        }
        // A button number up to 16 cannot be stored directly, as PhysicalButton would read it as a
        // slot of the map. Unassigned buttons (-1), axes and the entries of the map itself take
        // the other branch and are written unchanged.
        if (name.starts_with("joyb_") && setting->value >= 0) {
            // Every set lists at most NUM_VIRTUAL_BUTTONS buttons.
            joystick_physical_buttons[next_slot] = setting->value;
            SetByName(setting->name, next_slot);
            ++next_slot;
        } else {
            SetByName(setting->name, setting->value);
        }
    }
}

// Searches for SDL's element names anywhere in the mapping text. Null counts as empty, finds
// nothing and gives the basic layout.
JoystickSettingSet GamepadSettingsForMapping(const char *mapping) {
    const std::string_view text = mapping != nullptr ? mapping : "";
    auto has = [&text](const char *part) { return text.find(part) != std::string_view::npos; };
    // All four names are required; a controller with shoulder buttons but no triggers gets the
    // basic layout even if it has two sticks.
    if (has("leftshoulder") && has("rightshoulder") && has("lefttrigger") && has("righttrigger")) {
        return has("leftx") && has("rightx") ? full_gamepad_settings : two_trigger_gamepad_settings;
    }
    return basic_gamepad_settings;
}

// Name and all three numbers must agree, and the first such row wins, so row order matters where
// an exact name and a prefix both fit.
const KnownJoystick *MatchKnownJoystick(const char *name, int axes, int buttons, int hats) {
    const std::string_view device_name = name != nullptr ? name : "";
    for (const KnownJoystick &row : known_joysticks) {
        if (NameMatches(row.name, device_name) && row.axes == axes && row.buttons == buttons &&
            row.hats == hats) {
            return &row;
        }
    }
    return nullptr;
}

// The subsystem must be running, and the index is a device index, not an instance ID. Null means
// either that the device could not be opened or that no row fits.
const KnownJoystick *FindKnownJoystick(int index) {
    SDL_Joystick *joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) {
        return nullptr;
    }
    const char *name = SDL_JoystickName(joystick);
    const int axes = SDL_JoystickNumAxes(joystick);
    const int buttons = SDL_JoystickNumButtons(joystick);
    const int hats = SDL_JoystickNumHats(joystick);
    const KnownJoystick *row = MatchKnownJoystick(name, axes, buttons, hats);
    if (row == nullptr) {
        std::printf("Unknown joystick '%s' with %i axes, %i buttons, %i hats\n", name != nullptr ? name : "",
                    axes, buttons, hats);
        std::printf("Please consider sending in details about your gamepad!\n");
    }
    // Closed after the message, because the name belongs to the open device. The row points into
    // the static table and remains valid.
    SDL_JoystickClose(joystick);
    return row;
}
