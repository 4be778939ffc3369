// The gamepad settings: their binding, the default layouts and the table of known
// joysticks, the configuration window, and picking a controller by pressing a button.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "config_values.h"
#include "headless_screen.h"
#include "isolation.h"
#include "joystick.h"
#include "joystick_devices.h"
#include "joystick_support.h"
#include "m_config.h"
#include "m_controls.h"
#include "m_dirs.h"
#include "screen_text.h"
#include "ts_button.h"
#include "ts_desktop.h"
#include "ts_joyaxis.h"
#include "ts_screen.h"
#include "ts_window.h"

using tamber_test::IntVariable;
using tamber_test::PressKey;
using tamber_test::RowOf;
using tamber_test::SavedValue;
using tamber_test::Screen;
using tamber_test::Shown;
using tamber_test::Step;
using tamber_test::VirtualController;

namespace {

// These are row numbers for BindForGame, which uses them as an index into mission_configs.
constexpr int ZARN = 0, GRAVANE = 1, VARKA = 2, KESTEL = 3;

// Follows the virtual_buttons pointers, so the values come in virtual order, with fire first and
// flycenter last.
std::vector<int> VirtualValues() {
    std::vector<int> values;
    for (int *variable : virtual_buttons) {
        values.push_back(*variable);
    }
    return values;
}

// Returns a copy, so a result kept by a test does not follow later changes to the map.
std::vector<int> Map() {
    return {std::begin(joystick_physical_buttons), std::end(joystick_physical_buttons)};
}

TEST(JoystickSettings, BoundForEveryGameWithTheirDefaults) {
    // The values are written as the saved file has them: numbers as plain digits, strings inside
    // quotes, so an empty GUID is a pair of quotes.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"use_joystick", "0"},
        {"use_gamepad", "0"},
        {"gamepad_type", "0"},
        {"joystick_guid", "\"\""},
        {"joystick_index", "-1"},
        {"joystick_x_axis", "0"},
        {"joystick_y_axis", "1"},
        {"joystick_strafe_axis", "-1"},
        {"joystick_x_invert", "0"},
        {"joystick_y_invert", "0"},
        {"joystick_strafe_invert", "0"},
        {"joystick_look_axis", "-1"},
        {"joystick_look_invert", "0"},
        {"joystick_x_dead_zone", "33"},
        {"joystick_y_dead_zone", "33"},
        {"joystick_strafe_dead_zone", "33"},
        {"joystick_look_dead_zone", "33"},
        {"use_analog", "1"},
        {"joystick_turn_sensitivity", "10"},
        {"joystick_move_sensitivity", "10"},
        {"joystick_look_sensitivity", "10"},
    };
    // By default the map is the identity: each slot refers to the physical button of the same
    // number.
    for (int i = 0; i < NUM_VIRTUAL_BUTTONS; ++i) {
        expected.emplace_back("joystick_physical_button" + std::to_string(i), std::to_string(i));
    }
    for (int row : {ZARN, GRAVANE, VARKA, KESTEL}) {
        SCOPED_TRACE(row);
        tamber_test::BindForGame(row);
        // Each game gets its own pair of files, so a value found for one game cannot have been
        // left there by another.
        M_SaveConfigFilesAs("main-" + std::to_string(row) + ".cfg", "extra-" + std::to_string(row) + ".cfg");
        // The two files are searched as one text, since the test does not care which of them holds
        // a setting. The newline keeps the last line of one from joining the first line of the
        // other.
        const std::string saved = tamber_test::ReadFile("main-" + std::to_string(row) + ".cfg") + "\n" +
                                  tamber_test::ReadFile("extra-" + std::to_string(row) + ".cfg");
        for (const auto &[name, value] : expected) {
            EXPECT_EQ(SavedValue(saved, name), value) << name;
        }
    }
}

TEST(JoystickSettings, ValuesReadFromTheFileReachTheProgramVariables) {
    // The names and order matter: the file has to be the one BindForGame names on its command
    // line, and the variables must be bound before loading, because loading reaches a variable
    // through its binding. Slot 16 is the last of the map.
    tamber_test::WriteFile("extra.cfg",
                           "use_gamepad 1\njoystick_guid \"0300abcd\"\njoystick_physical_button16 21\n"
                           "joystick_look_dead_zone 50\n");
    tamber_test::BindForGame(ZARN);
    tamber_test::LoadConfigFilesQuietly();
    EXPECT_EQ(use_gamepad, 1);
    EXPECT_EQ(joystick_guid, "0300abcd");
    EXPECT_EQ(joystick_physical_buttons[16], 21);
    EXPECT_EQ(joystick_look_dead_zone, 50);
}

