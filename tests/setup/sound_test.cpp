// The sound window: the devices each game offers, the details shown for the chosen
// music device, the OPL chip option, the MIDI device list, the music-pack folder, and
// what is bound and saved.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "config_values.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "headless_screen.h"
#include "i_platform.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_dirs.h"
#include "screen_text.h"
#include "sound.h"
#include "ts_conditional.h"
#include "ts_desktop.h"
#include "ts_dropdown.h"
#include "ts_fileselect.h"
#include "ts_label.h"
#include "ts_radiobutton.h"
#include "ts_screen.h"
#include "ts_table.h"
#include "ts_window.h"

using tamber_test::FindWidget;
using tamber_test::IntVariable;
using tamber_test::Press;
using tamber_test::ReadFile;
using tamber_test::SavedValue;
using tamber_test::Screen;
using tamber_test::Shown;
using tamber_test::StringVariable;
using tamber_test::TestDir;
using tamber_test::WriteFile;

namespace {

// The window's content as drawn, a row each, with the rule of separators removed and
// trailing blanks cut.
std::vector<std::string> ContentRows(const TS_Window *window) {
    std::vector<std::string> rows;
    const int first = window->window_y + 2;  // below the title and its rule
    const int last =
        window->window_y + static_cast<int>(window->window_h) - 4;  // above the action bar's rule
    for (int y = first; y <= last; ++y) {
        std::string row =
            tamber_test::ScreenText(window->window_x + 1, y, static_cast<int>(window->window_w) - 2);
        std::string text;
        for (std::size_t i = 0; i < row.size();) {
            if (row.compare(i, 3, "\u2500") == 0) {
                i += 3;
            } else {
                text += row[i++];
            }
        }
        text.erase(text.find_last_not_of(' ') + 1);
        text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : 0);
        rows.push_back(text.substr(std::min(text.size(), std::size_t{1})));  // the margin column
    }
    return rows;
}

class SoundTest : public testing::Test {
  protected:
    // The game chosen, the sound variables bound, the extra file (if given) loaded and
    // the music-pack directory prepared, as the setup sequence does.
    void Start(const MissionConfig &game, const std::string &extra_file = "") {
        ASSERT_TRUE(screen_.ok());
        tamber_test::StartProgramAs(std::string("tamber-") + game.name + "-setup");
        ApplyMissionConfig(game);
        M_ChooseConfigDir();
        BindSoundVariables();
        if (!extra_file.empty()) {
            WriteFile(game.extra_config, extra_file);
        }
        testing::internal::CaptureStdout();
        M_LoadConfigFiles();
        M_SetMusicPackDir();
        testing::internal::GetCapturedStdout();
    }

    void Open() { window_ = tamber_test::OpenDialog(OpenSoundDialog); }

    // Moves the focus to the widget with the arrow keys, as a user would; false when
    // it cannot be reached.
    bool MoveFocusTo(TS_Widget *target) { return tamber_test::MoveFocusTo(window_, target, SDL_SCANCODE_UP); }

    TS_RadioButton *Radio(const char *label, const char *variable) {
        int *bound = &IntVariable(variable);
        return FindWidget<TS_RadioButton>(window_, [&](TS_RadioButton *radio) {
            return radio->label == label && radio->variable == bound;
        });
    }

    // Focuses the radio button and presses Space on it.
    void Choose(const char *label, const char *variable) {
        TS_RadioButton *radio = Radio(label, variable);
        ASSERT_NE(radio, nullptr) << label;
        ASSERT_TRUE(MoveFocusTo(radio)) << label;
        Press(SDL_SCANCODE_SPACE);
    }

    TS_DropdownList *Dropdown(int index_of_kind) {
        int seen = 0;
        return FindWidget<TS_DropdownList>(window_,
                                           [&](TS_DropdownList *) { return seen++ == index_of_kind; });
    }

