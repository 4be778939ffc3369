#pragma once

#include <span>

// Default controller layouts: the reset layout, three for game controllers and the
// table of known plain joysticks with theirs.

// One setting: a configuration variable name and an int value.
struct JoystickSetting {
    const char *name;
    int value;
};

// A settings set: an array of settings ended by a null name.
using JoystickSettingSet = const JoystickSetting *;

// One known joystick: its name (a trailing "*" makes the rest a prefix to match), its
// numbers of axes, buttons and hats, and its layout.
struct KnownJoystick {
    const char *name;
    int axes;
    int buttons;
    int hats;
    JoystickSettingSet settings;
};

// Clears every axis and button and resets the physical-button map; applied first.
extern const JoystickSetting empty_joystick_settings[];
// Game controllers (axes and buttons in SDL's game-controller numbers).
extern const JoystickSetting full_gamepad_settings[];
extern const JoystickSetting two_trigger_gamepad_settings[];
extern const JoystickSetting basic_gamepad_settings[];

extern const std::span<const KnownJoystick> known_joysticks;

// Applies a set in order through M_SetByName. A joyb_ setting of 0 or more names a
// physical button: it is stored in the next entry of the physical-button map and the
// variable becomes that entry's number, so a set's buttons become virtual buttons 0,
// 1, 2, ... in the order listed. joyb_speed is left alone while running is always on.
void ApplyJoystickSettings(JoystickSettingSet settings);

// The layout for a game controller with that SDL mapping text (null: no mapping).
JoystickSettingSet GamepadSettingsForMapping(const char *mapping);

// The first known row matching the name and the three numbers, or null.
const KnownJoystick *MatchKnownJoystick(const char *name, int axes, int buttons, int hats);

// The known row for the device at that index (opened briefly for its name and numbers),
// or null; an unknown device is reported on standard output. Needs SDL's joystick
// subsystem.
const KnownJoystick *FindKnownJoystick(int index);
