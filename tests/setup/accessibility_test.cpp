// The accessibility variables, the compatibility limits and the port options that each
// game keeps in its files, and the "Accessibility" window.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "config_values.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "headless_screen.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_dirs.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_screen.h"
#include "ts_spinctrl.h"
#include "ts_table.h"
#include "ts_window.h"

using tamber_test::IntVariable;
using tamber_test::ParseConfig;
using tamber_test::Press;
using tamber_test::ReadFile;
using tamber_test::RowOf;
using tamber_test::WriteFile;

namespace {

using Entries = tamber_test::ConfigEntries;

// Every port option in file order, with its default.
const Entries ALL_PORT_OPTIONS = {
    {"tamber_automapoverlay", "0"}, {"tamber_automaprotate", "0"},   {"tamber_automapstats", "0"},
    {"tamber_bobfactor", "0"},      {"tamber_btusetimer", "0"},      {"tamber_brightmaps", "0"},
    {"tamber_centerweapon", "0"},   {"tamber_coloredblood", "0"},    {"tamber_coloredhud", "0"},
    {"tamber_crosshair", "0"},      {"tamber_crosshairhealth", "0"}, {"tamber_crosshairtarget", "0"},
    {"tamber_crosshairtype", "0"},  {"tamber_defaultskill", "0"},    {"tamber_demobar", "0"},
    {"tamber_demotimer", "0"},      {"tamber_demotimerdir", "0"},    {"tamber_extautomap", "1"},
    {"tamber_flipcorpses", "0"},    {"tamber_fpslimit", "0"},        {"tamber_freeaim", "0"},
    {"tamber_freelook", "0"},       {"tamber_gamma", "9"},           {"tamber_hires", "1"},
    {"tamber_jump", "0"},           {"tamber_leveltime", "0"},       {"tamber_mouselook", "0"},
    {"tamber_neghealth", "0"},      {"tamber_overunder", "0"},       {"tamber_pitch", "0"},
    {"tamber_playercoords", "0"},   {"tamber_secretmessage", "0"},   {"tamber_smoothlight", "0"},
    {"tamber_smoothmap", "0"},      {"tamber_smoothscaling", "1"},   {"tamber_soundfix", "1"},
    {"tamber_soundfull", "0"},      {"tamber_soundmono", "0"},       {"tamber_statsformat", "0"},
    {"tamber_translucency", "0"},   {"tamber_uncapped", "0"},        {"tamber_vsync", "1"},
    {"tamber_widescreen", "1"},
};

// These stand in the order in which they are saved, since the defaults test compares whole lists.
// Extra lighting sits second and is a level that starts at 0, while the other five are switches
// that start at 1.
const Entries ACCESSIBILITY_DEFAULTS = {
    {"a11y_sector_lighting", "1"}, {"a11y_extra_lighting", "0"},  {"a11y_weapon_flash", "1"},
    {"a11y_weapon_pspr", "1"},     {"a11y_palette_changes", "1"}, {"a11y_invul_colormap", "1"},
};

// What one game is expected to save. An empty port_options means the full list, so a game with no
// port options at all cannot be described here.
struct GameCase {
    int row;                                // in mission_configs
    bool limits;                            // keeps vanilla_savegame_limit and vanilla_demo_limit
    std::vector<std::string> port_options;  // empty: all of them
};

// The order of names inside a game's list does not matter, because the test only asks whether a
// name is in it. Row 2, for example, puts tamber_brightmaps last, yet it is expected right after
// tamber_bobfactor, as in ALL_PORT_OPTIONS. A name that is not in ALL_PORT_OPTIONS would add
// nothing to the expectation.
const GameCase GAME_CASES[] = {
    {0, false, {}},
    {1,
     true,
     {"tamber_automapstats", "tamber_bobfactor", "tamber_centerweapon", "tamber_defaultskill",
      "tamber_fpslimit", "tamber_freelook", "tamber_hires", "tamber_brightmaps", "tamber_leveltime",
      "tamber_playercoords", "tamber_secretmessage", "tamber_smoothscaling", "tamber_soundmono",
      "tamber_uncapped", "tamber_vsync", "tamber_widescreen"}},
    {2,
     true,
     {"tamber_bobfactor", "tamber_centerweapon", "tamber_defaultskill", "tamber_fpslimit", "tamber_freelook",
      "tamber_hires", "tamber_playercoords", "tamber_smoothscaling", "tamber_soundmono", "tamber_uncapped",
      "tamber_vsync", "tamber_widescreen", "tamber_brightmaps"}},
    {3,
     true,
     {"tamber_automapoverlay", "tamber_automaprotate",   "tamber_bobfactor",    "tamber_centerweapon",
      "tamber_crosshair",      "tamber_crosshairhealth", "tamber_defaultskill", "tamber_fpslimit",
      "tamber_freelook",       "tamber_hires",           "tamber_leveltime",    "tamber_mouselook",
      "tamber_playercoords",   "tamber_smoothlight",     "tamber_smoothmap",    "tamber_smoothscaling",
      "tamber_soundfix",       "tamber_soundfull",       "tamber_soundmono",    "tamber_uncapped",
      "tamber_vsync",          "tamber_widescreen"}},
};

// The game chosen, the two binding operations run and both files loaded from the test
// directory (when present), as the setup sequence does.
void BindAndLoad(int row) {
    // The arguments name both files, so they are set before anything is loaded. The row reaches
    // the later steps only through ApplyMissionConfig, which therefore comes before the two
    // binding calls.
    M_SetArgs({"tamber-setup", "-config", "main.cfg", "-extraconfig", "extra.cfg"});
    ApplyMissionConfig(mission_configs[row]);
    BindAccessibilityVariables();
    BindCompatibilityVariables();
    tamber_test::LoadConfigFilesQuietly();
}

// Only what this module binds, plus the store's own autoload_path, is in the files.
Entries SavedEntries() {
    // Saving under other names leaves an extra.cfg that a test wrote as input untouched.
    M_SaveConfigFilesAs("saved-main.cfg", "saved-extra.cfg");
    // Everything bound here belongs to the extra file, so a variable that strayed into the main
    // file would show up as text in this one.
    EXPECT_EQ(ReadFile("saved-main.cfg"), "");
    Entries entries = ParseConfig(ReadFile("saved-extra.cfg"));
    // With this entry gone, the result can be compared with an expected list as a whole.
    std::erase_if(entries, [](const auto &entry) { return entry.first == "autoload_path"; });
    return entries;
}

// With no files, each game writes its limits, the accessibility settings and exactly
// its own port options, all with their defaults.
void PrintTo(const GameCase &game, std::ostream *os) {
    *os << mission_configs[game.row].name;
}

class AccessibilityGameTest : public testing::TestWithParam<GameCase> {};

TEST_P(AccessibilityGameTest, SavesItsOwnKeysWithDefaults) {
    // Builds the full expected list in file order: limits if the game has them, then accessibility
    // settings, then port options. Row 1 gives 2 + 6 + 16 = 24 entries, and row 0 gives 6 + 43 =
    // 49.
    const GameCase &game = GetParam();
    BindAndLoad(game.row);
    Entries expected;
    if (game.limits) {
        expected = {{"vanilla_savegame_limit", "0"}, {"vanilla_demo_limit", "0"}};
    }
    expected.insert(expected.end(), ACCESSIBILITY_DEFAULTS.begin(), ACCESSIBILITY_DEFAULTS.end());
    // Walking the master list rather than the game's own list is what puts the options in file
    // order. Row 1 names tamber_hires before tamber_brightmaps, but tamber_brightmaps is expected
    // first.
    for (const auto &option : ALL_PORT_OPTIONS) {
        if (game.port_options.empty() || std::find(game.port_options.begin(), game.port_options.end(),
                                                   option.first) != game.port_options.end()) {
            expected.push_back(option);
        }
    }
    // Comparing the lists whole also catches an extra key, a wrong default or a changed order, not
    // only a missing key.
    EXPECT_EQ(SavedEntries(), expected);
}

// The mission name becomes part of the test name, so GoogleTest needs it to be unique among the
// rows and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Games, AccessibilityGameTest, testing::ValuesIn(GAME_CASES),
                         [](const auto &info) { return std::string(mission_configs[info.param.row].name); });

