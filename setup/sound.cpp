/*
 * Keeps the sound settings in file-level variables and builds the window that edits them.
 * BindSoundVariables hands their addresses to the configuration code and then assigns the defaults
 * that depend on the game, so it has to come before loading. Most widgets in OpenSoundDialog write
 * straight into the same variables. The OPL chip and the MIDI device are chosen by list index
 * instead: the index is worked out from the stored text when the window opens, and a "changed"
 * handler turns it back into text.
 */
#include "sound.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "d_mode.h"
#include "help_page.h"
#include "i_platform.h"
#include "launch.h"
#include "m_config.h"
#include "m_misc.h"
#include "ts_checkbox.h"
#include "ts_conditional.h"
#include "ts_dropdown.h"
#include "ts_fileselect.h"
#include "ts_label.h"
#include "ts_radiobutton.h"
#include "ts_separator.h"
#include "ts_strut.h"
#include "ts_table.h"
#include "ts_window.h"
#include "ts_window_action.h"

namespace {

// Device numbers of snd_sfxdevice and snd_musicdevice.
constexpr int SNDDEVICE_NONE = 0;
constexpr int SNDDEVICE_PCSPEAKER = 1;
constexpr int SNDDEVICE_SB = 3;  // digital effects, or OPL music
constexpr int SNDDEVICE_GUS = 5;
constexpr int SNDDEVICE_GENMIDI = 8;

int snd_sfxdevice = SNDDEVICE_SB;
int snd_musicdevice = SNDDEVICE_SB;
int snd_channels = 8;
int snd_samplerate = 44100;
int sfx_volume = 8;
int music_volume = 8;
int use_libsamplerate = 1;
float libsamplerate_scale = 1.0f;
int gus_ram_kb = 1024;
std::string gus_patch_path;
std::string music_pack_path;
std::string timidity_cfg_path;
std::string winmm_midi_device;
int winmm_complevel = 1;
int winmm_reset_type = 1;
int winmm_reset_delay = 0;
int snd_sbport = 0;
int snd_sbirq = 0;
int snd_sbdma = 0;
int snd_mport = 0;
int snd_maxslicetime_ms = 28;
std::string snd_musiccmd;
std::string snd_dmxoption = "-opl3";
int snd_cachesize = 64 * 1024 * 1024;
int opl_io_port = 0x388;
int snd_pitchshift = 0;
int voice_volume = 15;
int show_talk = 1;

// This text is both what the dialog searches for in snd_dmxoption and what OplTypeChanged writes
// there, so the two directions agree.
constexpr char OPL3_OPTION[] = "-opl3";
const char *opl_types[] = {"OPL2", "OPL3"};
// Not bound to the configuration: it is derived from snd_dmxoption each time the window opens.
int opl_type = 0;  // the index into opl_types

// The MIDI device list as the dropdown shows it. The storage keeps its address for the
// whole run (a dropdown holds a pointer to it); every slot points at a valid text.
std::array<std::string, MAX_MIDI_DEVICES> midi_names;
// These point into the strings of midi_names, so they must be taken again after those strings are
// assigned.
std::array<const char *, MAX_MIDI_DEVICES> midi_values;
// The number of slots in use, from the front; the mapper makes it at least 1.
int midi_count = 1;
int midi_index = 0;

// A device name is at most this many bytes.
constexpr std::size_t MIDI_NAME_MAX = 31;
// Names are compared within this many characters.
constexpr std::size_t MIDI_NAME_COMPARE = 32;

constexpr KeyCode MUSIC_PACKS_KEY = 'm';

// Looks at the mission at the moment of the call, so what it decides for the window is settled
// when the window is built.
bool ForGames(std::initializer_list<GameMission> games) {
    const GameMission mission = GetCurrentMission();
    return std::find(games.begin(), games.end(), mission) != games.end();
}

// The name cut to MIDI_NAME_MAX bytes without splitting a UTF-8 character.
std::string CutDeviceName(const std::string &name) {
    if (name.size() <= MIDI_NAME_MAX) {
        return name;
    }
    std::size_t cut = MIDI_NAME_MAX;
    // name[cut] is the first byte to be dropped. If it is a UTF-8 continuation byte (10xxxxxx),
    // the cut would fall inside a character, so it moves back to that character's first byte. With
    // 30 ASCII bytes and then a two-byte character, cut goes from 31 to 30 and the whole character
    // is left out.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut);
}

// Names offered by the list are already cut to 31 bytes, so a name stored from it is compared
// whole.
bool SameDeviceName(std::string_view a, std::string_view b) {
    return M_StringEqualIgnoreCase(a.substr(0, std::min(a.size(), MIDI_NAME_COMPARE)),
                                   b.substr(0, std::min(b.size(), MIDI_NAME_COMPARE)));
}

// Rebuilds the dropdown's list from the platform's devices and makes the configured
// device name the chosen entry's own spelling (the mapper when it is gone).
void UpdateMidiDeviceList() {
    const MidiDeviceList list = BuildMidiDeviceList(I_MidiOutputDevices(), winmm_midi_device);
    // This cannot exceed MAX_MIDI_DEVICES: BuildMidiDeviceList adds the mapper and at most 19
    // devices.
    midi_count = static_cast<int>(list.names.size());
    for (int i = 0; i < MAX_MIDI_DEVICES; ++i) {
        // Slots past the count are emptied, so no name from an earlier, longer list lingers.
        midi_names[i] = i < midi_count ? list.names[i] : std::string();
    }
    // A separate pass, because assigning a string may move its characters; pointers taken before
    // that could dangle.
    for (int i = 0; i < MAX_MIDI_DEVICES; ++i) {
        midi_values[i] = midi_names[i].c_str();
    }
    midi_index = list.chosen;
    // Opening the window is therefore enough to change the setting: with "synth a" configured and
    // "Synth A" present it becomes "Synth A", and with no match it becomes the mapper's name.
    winmm_midi_device = midi_names[midi_index];
}

void MidiDeviceChanged(TS_Widget *, void *) {
    // The index is used on the array only while it names a filled slot; otherwise the configured
    // name stays.
    if (midi_index >= 0 && midi_index < midi_count) {
        winmm_midi_device = midi_names[midi_index];
    }
}

void OplTypeChanged(TS_Widget *, void *) {
    // The whole option text is replaced: other options in it are dropped.
    snd_dmxoption = opl_type == 1 ? OPL3_OPTION : "";
}

void OpenMusicPackFolder(TS_Widget *, void *) {
    // An empty path would open whatever directory happens to be current.
    if (music_pack_path.empty()) {
        TS_MessageBox("Error", "Failed to open music pack directory:\nnone is configured.");
        return;
    }
    std::string reason;
    if (!LAUNCH_OpenFolder(music_pack_path, reason)) {
        // The path and the reason are passed as arguments, so a percent sign in either is not read
        // as a format.
        TS_MessageBox("Error", "Failed to open music pack directory\n%s:\n%s.", music_pack_path.c_str(),
                      reason.c_str());
    }
}

// A widget set in by four columns.
TS_Widget *Indented(TS_Widget *widget) {
    return TS_NewHorizBox(TS_NewStrut(4, 0), widget);
}

// A label over a path field, both set in by four columns.
TS_Widget *PathTable(const char *caption, TS_Widget *selector) {
    // Two columns make two rows here: strut and caption, then strut and selector.
    return TS_MakeTable(2, TS_NewStrut(4, 0), TS_NewLabel(caption), TS_NewStrut(4, 0), selector);
}

// Both lists end with a null pointer. This one holds TS_DIRECTORY instead of an extension because
// a folder is wanted.
const char *gus_patch_extensions[] = {TS_DIRECTORY, nullptr};
const char *timidity_cfg_extensions[] = {"cfg", nullptr};

}  // namespace