    // Opens the dropdown with Enter, moves by steps entries (negative: up) and chooses.
    void ChooseInDropdown(TS_DropdownList *dropdown, int steps) {
        ASSERT_TRUE(MoveFocusTo(dropdown));
        Press(SDL_SCANCODE_RETURN);
        ASSERT_NE(TS_GetActiveWindow(), window_) << "no popup";
        for (int i = 0; i < std::abs(steps); ++i) {
            Press(steps < 0 ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN);
        }
        Press(SDL_SCANCODE_RETURN);
        ASSERT_EQ(TS_GetActiveWindow(), window_) << "the popup stayed open";
    }

    std::string SaveAndRead(const MissionConfig &game) {
        testing::internal::CaptureStdout();
        M_SaveConfigFiles();
        testing::internal::GetCapturedStdout();
        return ReadFile(TestDir() / game.main_config) + ReadFile(TestDir() / game.extra_config);
    }

    void TearDown() override { tamber_test::CloseWindows(); }

    tamber_test::HeadlessScreen screen_;
    TS_Window *window_ = nullptr;
};

const MissionConfig &ZARN = mission_configs[0];
const MissionConfig &KESTEL = mission_configs[3];

TEST_F(SoundTest, WindowAndActions) {
    Start(ZARN);
    Open();
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(window_->title, "Sound configuration");
    EXPECT_EQ(window_->help_url, M_HelpPageURL("setup-sound"));
    // The frame's top edge on row 3, centred on column 40 (two columns of frame and
    // margin on each side of the 40 columns of content).
    EXPECT_EQ(window_->window_w, 44u);
    EXPECT_EQ(tamber_test::ScreenText(18, 3, 1), "\u250c") << Screen();
    EXPECT_EQ(tamber_test::ScreenText(61, 3, 1), "\u2510") << Screen();
    EXPECT_NE(tamber_test::ScreenText(4).find("Sound configuration"), std::string::npos) << Screen();
    const std::string bar =
        tamber_test::ScreenText(window_->window_y + static_cast<int>(window_->window_h) - 2);
    EXPECT_NE(bar.find("ESC=Close"), std::string::npos) << Screen();
    EXPECT_NE(bar.find("M=Music Packs"), std::string::npos) << Screen();
    EXPECT_NE(bar.find("ENTER=Select"), std::string::npos) << Screen();
}