// A set's buttons become virtual buttons 0, 1, 2, ... in the order listed, with the
// physical buttons in the map; names the game does not bind change nothing.
TEST(JoystickSettings, ApplyingALayout) {
    struct Case {
        const char *what;
        int game;
        JoystickSettingSet set;
        int speed;  // joyb_speed before
        std::map<std::string, int> axes;
        std::vector<int> values, map;
    };
    // In the first case fire takes slot 0 with physical 22, run takes slot 1 with 21 and use takes
    // slot 2 with 1. Names the game does not bind still use up a slot: the map is the same as for
    // the third game, although here the inventory and flight variables stay at -1.
    const Case cases[] = {
        {"full gamepad, first game: the flight and inventory buttons are not bound",
         ZARN,
         full_gamepad_settings,
         2,
         {{"joystick_look_axis", 3}},
         {0, 2, -1, 1, -1, -1, 4, 5, 3, 6, 7, -1, -1, -1, -1, -1, -1},
         {22, 21, 1, 0, 9, 10, 6, 3, 2, 13, 14, 11, 12, 7, 14, 15, 16}},
        {"two triggers",
         ZARN,
         two_trigger_gamepad_settings,
         2,
         {{"joystick_x_axis", 0},
          {"joystick_y_axis", 1},
          {"joystick_strafe_axis", -1},
          {"joystick_look_axis", -1}},
         {0, 2, -1, 1, 3, 4, 5, 6, -1, 7, 8, -1, -1, -1, -1, -1, -1},
         {2, 0, 1, 9, 10, 21, 22, 6, 4, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"full gamepad, third game",
         VARKA,
         full_gamepad_settings,
         2,
         {{"joystick_x_axis", 2},
          {"joystick_y_axis", 1},
          {"joystick_strafe_axis", 0},
          {"joystick_look_axis", 3}},
         // fire use strafe speed sl sr prev next jump menu map art invl invr up down centre
         {0, 2, -1, 1, -1, -1, 4, 5, 3, 6, 7, 8, 9, 10, 11, 12, 13},
         {22, 21, 1, 0, 9, 10, 6, 3, 2, 13, 14, 11, 12, 7, 14, 15, 16}},
        {"full gamepad with always run",
         VARKA,
         full_gamepad_settings,
         29,
         {{"joystick_x_axis", 2}},
         {0, 1, -1, 29, -1, -1, 3, 4, 2, 5, 6, 7, 8, 9, 10, 11, 12},
         {22, 1, 0, 9, 10, 6, 3, 2, 13, 14, 11, 12, 7, 13, 14, 15, 16}},
        {"a known joystick's pairs of buttons",
         KESTEL,
         known_joysticks[0].settings,
         2,
         {{"joystick_x_axis", 0x10507}, {"joystick_y_axis", 0x10604}, {"joystick_strafe_axis", -1}},
         {0, 2, -1, 1, 4, 5, 6, 7, 3, 8, -1, -1, -1, -1, -1, -1, -1},
         {15, 14, 13, 12, 8, 9, 10, 11, 3, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    // Bindings stay for the rest of the run: the first game's cases come first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tamber_test::BindForGame(c.game);
        // The strafe axis and the inversion are leftovers of an earlier setup. Applying the empty
        // set first has to remove them, or a layout that does not name them would inherit them.
        joystick_strafe_axis = 5;
        joystick_x_invert = 1;
        // Set after the binding, which gives the variables their defaults, and before the sets are
        // applied, since its value decides whether the run button gets a slot.
        joyb_speed = c.speed;
        ApplyJoystickSettings(empty_joystick_settings);
        ApplyJoystickSettings(c.set);
        for (const auto &[name, value] : c.axes) {
            // Each case lists only the axes it cares about, looked up by configuration name.
            EXPECT_EQ(IntVariable(name.c_str()), value) << name;
        }
        EXPECT_EQ(joystick_x_invert, 0);
        EXPECT_EQ(VirtualValues(), c.values);
        EXPECT_EQ(Map(), c.map);
    }
}

// Each joyb_ entry of a set takes the next slot of the map, so a set with more than 17 of them
// would need slots that do not exist.
TEST(JoystickSettings, EveryLayoutFitsTheVirtualButtons) {
    std::vector<JoystickSettingSet> sets = {full_gamepad_settings, two_trigger_gamepad_settings,
                                            basic_gamepad_settings};
    for (const KnownJoystick &row : known_joysticks) {
        sets.push_back(row.settings);
    }
    for (JoystickSettingSet set : sets) {
        int buttons = 0;
        // A set has no stored length; the entry with a null name ends it.
        for (const JoystickSetting *setting = set; setting->name != nullptr; ++setting) {
            buttons += std::string(setting->name).starts_with("joyb_") ? 1 : 0;
        }
        EXPECT_LE(buttons, NUM_VIRTUAL_BUTTONS);
    }
}

TEST(KnownJoysticks, RowsMatchByNameAndCounts) {
    struct Case {
        const char *name;
        int axes, buttons, hats;
        int expected_row;  // counted from 1; 0 none
    };
    // A row needs the exact name, case and trailing blanks included, as well as all three counts.
    // The first name matches row 8 with 4 axes, 12 buttons and 1 hat, but nothing with 0 hats or 6
    // axes. Several rows share a name and differ only in their counts, so a lookup by name alone
    // would pick the wrong layout.
    const Case cases[] = {
        {"Logitech Dual Action", 4, 12, 1, 8},
        {"Logitech Dual Action", 4, 12, 0, 0},
        {"Logitech Dual Action", 6, 12, 1, 0},
        {"logitech dual action", 4, 12, 1, 0},
        {"PLAYSTATION(R)3 Controller", 4, 19, 0, 1},
        {"AIRFLO             ", 4, 13, 1, 2},
        {"AIRFLO", 4, 13, 1, 0},
        {"Wiimote (01:23:45)", 6, 26, 0, 3},
        {"Wiimote", 6, 26, 0, 0},
        {"USB,2-axis 8-button gamepad  ", 2, 8, 0, 10},
        {"8Bitdo SFC30 GamePad Joystick", 4, 16, 1, 23},
        {"8Bitdo SFC30 GamePad", 6, 16, 1, 24},
        {"8Bitdo NES30 Pro", 4, 16, 1, 14},
        {"8Bitdo NES30 Pro", 6, 15, 1, 15},
        {"8Bitdo NES30 Pro Joystick", 6, 16, 1, 17},
        {"8Bitdo NES30 Pro", 4, 15, 1, 18},
        {"SFC30 Joystick", 4, 12, 1, 26},
        {"SFC30", 4, 12, 1, 0},
        {"NES30 Joystick", 4, 12, 1, 29},
        {"Gameport to USB Controller", 2, 8, 1, 13},
        {"", 4, 12, 1, 0},
    };
    // The expected rows are positions in the table, so a row added or removed has to be noticed
    // here before the numbers below shift.
    ASSERT_EQ(known_joysticks.size(), 30u);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "'" << c.name << "' " << c.axes << "/" << c.buttons << "/" << c.hats);
        const KnownJoystick *row = MatchKnownJoystick(c.name, c.axes, c.buttons, c.hats);
        // Subtracting the table's start gives the row number, which requires the match to point
        // into known_joysticks itself and not to a copy. No match is a null pointer and becomes 0.
        EXPECT_EQ(row == nullptr ? 0 : row - known_joysticks.data() + 1, c.expected_row);
    }
}

TEST(KnownJoysticks, ALayoutForEachGameControllerMapping) {
    struct Case {
        const char *mapping;
        JoystickSettingSet expected;
    };
    // Both sticks, both shoulders and both triggers are present, which is what the full layout
    // needs.
    const char full[] =
        "guid,Pad,a:b0,b:b1,leftshoulder:b9,rightshoulder:b10,leftx:a0,lefty:a1,rightx:a2,righty:a3,"
        "lefttrigger:a4,righttrigger:a5";
    // Without a complete pair of sticks, two shoulders and two triggers still give the two-trigger
    // layout, whichever stick axes are there. With only the left trigger even that is out and the
    // basic layout remains, as it does when there is no mapping string at all.
    const Case cases[] = {
        {full, full_gamepad_settings},
        {"guid,Pad,leftshoulder:b9,rightshoulder:b10,leftx:a0,lefty:a1,lefttrigger:a4,righttrigger:a5",
         two_trigger_gamepad_settings},
        {"guid,Pad,leftshoulder:b9,rightshoulder:b10,rightx:a2,lefttrigger:a4,righttrigger:a5",
         two_trigger_gamepad_settings},
        {"guid,Pad,leftshoulder:b9,rightshoulder:b10,leftx:a0,rightx:a2,lefttrigger:a4",
         basic_gamepad_settings},
        {"guid,Pad,a:b0,leftx:a0,lefty:a1", basic_gamepad_settings},
        {nullptr, basic_gamepad_settings},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mapping == nullptr ? "(none)" : c.mapping);
        EXPECT_EQ(GamepadSettingsForMapping(c.mapping), c.expected);
    }
}