// Works from its arguments alone and leaves the dialog's state untouched. For the devices "A",
// unreadable, "B" and the configured name "b", the names are the mapper, "A" and "B", and chosen
// is 2.
MidiDeviceList BuildMidiDeviceList(const std::vector<std::optional<std::string>> &devices,
                                   const std::string &configured) {
    MidiDeviceList list;
    list.names.emplace_back(MIDI_MAPPER_NAME);
    // Unreadable devices count towards the 19 examined, so a gap does not bring in a device from
    // further on.
    const std::size_t examined = std::min(devices.size(), static_cast<std::size_t>(MAX_MIDI_DEVICES - 1));
    for (std::size_t i = 0; i < examined; ++i) {
        if (!devices[i]) {
            continue;
        }
        list.names.push_back(CutDeviceName(*devices[i]));
        // The search goes on after a match, so of two devices with the same name the later one is
        // chosen.
        if (SameDeviceName(configured, list.names.back())) {
            list.chosen = static_cast<int>(list.names.size()) - 1;
        }
    }
    return list;
}

void BindSoundVariables() {
    const GameMission mission = GetCurrentMission();
    const bool flight_game = mission == GameMission::gravane || mission == GameMission::varka;

    // Binding passes addresses, which is why the settings live at file level and not in the
    // dialog.
    M_BindInt("snd_sfxdevice", &snd_sfxdevice);
    M_BindInt("snd_musicdevice", &snd_musicdevice);
    M_BindInt("snd_channels", &snd_channels);
    M_BindInt("snd_samplerate", &snd_samplerate);
    M_BindInt("sfx_volume", &sfx_volume);
    M_BindInt("music_volume", &music_volume);
    M_BindInt("use_libsamplerate", &use_libsamplerate);
    M_BindFloat("libsamplerate_scale", &libsamplerate_scale);
    M_BindInt("gus_ram_kb", &gus_ram_kb);
    M_BindString("gus_patch_path", &gus_patch_path);
    M_BindString("music_pack_path", &music_pack_path);
    M_BindString("timidity_cfg_path", &timidity_cfg_path);
    M_BindString("winmm_midi_device", &winmm_midi_device);
    M_BindInt("winmm_complevel", &winmm_complevel);
    M_BindInt("winmm_reset_type", &winmm_reset_type);
    M_BindInt("winmm_reset_delay", &winmm_reset_delay);
    M_BindInt("snd_sbport", &snd_sbport);
    M_BindInt("snd_sbirq", &snd_sbirq);
    M_BindInt("snd_sbdma", &snd_sbdma);
    M_BindInt("snd_mport", &snd_mport);
    M_BindInt("snd_maxslicetime_ms", &snd_maxslicetime_ms);
    M_BindString("snd_musiccmd", &snd_musiccmd);
    M_BindString("snd_dmxoption", &snd_dmxoption);
    M_BindInt("snd_cachesize", &snd_cachesize);
    M_BindInt("opl_io_port", &opl_io_port);
    M_BindInt("snd_pitchshift", &snd_pitchshift);
    // For the other games these two are not bound and keep their initial values.
    if (mission == GameMission::kestel) {
        M_BindInt("voice_volume", &voice_volume);
        M_BindInt("show_talk", &show_talk);
    }

    // From here on values are assigned, not bound. Run after loading, these lines would overwrite
    // what the configuration supplied.
    gus_patch_path.clear();
    music_pack_path.clear();
    timidity_cfg_path.clear();
    winmm_midi_device.clear();

    sfx_volume = flight_game ? 10 : 8;
    // The music default is 10 for gravane and varka, 13 for kestel and 8 for the rest.
    music_volume = flight_game ? 10 : mission == GameMission::kestel ? 13 : 8;
    snd_pitchshift = flight_game ? 1 : 0;
}

