#pragma once

#include <optional>
#include <string>
#include <vector>

struct TS_Widget;

// The sound settings: the sound-effects device and the music device with what each
// music device needs (OPL chip, GUS patches, MIDI output device, Timidity file).

// Binds the sound variables the current game uses and sets their defaults (some
// differ by game). Call before the configuration files are loaded.
void BindSoundVariables();

// Opens the "Sound configuration" window (a "pressed" handler of the main menu).
void OpenSoundDialog(TS_Widget *widget, void *user_data);

// The first entry of the MIDI device list, which lets the system choose the device.
inline constexpr const char MIDI_MAPPER_NAME[] = "Microsoft MIDI Mapper";
// The list holds at most this many entries, the mapper included.
inline constexpr int MAX_MIDI_DEVICES = 20;

struct MidiDeviceList {
    std::vector<std::string> names;  // names[0] is MIDI_MAPPER_NAME
    int chosen = 0;                  // the entry the configured name selects
};

// The list offered from the platform's devices (a name, or nothing where it could not
// be read): the mapper, then the readable devices among the first 19, each name cut to
// 31 bytes (whole UTF-8 characters). chosen is the last entry whose name equals
// configured ignoring case (within 32 characters), else 0.
MidiDeviceList BuildMidiDeviceList(const std::vector<std::optional<std::string>> &devices,
                                   const std::string &configured);