// The windows are closed in TearDown, which runs before the members are destroyed, so the screen
// and the controller subsystems still exist while they close.
class JoystickDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok());
        ASSERT_TRUE(subsystems_.ok());
    }
    void TearDown() override { tamber_test::CloseWindows(); }

    // Calls the dialog's callback directly, as if its menu entry had been chosen, and draws at
    // once because the tests read the result from the screen.
    static TS_Window *Open() {
        OpenJoystickDialog(nullptr, nullptr);
        TS_DrawDesktop();
        return TS_GetActiveWindow();
    }

    // Gives an empty string both when no window is open and when the window has no title, so a
    // comparison with a real title fails without dereferencing anything.
    static std::string Top() {
        TS_Window *top = TS_GetActiveWindow();
        return top != nullptr && top->title ? *top->title : "";
    }

    // The field shown right after a label, read up to the next run of two spaces.
    static std::string FieldAfter(const std::string &label) {
        const int y = RowOf(label);
        // A missing label yields a text that no field shows, so the comparison fails with a
        // readable value.
        if (y < 0) {
            return "<no row>";
        }
        const std::string row = tamber_test::ScreenText(y);
        size_t start = row.find(label) + label.size();
        start = row.find_first_not_of(' ', start);
        // The field ends at two blanks or at the window's border, whichever comes first, so single
        // blanks inside a value such as "HAT #0 (vertical)" are kept. If neither is found, the
        // rest of the row is returned.
        const size_t end = std::min(row.find("  ", start), row.find(" \u2502", start));
        return row.substr(start, end - start);
    }

    // Declared in this order so that the subsystems are shut down before the screen goes away.
    tamber_test::HeadlessScreen screen_;
    tamber_test::ControllerSubsystems subsystems_;
};

