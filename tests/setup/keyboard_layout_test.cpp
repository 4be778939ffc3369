// What the three keyboard windows hold for each game, that every row edits a variable
// the game's configuration files keep, the Test action, and the two settings that the
// keyboard binds, saved with the edited keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "headless_screen.h"
#include "isolation.h"
#include "keyboard.h"
#include "keyboard_support.h"
#include "m_config.h"
#include "m_controls.h"
#include "m_dirs.h"
#include "mainmenu_support.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_input.h"
#include "ts_screen.h"
#include "ts_window.h"
#include "ts_window_action.h"

namespace {

using keyboard_test::EXTRA;
using keyboard_test::FindCheckBox;
using keyboard_test::FindKey;
using keyboard_test::KeyRow;
using keyboard_test::KeyRows;
using keyboard_test::MAIN;
using keyboard_test::Open;
using keyboard_test::OTHER;
using keyboard_test::Outline;
using keyboard_test::UseGame;
using keyboard_test::Window;
using tamber_test::ReadFile;
using tamber_test::TestDir;

using KeyboardLayoutTest = keyboard_test::KeyboardWindowsTest;

// The main window of the first game, row by row: each label with the variable it edits.
TEST_F(KeyboardLayoutTest, MainWindowRowsEditTheirControls) {
    UseGame("zarn");
    TS_Window *window = Open(MAIN);
    struct Row {
        const char *label;
        int *variable;
    };
    const Row expected[] = {
        {"Move Forward", &key_up},
        {"Strafe Left", &key_strafeleft},
        {"Move Backward", &key_down},
        {"Strafe Right", &key_straferight},
        {"Turn Left", &key_left},
        {"Run", &key_speed},
        {"Turn Right", &key_right},
        {"Strafe On", &key_strafe},
        {"Jump [*]", &key_jump},
        {"Fire/Attack", &key_fire},
        {"Use", &key_use},
    };
    const std::vector<KeyRow> rows = KeyRows(window);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(rows[i].label, expected[i].label);
        EXPECT_EQ(rows[i].input->variable, expected[i].variable);
    }
    EXPECT_EQ(window->title, "Keyboard configuration");
    EXPECT_EQ(window->help_url, M_HelpPageURL("setup-keyboard"));
    EXPECT_NE(keyboard_test::FindButton(window, "More controls..."), nullptr);
    EXPECT_NE(keyboard_test::FindButton(window, "Other keys..."), nullptr);

    // The centre action tests the controls with the T key.
    auto *test = dynamic_cast<TS_WindowAction *>(window->actions[TS_WINDOW_CENTER]);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->label, "Test");
    EXPECT_EQ(test->key, 't');
}

TEST_F(KeyboardLayoutTest, MainWindowDiffersByGame) {
    struct Case {
        const char *game;
        const char *jump;  // null: no jump row
        bool run_centers;
    };
    const Case cases[] = {
        {"zarn", "Jump [*]", false},
        {"gravane", nullptr, false},
        {"varka", "Jump", false},
        {"kestel", "Jump", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.game);
        UseGame(c.game);
        TS_Window *window = Open(MAIN);
        std::vector<std::string> labels;
        for (const KeyRow &row : KeyRows(window)) {
            labels.push_back(row.label);
        }
        std::vector<std::string> expected = {"Move Forward", "Strafe Left", "Move Backward", "Strafe Right",
                                             "Turn Left",    "Run",         "Turn Right",    "Strafe On"};
        if (c.jump != nullptr) {
            expected.push_back(c.jump);
        }
        expected.insert(expected.end(), {"Fire/Attack", "Use"});
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(FindCheckBox(window, "Run centers view") != nullptr, c.run_centers);
        EXPECT_NE(FindCheckBox(window, "Always run"), nullptr);
        EXPECT_NE(FindCheckBox(window, "Use native keyboard mapping"), nullptr);
        keyboard_test::CloseWindows();
    }
}