void OpenSoundDialog(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Sound configuration");
    SetWindowHelpPage(window, "setup-sound");
    TS_SetColumnWidths(window, 40);
    TS_SetWindowPosition(window, TS_HORIZ_CENTER, TS_VERT_TOP, 40, 3);

    TS_WindowAction *music_packs = TS_NewWindowAction(MUSIC_PACKS_KEY, "Music Packs");
    TS_SignalConnect(music_packs, "pressed", OpenMusicPackFolder, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, music_packs);

    // Must precede the MIDI dropdown, which receives the count by value and would otherwise be
    // built with the old one.
    UpdateMidiDeviceList();
    // The option may stand anywhere in the text, next to others; finding it selects index 1,
    // "OPL3".
    opl_type = snd_dmxoption.find(OPL3_OPTION) != std::string::npos ? 1 : 0;

    TS_DropdownList *opl_dropdown = TS_NewDropdownList(&opl_type, opl_types, 2);
    TS_SignalConnect(opl_dropdown, "changed", OplTypeChanged, nullptr);
    TS_DropdownList *midi_dropdown = TS_NewDropdownList(&midi_index, midi_values.data(), midi_count);
    TS_SignalConnect(midi_dropdown, "changed", MidiDeviceChanged, nullptr);

    // The radio buttons of a group share one device variable. TS_If settles by game, once, what
    // the window contains, while TS_NewConditional is given the variable's address and a device
    // number, tying the details to the device selected.
    TS_AddWidgets(
        window, TS_NewSeparator("Sound effects"),
        TS_NewRadioButton("Disabled", &snd_sfxdevice, SNDDEVICE_NONE),
        TS_If(ForGames({GameMission::zarn, GameMission::kestel}),
              TS_NewRadioButton("PC speaker effects", &snd_sfxdevice, SNDDEVICE_PCSPEAKER)),
        TS_NewRadioButton("Digital sound effects", &snd_sfxdevice, SNDDEVICE_SB),
        TS_If(ForGames({GameMission::zarn, GameMission::gravane, GameMission::varka}),
              TS_NewConditional(&snd_sfxdevice, SNDDEVICE_SB,
                                Indented(TS_NewCheckBox("Pitch-shifted sounds", &snd_pitchshift)))),
        TS_If(ForGames({GameMission::kestel}),
              TS_NewConditional(&snd_sfxdevice, SNDDEVICE_SB,
                                Indented(TS_NewCheckBox("Show text with voices", &show_talk)))),

        TS_NewSeparator("Music"), TS_NewRadioButton("Disabled", &snd_musicdevice, SNDDEVICE_NONE),
        TS_NewRadioButton("OPL (Adlib/Soundblaster)", &snd_musicdevice, SNDDEVICE_SB),
        TS_NewConditional(&snd_musicdevice, SNDDEVICE_SB,
                          TS_NewHorizBox(TS_NewStrut(4, 0), TS_NewLabel("Chip type: "), opl_dropdown)),
        TS_NewRadioButton("GUS (emulated)", &snd_musicdevice, SNDDEVICE_GUS),
        TS_NewConditional(
            &snd_musicdevice, SNDDEVICE_GUS,
            PathTable("Path to patch files: ",
                      TS_NewFileSelector(&gus_patch_path, 34, "Select directory containing GUS patches",
                                         gus_patch_extensions))),
        TS_NewRadioButton("Native MIDI", &snd_musicdevice, SNDDEVICE_GENMIDI),
        TS_NewConditional(&snd_musicdevice, SNDDEVICE_GENMIDI,
                          TS_NewHorizBox(TS_NewStrut(4, 0), TS_NewLabel("Device: "), midi_dropdown)),
        TS_NewConditional(&snd_musicdevice, SNDDEVICE_GENMIDI,
                          PathTable("Timidity configuration file: ",
                                    TS_NewFileSelector(&timidity_cfg_path, 34, "Select Timidity config file",
                                                       timidity_cfg_extensions))));
}