TEST_F(JoystickDialogTest, TheWindowOfEachGame) {
    struct Case {
        int game;
        int speed;
        bool jump, more, run;
    };
    // Jump is missing only for the second game, and the button for more controls appears only for
    // the second and third. The last case repeats the first game with joyb_speed at 29, where
    // always run leaves no run button to configure.
    const Case cases[] = {
        {ZARN, 2, true, false, true},   {GRAVANE, 2, false, true, true}, {VARKA, 2, true, true, true},
        {KESTEL, 2, true, false, true}, {ZARN, 29, true, false, false},
    };
    const char *const always[] = {"Controller",    "Forward/backward", "Turn left/right", "Strafe left/right",
                                  "Look up/down",  "Analog settings",  "Fire/Attack",     "Strafe Left",
                                  "Use",           "Strafe Right",     "Previous weapon", "Next weapon",
                                  "Activate menu", "Toggle Automap"};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.game << " speed " << c.speed);
        tamber_test::BindForGame(c.game);
        // This has to follow BindForGame, which puts the default back into the variable.
        joyb_speed = c.speed;
        TS_Window *window = Open();
        ASSERT_EQ(window->title, "Gamepad/Joystick configuration");
        EXPECT_EQ(window->help_url, M_HelpPageURL("setup-gamepad"));
        for (const char *label : always) {
            EXPECT_GE(RowOf(label), 0) << label << "\n" << Screen();
        }
        EXPECT_EQ(FieldAfter("Controller"), "None set") << Screen();
        // Axes are shown with their own number, buttons counted from 1: the default forward axis 1
        // reads "AXIS #1", while fire on physical button 0 reads "BUTTON #1".
        EXPECT_EQ(FieldAfter("Forward/backward"), "AXIS #1") << Screen();
        EXPECT_EQ(FieldAfter("Turn left/right"), "AXIS #0") << Screen();
        EXPECT_EQ(FieldAfter("Strafe left/right"), "(none)") << Screen();
        EXPECT_EQ(FieldAfter("Fire/Attack"), "BUTTON #1") << Screen();
        EXPECT_EQ(FieldAfter("Toggle Automap"), "(none)") << Screen();
        EXPECT_EQ(RowOf("Jump") >= 0, c.jump) << Screen();
        EXPECT_EQ(RowOf("More controls...") >= 0, c.more) << Screen();
        // The blank after the word keeps a longer word that begins the same way from matching.
        EXPECT_EQ(RowOf("Run ") >= 0, c.run) << Screen();
        // A plain joystick has no sticks to swap.
        EXPECT_LT(RowOf("Swap L and R sticks"), 0) << Screen();
        // The last row of the window is window_y + window_h - 1, so this is the row just above it.
        // A window at row 2 with 20 rows ends at row 21 and is searched at row 20.
        const int bar = window->window_y + static_cast<int>(window->window_h) - 2;
        EXPECT_NE(tamber_test::ScreenText(bar).find("T=Test"), std::string::npos) << Screen();
        tamber_test::CloseWindows();
    }
}