TEST_F(KeyboardLayoutTest, SecondaryWindowSectionsByGame) {
    struct Case {
        const char *game;
        Window window;
        std::vector<std::string> outline;
    };
    const Case cases[] = {
        {"zarn", EXTRA, {"View 3", "Movement 7", "Weapons 10"}},
        {"gravane",
         EXTRA,
         {"View 3", "Movement 6", "+Flying 3", "+Inventory 3", "+Artifacts 10", "+Weapons 10"}},
        {"varka",
         EXTRA,
         {"View 3", "Movement 6", "+Flying 3", "+Inventory 3", "+Artifacts 8", "+Weapons 10"}},
        {"kestel", EXTRA, {"View 3", "Movement 6", "+Inventory 11", "+Weapons 10"}},
        {"zarn", OTHER, {"Menu navigation 10", "+Shortcut keys 22", "+Map 14", "+Multiplayer 5"}},
        {"gravane", OTHER, {"Menu navigation 10", "+Shortcut keys 22", "+Map 14", "+Multiplayer 5"}},
        {"varka", OTHER, {"Menu navigation 10", "+Shortcut keys 22", "+Map 14", "+Multiplayer 9"}},
        // The fourth game's files keep no message keys: no rows that could not be saved.
        {"kestel", OTHER, {"Menu navigation 10", "+Shortcut keys 22", "+Map 14"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.game << (c.window == EXTRA ? " extra" : " other"));
        UseGame(c.game);
        TS_Window *window = Open(c.window);
        EXPECT_EQ(Outline(window), c.outline);
        EXPECT_EQ(window->title, c.window == EXTRA ? "Extra keyboard controls" : "Other keys");
        EXPECT_EQ(window->help_url, M_HelpPageURL("setup-keyboard"));
        keyboard_test::CloseWindows();
    }
}

TEST_F(KeyboardLayoutTest, SecondaryWindowRowsEditTheirControls) {
    struct Case {
        const char *game;
        Window window;
        const char *label;
        int *variable;
    };
    const Case cases[] = {
        {"zarn", EXTRA, "Look up [*]", &key_lookup},
        {"zarn", EXTRA, "Center view [*]", &key_lookcenter},
        {"zarn", EXTRA, "Quick Reverse", &key_reverse},
        {"gravane", EXTRA, "Look down", &key_lookdown},
        {"gravane", EXTRA, "Toggle vert. mouse", &key_togglenovert},
        {"gravane", EXTRA, "Fly center", &key_flycenter},
        {"gravane", EXTRA, "Use artifact", &key_useartifact},
        {"varka", EXTRA, "Previous weapon", &key_prevweapon},
        {"varka", EXTRA, "Weapon 8", &key_weapon8},
        {"kestel", EXTRA, "Look up", &key_lookup},
        {"kestel", EXTRA, "Inventory right", &key_invright},
        {"kestel", EXTRA, "Show mission", &key_mission},
        {"kestel", EXTRA, "Use health", &key_useHealth},
        {"zarn", OTHER, "Go to previous menu", &key_menu_back},
        {"zarn", OTHER, "Cancel action", &key_menu_abort},
        {"zarn", OTHER, "Multiplayer spy", &key_spy},
        {"zarn", OTHER, "Display last message", &key_message_refresh},
        {"zarn", OTHER, "Maximum zoom out", &key_map_maxzoom},
        {"zarn", OTHER, "Rotate mode", &key_map_rotate},
        {"zarn", OTHER, "Send message", &key_multi_msg},
        {"zarn", OTHER, "- to player 4", &key_multi_msgplayer[3]},
        {"varka", OTHER, "- to player 8", &key_multi_msgplayer[7]},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.game << " " << c.label);
        UseGame(c.game);
        TS_KeyInput *input = FindKey(Open(c.window), c.label);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->variable, c.variable);
        keyboard_test::CloseWindows();
    }
    // Each game's artifact rows edit its own artifact keys, one row per key.
    for (const char *game : {"gravane", "varka"}) {
        SCOPED_TRACE(game);
        UseGame(game);
        std::set<int *> variables;
        TS_Window *window = Open(EXTRA);
        for (const KeyRow &row : KeyRows(window)) {
            variables.insert(row.input->variable);
        }
        const bool gravane = std::string(game) == "gravane";
        EXPECT_EQ(variables.count(&key_arti_quartz) + variables.count(&key_arti_morph), gravane ? 2u : 0u);
        EXPECT_EQ(variables.count(&key_arti_all) + variables.count(&key_arti_invulnerability),
                  gravane ? 0u : 2u);
        EXPECT_EQ(variables.size(), KeyRows(window).size());
        keyboard_test::CloseWindows();
    }
}

// Whether the variable at that address is kept in one of the configuration files.
bool IsSaved(const int *variable) {
    for (const ConfigCollection *collection : {&M_MainCollection(), &M_ExtraCollection()}) {
        for (int i = 0; i < collection->count; ++i) {
            const ConfigVariable &v = collection->variables[i];
            if (v.is_bound && v.target == variable) {
                return true;
            }
        }
    }
    return false;
}

bool ClearsDuplicatesOf(TS_KeyInput *input) {
    for (const TS_SignalHandler &handler : input->signals->handlers) {
        if (handler.signal_name == "set" && handler.func == ClearDuplicateKeys &&
            handler.user_data == input->variable) {
            return true;
        }
    }
    return false;
}

class KeyboardGameTest : public testing::TestWithParam<mainmenu_test::GameFiles> {
  protected:
    void TearDown() override {
        keyboard_test::CloseWindows();
        TS_SetInputMode(TS_INPUT_NORMAL);
    }
};