// What each game offers with the default devices (digital effects, OPL music).
TEST_F(SoundTest, DevicesOfferedPerGame) {
    struct Case {
        const MissionConfig *game;
        std::vector<std::string> rows;
    };
    auto rows = [](bool pc_speaker, const char *indented) {
        std::vector<std::string> r = {"Sound effects", "( ) Disabled"};
        if (pc_speaker) {
            r.push_back("( ) PC speaker effects");
        }
        r.insert(r.end(), {"(\u2022) Digital sound effects", indented, "Music", "( ) Disabled",
                           "(\u2022) OPL (Adlib/Soundblaster)", "    Chip type: OPL3", "( ) GUS (emulated)",
                           "( ) Native MIDI"});
        return r;
    };
    const Case cases[] = {
        {&mission_configs[0], rows(true, "    ( ) Pitch-shifted sounds")},
        {&mission_configs[1], rows(false, "    (\u2022) Pitch-shifted sounds")},
        {&mission_configs[2], rows(false, "    (\u2022) Pitch-shifted sounds")},
        {&mission_configs[3], rows(true, "    (\u2022) Show text with voices")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.game->name);
        EXPECT_EXIT(
            {
                Start(*c.game);
                Open();
                const bool ok = ContentRows(window_) == c.rows;
                tamber_test::ExitWithScreen(ok);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Each music device shows its own details, and the effects option only goes with
// digital effects.
TEST_F(SoundTest, DetailsFollowTheChosenDevice) {
    Start(ZARN);
    Open();
    Choose("GUS (emulated)", "snd_musicdevice");
    EXPECT_EQ(IntVariable("snd_musicdevice"), 5);
    std::vector<std::string> rows = ContentRows(window_);
    std::vector<std::string> music(rows.begin() + 6, rows.end());
    EXPECT_EQ(music, (std::vector<std::string>{"( ) Disabled", "( ) OPL (Adlib/Soundblaster)",
                                               "(\u2022) GUS (emulated)",
                                               "    Path to patch files:", "    \u2261", "( ) Native MIDI"}))
        << Screen();

    Choose("Native MIDI", "snd_musicdevice");
    EXPECT_EQ(IntVariable("snd_musicdevice"), 8);
    rows = ContentRows(window_);
    music.assign(rows.begin() + 6, rows.end());
    EXPECT_EQ(music,
              (std::vector<std::string>{"( ) Disabled", "( ) OPL (Adlib/Soundblaster)", "( ) GUS (emulated)",
                                        "(\u2022) Native MIDI", "    Device: Microsoft MIDI Mapper",
                                        "    Timidity configuration file:", "    \u2261"}))
        << Screen();

    Choose("PC speaker effects", "snd_sfxdevice");
    EXPECT_EQ(IntVariable("snd_sfxdevice"), 1);
    EXPECT_FALSE(Shown("Pitch-shifted sounds")) << Screen();
    Choose("Disabled", "snd_musicdevice");
    EXPECT_EQ(IntVariable("snd_musicdevice"), 0);
    EXPECT_FALSE(Shown("Chip type")) << Screen();
    EXPECT_FALSE(Shown("Device:")) << Screen();
    EXPECT_FALSE(Shown("Path to patch files")) << Screen();

    const std::string saved = SaveAndRead(ZARN);
    EXPECT_EQ(SavedValue(saved, "snd_sfxdevice"), "1");
    EXPECT_EQ(SavedValue(saved, "snd_musicdevice"), "0");
}

// The chip shown comes from the option text; choosing a chip replaces the whole text.
TEST_F(SoundTest, ChipTypeAndTheOptionText) {
    struct Case {
        const char *option;  // as configured
        const char *shown;
        int steps;  // in the list, from the shown chip
        const char *after;
    };
    const Case cases[] = {
        {"-opl3 -reverse", "OPL3", -1, "\"\""},
        {"", "OPL2", 1, "\"-opl3\""},
        {"-reverse", "OPL2", 1, "\"-opl3\""},
        {"-reverse -opl3", "OPL3", 0, "\"-opl3\""},  // choosing the shown chip also rewrites
        {"-OPL3", "OPL2", 0, "\"\""},                // the option is case-sensitive
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EXIT(
            {
                Start(ZARN, std::string("snd_dmxoption \"") + c.option + "\"\n");
                Open();
                bool ok = Shown(std::string("Chip type: ") + c.shown);
                ChooseInDropdown(Dropdown(0), c.steps);
                ok = ok && SavedValue(SaveAndRead(ZARN), "snd_dmxoption") == c.after;
                tamber_test::ExitWithScreen(ok);
            },
            testing::ExitedWithCode(0), "");
    }
}

// OPL2 and back to OPL3: only "-opl3" is left of a longer option text.
TEST_F(SoundTest, Opl2ThenOpl3LeavesOnlyTheChip) {
    Start(ZARN, "snd_dmxoption \"-opl3 -reverse\"\n");
    Open();
    EXPECT_TRUE(Shown("Chip type: OPL3")) << Screen();
    ChooseInDropdown(Dropdown(0), -1);
    EXPECT_EQ(StringVariable("snd_dmxoption"), "");
    EXPECT_TRUE(Shown("Chip type: OPL2")) << Screen();
    ChooseInDropdown(Dropdown(0), 1);
    EXPECT_EQ(StringVariable("snd_dmxoption"), "-opl3");
    EXPECT_TRUE(Shown("Chip type: OPL3")) << Screen();
}

// Without a device of that name the configured MIDI device becomes the mapper as soon
// as the window opens; the list then holds the mapper (this machine has no sequencer).
TEST_F(SoundTest, AMissingMidiDeviceBecomesTheMapper) {
    if (!I_MidiOutputDevices().empty()) {
        GTEST_SKIP() << "this machine has MIDI output devices";
    }
    WriteFile(ZARN.main_config, "snd_musicdevice 8\n");
    Start(ZARN, "winmm_midi_device \"Gone Synth\"\n");
    EXPECT_EQ(StringVariable("winmm_midi_device"), "Gone Synth");
    Open();
    EXPECT_EQ(StringVariable("winmm_midi_device"), "Microsoft MIDI Mapper");
    EXPECT_TRUE(Shown("Device: Microsoft MIDI Mapper")) << Screen();
    TS_DropdownList *devices = Dropdown(1);
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->num_values, 1);
    EXPECT_EQ(SavedValue(SaveAndRead(ZARN), "winmm_midi_device"), "\"Microsoft MIDI Mapper\"");
}

// Paths typed into the selectors are stored as typed and saved.
TEST_F(SoundTest, PathsTypedIntoTheSelectors) {
    Start(ZARN);
    Open();
    Choose("GUS (emulated)", "snd_musicdevice");
    TS_FileSelector *patches = FindWidget<TS_FileSelector>(window_, [](TS_FileSelector *) { return true; });
    ASSERT_NE(patches, nullptr);
    ASSERT_TRUE(MoveFocusTo(patches));
    Press(SDL_SCANCODE_RETURN);
    tamber_test::PushText("/opt/gus patches");
    TS_DispatchEvents();
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(StringVariable("gus_patch_path"), "/opt/gus patches");

    Choose("Native MIDI", "snd_musicdevice");
    TS_FileSelector *timidity = FindWidget<TS_FileSelector>(window_, [](TS_FileSelector *selector) {
        return selector->prompt == std::string("Select Timidity config file");
    });
    ASSERT_NE(timidity, nullptr);
    EXPECT_STREQ(timidity->extensions[0], "cfg");
    ASSERT_TRUE(MoveFocusTo(timidity));
    Press(SDL_SCANCODE_RETURN);
    tamber_test::PushText("timidity.cfg");
    TS_DispatchEvents();
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(StringVariable("timidity_cfg_path"), "timidity.cfg");

    const std::string saved = SaveAndRead(ZARN);
    EXPECT_EQ(SavedValue(saved, "gus_patch_path"), "\"/opt/gus patches\"");
    EXPECT_EQ(SavedValue(saved, "timidity_cfg_path"), "\"timidity.cfg\"");
}

TEST_F(SoundTest, PatchSelectorAsksForADirectory) {
    WriteFile(ZARN.main_config, "snd_musicdevice 5\n");
    Start(ZARN);
    Open();
    EXPECT_TRUE(Shown("Path to patch files:")) << Screen();
    TS_FileSelector *patches = FindWidget<TS_FileSelector>(window_, [](TS_FileSelector *) { return true; });
    ASSERT_NE(patches, nullptr);
    EXPECT_STREQ(patches->prompt, "Select directory containing GUS patches");
    EXPECT_STREQ(patches->extensions[0], TS_DIRECTORY);
    EXPECT_EQ(patches->extensions[1], nullptr);
    EXPECT_EQ(patches->size, 34);
}

class MusicPackTest : public SoundTest {
  protected:
    void WriteOpener(const std::string &body) {
        WriteFile("bin/xdg-open", "#!/bin/sh\n" + body);
        chmod((TestDir() / "bin/xdg-open").c_str(), 0755);
    }
};

// The action hands the music-pack folder to the desktop's opener.
TEST_F(MusicPackTest, OpensTheFolder) {
    // The stand-in opener writes its argument into a pipe; reading it waits for the opener.
    const std::string fifo = (TestDir() / "opened").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteOpener("printf '%s' \"$1\" > '" + fifo + "'\n");
    setenv("PATH", ((TestDir() / "bin").string() + ":/usr/bin:/bin").c_str(), 1);

    Start(ZARN);
    const std::string folder = StringVariable("music_pack_path");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    Open();
    Press(SDL_SCANCODE_M);
    EXPECT_EQ(TS_GetActiveWindow(), window_) << Screen();
    // The test directory's path holds no character that a URL would encode.
    EXPECT_EQ(ReadFile(fifo), "file://" + folder);
}

// When the folder cannot be opened, a message names it and the reason, and the window stays.
TEST_F(MusicPackTest, FailureShowsAMessage) {
    struct Case {
        const char *what;
        bool opener;
        const char *configured;  // null: the prepared per-user folder; else below the test directory
        const char *reason;
    };
    const Case cases[] = {
        {"no opener", false, nullptr, "xdg-open was not found."},
        {"no folder configured", true, "", "none is configured."},
        {"folder gone", true, "gone", "No such file or directory."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                std::filesystem::create_directories(TestDir() / "bin");
                if (c.opener) {
                    WriteOpener("exit 0\n");
                }
                setenv("PATH", (TestDir() / "bin").c_str(), 1);
                Start(ZARN);
                std::string &folder = StringVariable("music_pack_path");
                if (c.configured != nullptr && *c.configured != '\0') {
                    folder = (TestDir() / c.configured).string();
                } else if (c.configured != nullptr) {
                    folder.clear();
                }
                const std::string shown_folder = folder;
                Open();
                Press(SDL_SCANCODE_M);
                TS_Window *message = TS_GetActiveWindow();
                bool ok = message != window_ && message->title == "Error" &&
                          Shown("Failed to open music pack directory") && Shown(c.reason) &&
                          (shown_folder.empty() || Shown(shown_folder));
                Press(SDL_SCANCODE_ESCAPE);
                ok = ok && TS_GetActiveWindow() == window_;
                tamber_test::ExitWithScreen(ok);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Every sound variable with its default, as saved for each game without a file.
TEST(SoundBindingTest, DefaultsAsSaved) {
    const char *A = "<absent>";
    const tamber_test::GameDefault expected[] = {
        {"snd_sfxdevice", "3", "3", "3", "3"},
        {"snd_musicdevice", "3", "3", "3", "3"},
        {"snd_channels", "8", "8", "8", "8"},
        {"snd_samplerate", "44100", "44100", "44100", "44100"},
        {"sfx_volume", "8", "10", "10", "8"},
        {"music_volume", "8", "10", "10", "13"},
        {"use_libsamplerate", "1", "1", "1", "1"},
        {"libsamplerate_scale", "1.000000", "1.000000", "1.000000", "1.000000"},
        {"gus_ram_kb", "1024", "1024", "1024", "1024"},
        {"gus_patch_path", "\"\"", "\"\"", "\"\"", "\"\""},
        {"music_pack_path", "\"\"", "\"\"", "\"\"", "\"\""},
        {"timidity_cfg_path", "\"\"", "\"\"", "\"\"", "\"\""},
        {"winmm_midi_device", "\"\"", "\"\"", "\"\"", "\"\""},
        {"winmm_complevel", "1", "1", "1", "1"},
        {"winmm_reset_type", "1", "1", "1", "1"},
        {"winmm_reset_delay", "0", "0", "0", "0"},
        {"snd_sbport", "0", "0", "0", "0"},
        {"snd_sbirq", "0", "0", "0", "0"},
        {"snd_sbdma", "0", "0", "0", "0"},
        {"snd_mport", "0", "0", "0", "0"},
        {"snd_maxslicetime_ms", "28", "28", "28", "28"},
        {"snd_musiccmd", "\"\"", "\"\"", "\"\"", "\"\""},
        {"snd_dmxoption", "\"-opl3\"", "\"-opl3\"", "\"-opl3\"", "\"-opl3\""},
        {"snd_cachesize", "67108864", "67108864", "67108864", "67108864"},
        {"opl_io_port", "0x388", "0x388", "0x388", "0x388"},
        {"snd_pitchshift", "0", "1", "1", "0"},
        {"voice_volume", A, A, A, "15"},
        {"show_talk", A, A, A, "1"},
    };
    tamber_test::ExpectDefaultsAsSaved(BindSoundVariables, expected);
}

// The per-game defaults are set at binding, so the files' values win over them.
TEST_F(SoundTest, FileValuesWinOverPerGameDefaults) {
    WriteFile(KESTEL.main_config, "sfx_volume 3\nmusic_volume 4\nvoice_volume 5\nshow_talk 0\n");
    Start(KESTEL, "snd_pitchshift 1\nopl_io_port 0x220\nlibsamplerate_scale 0.5\n");
    Open();
    EXPECT_TRUE(Shown("( ) Show text with voices")) << Screen();
    const std::string saved = SaveAndRead(KESTEL);
    const char *const expected[][2] = {
        {"sfx_volume", "3"},
        {"music_volume", "4"},
        {"voice_volume", "5"},
        {"show_talk", "0"},
        {"snd_pitchshift", "1"},
        {"opl_io_port", "0x220"},
        {"libsamplerate_scale", "0.500000"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e[0]);
        EXPECT_EQ(SavedValue(saved, e[0]), e[1]);
    }
}

// The list offered from the platform's devices.
TEST(MidiDeviceListTest, EntriesAndChoice) {
    using Devices = std::vector<std::optional<std::string>>;
    struct Case {
        const char *what;
        Devices devices;
        std::string configured;
        std::vector<std::string> names;  // after the mapper
        int chosen;
    };
    Devices many;
    std::vector<std::string> first19;
    for (int i = 0; i < 25; ++i) {
        many.push_back("Port " + std::to_string(i));
        if (i < 19) {
            first19.push_back("Port " + std::to_string(i));
        }
    }
    const std::string long_name = "A synthesiser with a very long port name";  // 40 bytes
    const std::string cut = long_name.substr(0, 31);
    // A two-byte letter on bytes 30 and 31.
    const std::string umlauts = std::string(30, 'a') + "\u00dcber";
    const std::string umlauts_cut = std::string(30, 'a');  // the letter is not split
    const Case cases[] = {
        {"no devices", {}, "Anything", {}, 0},
        {"nothing configured", {"Synth"}, "", {"Synth"}, 0},
        {"exact name", {"Synth A", "Synth B"}, "Synth B", {"Synth A", "Synth B"}, 2},
        {"other letter case", {"FLUID Synth"}, "fluid synth", {"FLUID Synth"}, 1},
        {"a later match wins", {"Twin", "Other", "TWIN"}, "twin", {"Twin", "Other", "TWIN"}, 3},
        {"unreadable devices leave no gap",
         {std::nullopt, "Synth A", std::nullopt, "Synth B"},
         "Synth B",
         {"Synth A", "Synth B"},
         2},
        {"only the first 19 are examined", many, "Port 18", first19, 19},
        {"the 20th is not examined", many, "Port 19", first19, 0},
        {"names are cut to 31 bytes", {long_name}, cut, {cut}, 1},
        {"the full long name is not the cut one", {long_name}, long_name, {cut}, 0},
        {"a cut keeps whole characters", {umlauts}, umlauts_cut, {umlauts_cut}, 1},
        {"the mapper by name is the mapper", {"Synth"}, "microsoft midi mapper", {"Synth"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MidiDeviceList list = BuildMidiDeviceList(c.devices, c.configured);
        std::vector<std::string> expected = {"Microsoft MIDI Mapper"};
        expected.insert(expected.end(), c.names.begin(), c.names.end());
        EXPECT_EQ(list.names, expected);
        EXPECT_EQ(list.chosen, c.chosen);
        EXPECT_LE(list.names.size(), static_cast<std::size_t>(MAX_MIDI_DEVICES));
    }
}

// Without a sequencer there are no devices, and the sound library's complaint about the
// missing device stays off the terminal; with one, every port has a name.
TEST(MidiOutputDevicesTest, SequencerPortsOrNone) {
    testing::internal::CaptureStderr();
    const std::vector<std::optional<std::string>> devices = I_MidiOutputDevices();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    if (access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_TRUE(devices.empty());
    }
    for (const auto &device : devices) {
        EXPECT_TRUE(device.has_value());
    }
}

}  // namespace