// Values in the files replace the defaults; keys a game does not keep are dropped when
// it saves.
struct LoadCase {
    int row;
    // The text of extra.cfg before loading, one name and value to a line.
    const char *file;
    Entries kept;                   // in the saved file with these values
    std::vector<std::string> gone;  // not in the saved file
};

// The lists reach beyond the keys in the file text. Row 1 expects vanilla_demo_limit at its
// default 0 though the file leaves it out, and row 2 expects tamber_gamma to be absent though no
// line mentions it.
const LoadCase LOAD_CASES[] = {
    {0,
     "tamber_gamma 4\na11y_extra_lighting 8\nvanilla_demo_limit 1\ntamber_jump 1\ntamber_mouselook 1\n",
     {{"tamber_gamma", "4"}, {"a11y_extra_lighting", "8"}, {"tamber_jump", "1"}, {"tamber_mouselook", "1"}},
     {"vanilla_demo_limit", "vanilla_savegame_limit"}},
    {1,
     "tamber_secretmessage 1\ntamber_smoothlight 1\nvanilla_savegame_limit 1\n",
     {{"tamber_secretmessage", "1"}, {"vanilla_savegame_limit", "1"}, {"vanilla_demo_limit", "0"}},
     {"tamber_smoothlight"}},
    {2,
     "tamber_jump 1\nvanilla_demo_limit 1\nvanilla_savegame_limit 1\na11y_palette_changes 0\n",
     {{"vanilla_demo_limit", "1"}, {"vanilla_savegame_limit", "1"}, {"a11y_palette_changes", "0"}},
     {"tamber_jump", "tamber_gamma", "tamber_mouselook"}},
    {3,
     "tamber_mouselook 1\ntamber_secretmessage 1\ntamber_soundfix 0\n",
     {{"tamber_mouselook", "1"}, {"tamber_soundfix", "0"}},
     {"tamber_secretmessage"}},
};