// With the game set up as the program does it, every key row of the three windows
// edits a variable that saving writes, and announces new keys to ClearDuplicateKeys.
TEST_P(KeyboardGameTest, EveryRowEditsASavedKeyAndClearsItsDuplicates) {
    mainmenu_test::StartGame(GetParam());
    for (Window which : {MAIN, EXTRA, OTHER}) {
        SCOPED_TRACE(which);
        for (const KeyRow &row : KeyRows(Open(which))) {
            SCOPED_TRACE(row.label);
            EXPECT_TRUE(IsSaved(row.input->variable));
            EXPECT_TRUE(ClearsDuplicatesOf(row.input));
        }
        keyboard_test::CloseWindows();
    }
}

// The two settings: the native-mapping switch for every game, run-centering for the
// fourth game alone. Checked in a fresh process, as bindings last for the run.
TEST_P(KeyboardGameTest, BindsItsSettingsForTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string game = GetParam().game;
    const std::string expected = game == "kestel" ? "bound: 1 1\n" : "bound: 1 0\n";
    EXPECT_EXIT(
        {
            UseGame(game);
            BindKeyboardSettings();
            std::fprintf(stderr, "bound: %d %d\n", M_FindConfigVariable("vanilla_keyboard_mapping")->is_bound,
                         M_FindConfigVariable("runcentering")->is_bound);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^" + expected + "$");
}

INSTANTIATE_TEST_SUITE_P(Games, KeyboardGameTest, testing::ValuesIn(mainmenu_test::GAMES),
                         mainmenu_test::GameName);

// The value written for a variable in a saved file ("" when it has no line).
std::string SavedValue(const std::filesystem::path &file, const std::string &name) {
    const std::string text = "\n" + ReadFile(file);
    const std::size_t line = text.find("\n" + name + " ");
    if (line == std::string::npos) {
        return "";
    }
    const std::size_t value = text.find_first_not_of(' ', line + 1 + name.size());
    return text.substr(value, text.find('\n', value) - value);
}

// Edits made in the windows are what saving writes: keys as scan codes, the inverted
// box as its variable, and the duplicate that was cleared as 0.
TEST_F(KeyboardLayoutTest, EditsAreSavedWithTheConfiguration) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    mainmenu_test::StartGame(mainmenu_test::GAMES[3]);  // kestel: both settings
    BindKeyboardSettings();
    TS_Window *window = Open(MAIN);
    TS_DrawDesktop();
    key_use = 'q';
    vanilla_keyboard_mapping = 1;
    runcentering = 1;
    keyboard_test::Assign(FindKey(window, "Fire/Attack"), SDL_SCANCODE_Q);
    keyboard_test::Select(FindCheckBox(window, "Use native keyboard mapping"));
    keyboard_test::Press(SDL_SCANCODE_SPACE);
    keyboard_test::Select(FindCheckBox(window, "Run centers view"));
    keyboard_test::Press(SDL_SCANCODE_SPACE);

    M_SaveConfigFiles();
    const std::filesystem::path main_file = TestDir() / "kestel.cfg";
    const std::filesystem::path extra_file = TestDir() / "tamber-kestel.cfg";
    const std::string fire = SavedValue(main_file, "key_fire") + SavedValue(extra_file, "key_fire");
    const std::string use = SavedValue(main_file, "key_use") + SavedValue(extra_file, "key_use");
    EXPECT_EQ(fire, "16");  // the scan code of Q
    EXPECT_EQ(use, "0");
    EXPECT_EQ(SavedValue(main_file, "vanilla_keyboard_mapping") +
                  SavedValue(extra_file, "vanilla_keyboard_mapping"),
              "0");
    EXPECT_EQ(SavedValue(main_file, "runcentering") + SavedValue(extra_file, "runcentering"), "0");
}

// The T key of the main window starts the game to test the controls; with no game
// beside the program the start fails, is reported, and the window stays.
TEST_F(KeyboardLayoutTest, TheTestActionStartsTheGame) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    mainmenu_test::StartGame(mainmenu_test::GAMES[0]);
    TS_Window *window = Open(MAIN);
    TS_DrawDesktop();
    testing::internal::CaptureStderr();
    keyboard_test::Press(SDL_SCANCODE_T);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tamber-zarn"), std::string::npos) << err;
    // There is no game here: a box over the window says so.
    ASSERT_NE(TS_GetActiveWindow(), window);
    TS_DrawDesktop();
    EXPECT_TRUE(tamber_test::Shown("Failed to start the game"));
    TS_CloseWindow(TS_GetActiveWindow());
    EXPECT_EQ(TS_GetActiveWindow(), window);
}

}  // namespace