TEST_F(JoystickDialogTest, AnalogAndExtraButtonWindows) {
    tamber_test::BindForGame(VARKA);
    Open();
    // Opened on top of the configuration window, which must become active again once Escape closes
    // this one.
    OpenAnalogSettingsDialog(nullptr, nullptr);
    TS_DrawDesktop();
    EXPECT_EQ(Top(), "Analog Settings");
    EXPECT_TRUE(Shown("(\u2022) Use analog controls")) << Screen();
    EXPECT_TRUE(Shown("Sensitivity")) << Screen();
    EXPECT_NE(tamber_test::ScreenText(RowOf("Movement")).find("10 \u2192"), std::string::npos) << Screen();
    // The box for analog controls has the focus when the window opens, so the first key already
    // turns the default of 1 into 0.
    PressKey(SDL_SCANCODE_SPACE);
    EXPECT_EQ(use_analog, 0);
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Top(), "Gamepad/Joystick configuration");

    OpenExtraJoystickButtonsDialog(nullptr, nullptr);
    TS_DrawDesktop();
    EXPECT_EQ(Top(), "Additional Gamepad/Joystick buttons");
    // The third game is used because it binds all six of these buttons; each is still unassigned.
    for (const char *label :
         {"Use artifact", "Inventory left", "Inventory right", "Fly up", "Fly down", "Fly center"}) {
        EXPECT_EQ(FieldAfter(label), "(none)") << label << "\n" << Screen();
    }
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Top(), "Gamepad/Joystick configuration");
}

TEST_F(JoystickDialogTest, SwappingTheSticks) {
    tamber_test::BindForGame(ZARN);
    // The empty set puts the axes at -1, the state in which there is no second stick to swap with.
    ApplyJoystickSettings(empty_joystick_settings);
    SwapSticks(nullptr, nullptr);  // no strafe axis: nothing happens
    EXPECT_EQ(joystick_x_axis, -1);
    EXPECT_EQ(joystick_look_axis, -1);

    ApplyJoystickSettings(full_gamepad_settings);
    // The order is x, y, strafe, look. A swap exchanges x with strafe and y with look, so {2, 1,
    // 0, 3} becomes {0, 3, 2, 1} and a second swap restores it.
    const std::vector<int> full = {2, 1, 0, 3};
    auto axes = [] {
        return std::vector<int>{joystick_x_axis, joystick_y_axis, joystick_strafe_axis, joystick_look_axis};
    };
    ASSERT_EQ(axes(), full);
    // The inversion flag is set so that the test can see it back in place after two swaps.
    joystick_y_invert = 1;
    SwapSticks(nullptr, nullptr);
    EXPECT_EQ(axes(), (std::vector<int>{0, 3, 2, 1}));
    SwapSticks(nullptr, nullptr);
    EXPECT_EQ(axes(), full);
    EXPECT_EQ(joystick_y_invert, 1);
}