// GoogleTest finds this overload by argument type and prints the mission name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const LoadCase &test, std::ostream *os) {
    *os << mission_configs[test.row].name;
}

class AccessibilityLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(AccessibilityLoadTest, LoadedValuesAreKeptAndForeignKeysDropped) {
    const LoadCase &test = GetParam();
    // The file has to exist before BindAndLoad, which reads it.
    WriteFile("extra.cfg", test.file);
    BindAndLoad(test.row);
    const Entries saved = SavedEntries();
    for (const auto &entry : test.kept) {
        // The search matches name and value together, so a key saved with the wrong value fails
        // just like a missing one.
        EXPECT_NE(std::find(saved.begin(), saved.end(), entry), saved.end())
            << entry.first << " " << entry.second;
    }
    for (const std::string &name : test.gone) {
        // Only the name is compared here, so a foreign key fails the test whatever its value.
        EXPECT_FALSE(std::any_of(saved.begin(), saved.end(), [&](const auto &e) { return e.first == name; }))
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Games, AccessibilityLoadTest, testing::ValuesIn(LOAD_CASES),
                         [](const auto &info) { return std::string(mission_configs[info.param.row].name); });

// The options are bound to the shared record, which the mouse settings bind again.
TEST(AccessibilityBindingTest, PortOptionsLiveInTheSharedRecord) {
    // Each value differs from its default (0, 9 and 1), so the checks below can pass only if
    // loading really wrote to the record.
    WriteFile("extra.cfg", "tamber_mouselook 1\ntamber_gamma 3\ntamber_widescreen 0\n");
    BindAndLoad(0);
    EXPECT_EQ(port_options.mouselook, 1);
    EXPECT_EQ(port_options.gamma, 3);
    EXPECT_EQ(port_options.widescreen, 0);
    // Comparing addresses proves that the variable and the record share storage, which equal
    // values alone would not.
    EXPECT_EQ(M_FindConfigVariable("tamber_mouselook")->target, &port_options.mouselook);
}

// Runs the window with the game of row 0. The screen is a member, so it exists before SetUp and
// outlives TearDown, where the windows are closed first and the text screen is shut down after
// them.
class AccessibilityDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok());
        BindAndLoad(0);
    }
    void TearDown() override {
        tamber_test::CloseWindows();
        TS_Shutdown();
    }

    TS_Window *Open() { return tamber_test::OpenDialog(OpenAccessibilityDialog); }

    tamber_test::HeadlessScreen screen_;
};

// Label and variable of each check box from top to bottom. The index is also the number of Down
// presses that leads from the first box to this one.
const char *const CHECK_BOX_ORDER[][2] = {
    {"Flickering Sector Lighting", "a11y_sector_lighting"},
    {"Weapon Flash Lighting", "a11y_weapon_flash"},
    {"Weapon Flash Sprite", "a11y_weapon_pspr"},
    {"Palette Changes", "a11y_palette_changes"},
    {"Invulnerability Colormap", "a11y_invul_colormap"},
};