// The configured device is found again by its GUID when its index changed; a GUID no
// device has shows "Not found" and leaves the index.
TEST_F(JoystickDialogTest, TheConfiguredDeviceIsFoundByItsGuid) {
    // Attached first and kept for the whole test, so that one case can point the configured index
    // at a device that exists but has the wrong GUID.
    VirtualController other({.name = "Other Stick", .axes = 2, .buttons = 4, .hats = 0});
    VirtualController device({.name = "Travel Stick", .axes = 4, .buttons = 12, .hats = 1});
    ASSERT_TRUE(device.ok());
    tamber_test::BindForGame(ZARN);
    struct Case {
        const char *what;
        int use;
        std::string guid;
        int index;
        const char *status;
        int expected_index;
    };
    // The GUID decides and the index is only a hint: with an index of 5 or that of the other
    // device, the stick is still found and joystick_index corrected. In the last case no device
    // has the GUID, so the index stays at 1. Without use_joystick or without a GUID the window
    // shows "None set" even though the stick is attached.
    const Case cases[] = {
        {"not configured", 0, device.Guid(), device.index(), "None set", device.index()},
        {"no GUID", 1, "", device.index(), "None set", device.index()},
        {"at its index", 1, device.Guid(), device.index(), "Travel Stick", device.index()},
        {"moved to another port", 1, device.Guid(), 5, "Travel Stick", device.index()},
        {"another device at its index", 1, device.Guid(), other.index(), "Travel Stick", device.index()},
        {"disconnected", 1, "03000000aaaa0000bbbb000000000000", 1, "Not found (device disconnected?)", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set after BindForGame and before Open, since the lookup happens as the window is built.
        use_joystick = c.use;
        joystick_guid = c.guid;
        joystick_index = c.index;
        Open();
        EXPECT_EQ(FieldAfter("Controller"), c.status) << Screen();
        // The index is compared only where a lookup takes place.
        if (c.use && !c.guid.empty()) {
            EXPECT_EQ(joystick_index, c.expected_index);
        }
        tamber_test::CloseWindows();
    }
}

TEST_F(JoystickDialogTest, NoControllerAttached) {
    tamber_test::BindForGame(ZARN);
    use_joystick = 1;
    use_gamepad = 1;
    // A GUID is configured but no device is attached, so the window first reports it as not found.
    joystick_guid = "03000000aaaa0000bbbb000000000000";
    joystick_index = 0;
    Open();
    EXPECT_EQ(FieldAfter("Controller"), "Not found (device disconnected?)") << Screen();
    PressKey(SDL_SCANCODE_RETURN);  // the status button has the focus
    EXPECT_TRUE(Shown("No gamepads or joysticks could be found.")) << Screen();
    EXPECT_TRUE(Shown("some drivers or otherwise configure it.")) << Screen();
    // The failed search also drops the old configuration, so the settings no longer name a device
    // that is not there.
    EXPECT_EQ(use_joystick, 0);
    EXPECT_EQ(use_gamepad, 0);
    EXPECT_EQ(joystick_index, -1);
    PressKey(SDL_SCANCODE_ESCAPE);
    // The window was not reopened, so the status text has to follow the cleared settings by
    // itself.
    EXPECT_EQ(FieldAfter("Controller"), "None set") << Screen();
}

class SelectionTest : public JoystickDialogTest {
  protected:
    // Opens the window and the selection, as Enter on the status button does.
    TS_Window *StartSelection() {
        TS_Window *window = Open();
        PressKey(SDL_SCANCODE_RETURN);
        EXPECT_EQ(Top(), "Gamepad/Joystick calibration");
        EXPECT_TRUE(Shown("Center the D-pad or joystick,")) << Screen();
        return window;
    }
};

TEST_F(SelectionTest, AGameControllerGetsTheFullLayout) {
    // A second device is attached so that the index and GUID below prove the pressed device was
    // chosen, not simply the first one.
    VirtualController stick({.name = "Other Stick", .axes = 2, .buttons = 4, .hats = 0});
    VirtualController pad({.name = "Pad",
                           .gamepad = true,
                           .axes = 6,
                           .buttons = 15,
                           .hats = 0,
                           .vendor = 0x045e,
                           .product = 0x028e});
    ASSERT_TRUE(pad.ok());
    tamber_test::BindForGame(VARKA);
    TS_Window *old_window = StartSelection();
    // Which button is pressed does not matter; the press only tells which device is meant.
    pad.Click(3);
    EXPECT_EQ(Top(), "Gamepad/Joystick configuration");
    EXPECT_NE(TS_GetActiveWindow(), old_window);
    // One window left means that both the calibration message and the old configuration window are
    // gone.
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(use_joystick, 1);
    EXPECT_EQ(use_gamepad, 1);
    EXPECT_EQ(gamepad_type, 1);
    EXPECT_EQ(joystick_guid, pad.Guid());
    EXPECT_EQ(joystick_index, pad.index());
    EXPECT_EQ(FieldAfter("Controller"), SDL_JoystickNameForIndex(pad.index())) << Screen();
    // The fields show names because a game controller was chosen: axis 2 reads "Right X" and axis
    // 3 "Right Y". Fire goes through slot 0 to physical 22, "RT", and use through slot 2 to
    // physical 1, "B".
    EXPECT_EQ(FieldAfter("Turn left/right"), "Right X") << Screen();
    EXPECT_EQ(FieldAfter("Look up/down"), "Right Y") << Screen();
    EXPECT_EQ(FieldAfter("Fire/Attack"), "RT") << Screen();
    EXPECT_EQ(FieldAfter("Run"), "LT") << Screen();
    EXPECT_EQ(FieldAfter("Use"), "B") << Screen();
    EXPECT_GE(RowOf("Swap L and R sticks"), 0) << Screen();

    // The selection's devices and hook are gone: presses change nothing more (the left
    // stick's click, which gives no key either).
    pad.Click(7);
    EXPECT_EQ(Top(), "Gamepad/Joystick configuration");

    // What the selection chose is what saving writes.
    M_SaveConfigFilesAs("saved-main.cfg", "saved-extra.cfg");
    const std::string saved =
        tamber_test::ReadFile("saved-main.cfg") + "\n" + tamber_test::ReadFile("saved-extra.cfg");
    // The full layout fills slots 0 to 13, the last being joyb_flycenter with physical 7, so slot
    // 16 still has its default. joyb_strafe is not part of the layout and is saved as -1.
    const std::pair<const char *, std::string> expected[] = {
        {"use_joystick", "1"},
        {"use_gamepad", "1"},
        {"gamepad_type", "1"},
        {"joystick_guid", "\"" + pad.Guid() + "\""},
        {"joystick_index", std::to_string(pad.index())},
        {"joystick_x_axis", "2"},
        {"joystick_look_axis", "3"},
        {"joyb_fire", "0"},
        {"joyb_speed", "1"},
        {"joyb_flycenter", "13"},
        {"joyb_strafe", "-1"},
        {"joystick_physical_button0", "22"},
        {"joystick_physical_button1", "21"},
        {"joystick_physical_button13", "7"},
        {"joystick_physical_button16", "16"},
    };
    for (const auto &[name, value] : expected) {
        EXPECT_EQ(SavedValue(saved, name), value) << name;
    }
}

TEST_F(SelectionTest, AGameControllerWithoutARightStick) {
    // A mapping of this program's own for the device, matched by its GUID less the
    // name checksum; it must be known before the device is attached.
    const VirtualController::Desc two_trigger_pad = {.name = "Two Trigger Pad",
                                                     .gamepad = true,
                                                     .axes = 6,
                                                     .buttons = 15,
                                                     .hats = 0,
                                                     .vendor = 0x1234,
                                                     .product = 0x5678};
    SDL_JoystickGUID guid;
    {
        VirtualController probe(two_trigger_pad);
        ASSERT_TRUE(probe.ok());
        guid = SDL_JoystickGetDeviceGUID(probe.index());
    }
    // These two bytes hold the name checksum. With zeros there, the mapping fits the device
    // without depending on it.
    guid.data[2] = guid.data[3] = 0;
    // A GUID is 32 hexadecimal digits, plus the terminating zero.
    char text[33];
    SDL_JoystickGetGUIDString(guid, text, sizeof(text));
    // The call returns 1 for a new mapping, 0 for an updated one and -1 for an error, so running
    // the test twice in one process passes too. The mapping names no right stick, which is what
    // leads to the two-trigger layout.
    ASSERT_GE(
        SDL_GameControllerAddMapping((std::string(text) +
                                      ",Two Trigger Pad,a:b0,b:b1,x:b2,y:b3,back:b4,start:b6,leftshoulder:b9,"
                                      "rightshoulder:b10,leftx:a0,lefty:a1,lefttrigger:a4,righttrigger:a5")
                                         .c_str()),
        0)
        << SDL_GetError();
    VirtualController pad(two_trigger_pad);
    ASSERT_TRUE(pad.ok());
    tamber_test::BindForGame(ZARN);
    StartSelection();
    pad.Click(0);
    EXPECT_EQ(use_gamepad, 1);
    // Turning on axis 0, shoulders strafing, triggers changing weapons.
    EXPECT_EQ(joystick_x_axis, 0);
    EXPECT_EQ(joystick_look_axis, -1);
    // PhysicalButton resolves the variable through the map, so the test does not depend on slot
    // numbers: joyb_strafeleft is 3 here and map[3] is 9.
    EXPECT_EQ(PhysicalButton(joyb_strafeleft), 9);
    EXPECT_EQ(PhysicalButton(joyb_straferight), 10);
    EXPECT_EQ(PhysicalButton(joyb_prevweapon), 21);
    EXPECT_EQ(PhysicalButton(joyb_nextweapon), 22);
}

TEST_F(SelectionTest, AKnownJoystickGetsItsLayoutWithoutCalibration) {
    VirtualController stick({.name = "Logitech Dual Action", .axes = 4, .buttons = 12, .hats = 1});
    ASSERT_TRUE(stick.ok());
    tamber_test::BindForGame(ZARN);
    // Leftovers of an earlier gamepad. Choosing a plain joystick has to reset both, or its buttons
    // would be shown with gamepad names.
    use_gamepad = 1;
    gamepad_type = 4;
    StartSelection();
    stick.Click(2);
    // The table has a row for this name with 4 axes, 12 buttons and 1 hat, so the configuration
    // window comes back without the calibration steps.
    EXPECT_EQ(Top(), "Gamepad/Joystick configuration");
    EXPECT_EQ(use_joystick, 1);
    EXPECT_EQ(use_gamepad, 0);
    EXPECT_EQ(gamepad_type, 0);
    EXPECT_EQ(joystick_x_axis, 0x20100);
    EXPECT_EQ(joystick_y_axis, 0x20200);
    // Physical 11 here and "BUTTON #12" in the window are the same button, since the text counts
    // from 1.
    EXPECT_EQ(PhysicalButton(joyb_menu_activate), 11);
    EXPECT_EQ(FieldAfter("Forward/backward"), "HAT #0 (vertical)") << Screen();
    EXPECT_EQ(FieldAfter("Fire/Attack"), "BUTTON #1") << Screen();
    EXPECT_EQ(FieldAfter("Activate menu"), "BUTTON #12") << Screen();
    EXPECT_LT(RowOf("Swap L and R sticks"), 0) << Screen();
}

// An unknown joystick is calibrated at once: forward/backward from the selection
// press on, then turn left/right.
TEST_F(SelectionTest, AnUnknownJoystickIsCalibrated) {
    // The same name as in the known case but without a hat, which is enough for the table not to
    // match.
    VirtualController stick({.name = "Logitech Dual Action", .axes = 4, .buttons = 12, .hats = 0});
    ASSERT_TRUE(stick.ok());
    tamber_test::BindForGame(ZARN);
    StartSelection();
    // Only the selecting press is captured, because that is when the unknown device is reported.
    testing::internal::CaptureStdout();
    stick.Click(5);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "Unknown joystick 'Logitech Dual Action' with 4 axes, 12 buttons, 0 hats\n"
              "Please consider sending in details about your gamepad!\n");
    EXPECT_EQ(Top(), "Gamepad/Joystick calibration");
    EXPECT_TRUE(Shown("Push the D-pad or joystick up,")) << Screen();
    EXPECT_EQ(use_joystick, 1);
    EXPECT_EQ(use_gamepad, 0);
    EXPECT_EQ(joystick_index, stick.index());

    // The stick is held over while the button is pressed, because the press is what makes the
    // calibration read the axes. Up is expected to be negative, so a reading of 30000 sets the
    // inversion.
    stick.SetAxis(3, 30000);
    stick.Click(5);
    EXPECT_EQ(joystick_y_axis, 3);
    EXPECT_EQ(joystick_y_invert, 1);
    EXPECT_EQ(Top(), "Gamepad/Joystick calibration");
    EXPECT_TRUE(Shown("Push the D-pad or joystick to the")) << Screen();

    // Axis 3 has to return to the centre first, so that axis 0 is the only one pushed when the
    // second step reads them. Its negative value is the expected direction and needs no inversion.
    stick.SetAxis(3, 0);
    stick.SetAxis(0, -30000);
    stick.Click(5);
    EXPECT_EQ(joystick_x_axis, 0);
    EXPECT_EQ(joystick_x_invert, 0);
    // Turning is the last step, so this press also closes the calibration and leaves only the
    // configuration window.
    EXPECT_EQ(Top(), "Gamepad/Joystick configuration");
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(FieldAfter("Forward/backward"), "AXIS #3") << Screen();
}

TEST_F(SelectionTest, AbortingRebuildsTheWindowWithTheSettingsUnchanged) {
    VirtualController stick({.name = "Logitech Dual Action", .axes = 4, .buttons = 12, .hats = 1});
    ASSERT_TRUE(stick.ok());
    tamber_test::BindForGame(ZARN);
    TS_Window *old_window = StartSelection();
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Top(), "Gamepad/Joystick configuration");
    // Cancelling also replaces the configuration window, so a pointer taken before the selection
    // is out of date even when nothing was chosen.
    EXPECT_NE(TS_GetActiveWindow(), old_window);
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(use_joystick, 0);
    EXPECT_EQ(joystick_index, -1);
    EXPECT_EQ(joystick_x_axis, 0);
    // The device would be accepted if the selection were still listening, so use_joystick staying
    // at 0 shows that it is not.
    stick.Click(2);
    EXPECT_EQ(use_joystick, 0);

    // Escape on the configuration window itself closes it for good.
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_NumWindows(), 0);
}

}  // namespace