TEST_F(AccessibilityDialogTest, ShowsFiveCheckBoxesThenTheExtraLightingRow) {
    TS_Window *window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, "Accessibility");
    EXPECT_EQ(window->help_url, M_HelpPageURL("setup-a11y"));

    const int title = RowOf("Accessibility");
    ASSERT_GE(title, 0);
    int previous = title;
    for (const auto &box : CHECK_BOX_ORDER) {
        SCOPED_TRACE(box[0]);
        const int row = RowOf(std::string("(\u2022) ") + box[0]);
        // The first box is two rows below the title and each later one a single row below the
        // last. With the title on row r, the boxes take rows r+2 to r+6 and the extra lighting row
        // is r+7.
        EXPECT_EQ(row, previous + 1 + (previous == title ? 1 : 0));  // below the window's rule
        previous = row;
    }
    // The label and the spin control share the row below the check boxes.
    const int extra = RowOf("Extra Lighting");
    EXPECT_EQ(extra, previous + 1);
    const std::string row = tamber_test::ScreenText(extra);
    EXPECT_GT(row.find("0"), row.find("Extra Lighting")) << row;
    EXPECT_EQ(window->columns, 2);
}

// Each check box toggles its own variable and no other.
TEST_F(AccessibilityDialogTest, EachCheckBoxEditsItsVariable) {
    // Each pass opens a new window, so that the selection starts on the first box again and k
    // presses of Down reach box k.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(CHECK_BOX_ORDER[k][0]);
        TS_Window *window = Open();
        Press(SDL_SCANCODE_DOWN, k);
        Press(SDL_SCANCODE_SPACE);
        for (int j = 0; j < 5; ++j) {
            // All five variables start at 1, so after one toggle only the k-th may read 0.
            EXPECT_EQ(IntVariable(CHECK_BOX_ORDER[j][1]), j == k ? 0 : 1) << CHECK_BOX_ORDER[j][1];
        }
        EXPECT_GE(RowOf(std::string("( ) ") + CHECK_BOX_ORDER[k][0]), 0);
        // The second press restores the value, which the next pass relies on when it expects 1 for
        // every box but its own.
        Press(SDL_SCANCODE_SPACE);
        EXPECT_EQ(IntVariable(CHECK_BOX_ORDER[k][1]), 1);
        TS_CloseWindow(window);
    }
    EXPECT_EQ(IntVariable("a11y_extra_lighting"), 0);
}

// The spin control steps a11y_extra_lighting within 0 to 8.
TEST_F(AccessibilityDialogTest, ExtraLightingStaysWithinZeroToEight) {
    struct Case {
        SDL_Scancode key;
        int times;
        int expected;
    };
    // The steps build on one another from the default 0: three up gives 3, five down stops at 0,
    // twelve up stops at 8, and one down gives 7. The last step shows that presses beyond the
    // limit are not stored up.
    const Case steps[] = {
        {SDL_SCANCODE_RIGHT, 3, 3},
        {SDL_SCANCODE_LEFT, 5, 0},
        {SDL_SCANCODE_RIGHT, 12, 8},
        {SDL_SCANCODE_LEFT, 1, 7},
    };
    TS_Window *window = Open();
    // Five presses pass the five check boxes and land on the spin control. The checks below
    // confirm this before Left and Right are sent to it.
    Press(SDL_SCANCODE_DOWN, 5);
    ASSERT_NE(TS_GetSelectedWidget(window), nullptr);
    ASSERT_EQ(TS_GetSelectedWidget(window)->widget_class, &ts_spincontrol_class);
    for (const Case &step : steps) {
        SCOPED_TRACE(step.times);
        Press(step.key, step.times);
        EXPECT_EQ(IntVariable("a11y_extra_lighting"), step.expected);
    }
    const std::string row = tamber_test::ScreenText(RowOf("Extra Lighting"));
    EXPECT_NE(row.find("7"), std::string::npos) << row;
}

// What the window changes is what the extra file holds after saving.
TEST_F(AccessibilityDialogTest, ChangesAreSaved) {
    Open();
    Press(SDL_SCANCODE_DOWN, 1);
    Press(SDL_SCANCODE_SPACE);
    // The selection is already on the second box, so four more presses make five and reach the
    // spin control, where two steps right turn 0 into 2.
    Press(SDL_SCANCODE_DOWN, 4);
    Press(SDL_SCANCODE_RIGHT, 2);
    const Entries saved = SavedEntries();
    EXPECT_NE(std::find(saved.begin(), saved.end(), Entries::value_type{"a11y_weapon_flash", "0"}),
              saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), Entries::value_type{"a11y_extra_lighting", "2"}),
              saved.end());
    // The selection started on this box and moved off it, which must leave its value at 1.
    EXPECT_NE(std::find(saved.begin(), saved.end(), Entries::value_type{"a11y_sector_lighting", "1"}),
              saved.end());
}

}  // namespace
