// The mouse settings: their bindings and saved values, the two mouse windows, the
// duplicate clearing of the button groups, and the "Test" action.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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
#include "m_controls.h"
#include "m_dirs.h"
#include "mouse.h"
#include "screen_text.h"
#include "ts_button.h"
#include "ts_checkbox.h"
#include "ts_desktop.h"
#include "ts_label.h"
#include "ts_mouseinput.h"
#include "ts_screen.h"
#include "ts_spinctrl.h"
#include "ts_table.h"
#include "ts_window.h"
#include "ts_window_action.h"

using tamber_test::ReadFile;
using tamber_test::ScreenText;
using tamber_test::TestDir;
using tamber_test::WriteFile;

namespace {

// These tests drive the mouse setup windows on a headless screen and compare the global mouse
// variables, the saved files and the drawn text with expected values. Most tests start in
// BindAndLoad, which resets the globals, picks a game, binds its settings and loads both files, so
// any file a test supplies must be written before that call. Windows then edit the globals
// directly, keys and buttons go through the event queue, and Saved writes the files again and
// reads them back. All tests share the same globals and have to restore them when done. The enum
// values double as indexes into mission_configs and GAME_NAMES, so their order matters.
enum Game { ZARN = 0, GRAVANE = 1, VARKA = 2, KESTEL = 3 };

// The bindings that must not share a button, and the automap bindings.
const std::vector<int *> BUTTON_GROUP = {
    &mouseb_fire,        &mouseb_strafe,  &mouseb_forward,  &mouseb_strafeleft, &mouseb_straferight,
    &mouseb_backward,    &mouseb_use,     &mouseb_jump,     &mouseb_prevweapon, &mouseb_nextweapon,
    &mouseb_mouselook,   &mouseb_reverse, &mouseb_speed,    &mouseb_invleft,    &mouseb_invright,
    &mouseb_useartifact, &mouseb_invuse,  &mouseb_turnleft, &mouseb_turnright,
};
// A button may be held by a member of this group and a member of BUTTON_GROUP at once; only
// holders within one group exclude each other. A new binding has to be added to the right list, or
// neither the clearing checks nor Restore will cover it.
const std::vector<int *> MAP_GROUP = {&mouseb_mapzoomin, &mouseb_mapzoomout, &mouseb_mapmaxzoom,
                                      &mouseb_mapfollow};

// Compares addresses, not the buttons stored there, so two bindings that hold the same button are
// still told apart.
bool InGroup(const std::vector<int *> &group, const int *variable) {
    return std::find(group.begin(), group.end(), variable) != group.end();
}

// Every variable these tests change, with the value it held when the program started,
// so that each test begins from the defaults however many ran before it.
class Defaults {
  public:
    // Reads the current values of the globals, so it must run before anything changes them. It
    // also needs both group vectors to be filled already, which holds because objects of one
    // source file are initialised in the order they are defined.
    Defaults() {
        ints_ = {&use_mouse,           &novert,
                 &grabmouse,           &mouse_sensitivity,
                 &mouse_threshold,     &mouse_sensitivity_x2,
                 &mouse_sensitivity_y, &mouse_threshold_y,
                 &mouse_y_invert,      &port_options.mouselook,
                 &dclick_use};
        ints_.insert(ints_.end(), BUTTON_GROUP.begin(), BUTTON_GROUP.end());
        ints_.insert(ints_.end(), MAP_GROUP.begin(), MAP_GROUP.end());
        // Each value is appended in the order of ints_, so the same index finds a variable and its
        // saved value. Anything added to ints_ after this loop would have no value to restore.
        for (int *variable : ints_) {
            int_values_.push_back(*variable);
        }
        // The two accelerations are floats and cannot go through the list of int pointers, so they
        // are kept and restored by hand.
        acceleration_ = mouse_acceleration;
        acceleration_y_ = mouse_acceleration_y;
    }
    // Can be const because it writes through the stored pointers to the globals and leaves the
    // saved values alone; it may be called any number of times.
    void Restore() const {
        for (std::size_t i = 0; i < ints_.size(); ++i) {
            *ints_[i] = int_values_[i];
        }
        mouse_acceleration = acceleration_;
        mouse_acceleration_y = acceleration_y_;
    }

  private:
    std::vector<int *> ints_;
    std::vector<int> int_values_;
    float acceleration_ = 0, acceleration_y_ = 0;
};

// Built during static initialisation, before main runs the first test. It has to stay below
// BUTTON_GROUP and MAP_GROUP, which its constructor copies.
const Defaults initial_values;

// A name that is not in the main collection is taken by WriteConfig to belong to the extra file,
// without a check there. A misspelt name therefore ends up in the extra file instead of failing
// here.
bool InMainFile(const std::string &name) {
    const ConfigCollection &main = M_MainCollection();
    for (int i = 0; i < main.count; ++i) {
        if (name == main.variables[i].name) {
            return true;
        }
    }
    return false;
}

// Writes "name value" lines into whichever of the two files holds each name.
void WriteConfig(const std::vector<std::pair<std::string, std::string>> &lines) {
    // Both files are written even when one has no lines, so a file left by an earlier call cannot
    // add values. A single blank between name and value is enough for loading, although saved
    // files pad the name to a fixed column.
    std::string main, extra;
    for (const auto &[name, value] : lines) {
        (InMainFile(name) ? main : extra) += name + " " + value + "\n";
    }
    WriteFile("main.cfg", main);
    WriteFile("extra.cfg", extra);
}

// The game chosen and its controls and the mouse settings bound as the setup sequence
// binds them, then both files loaded from the test directory (when present).
void BindAndLoad(int row) {
    // Loading changes only the variables a file names, so the rest must be put back to their
    // defaults first, or values from an earlier test would show through.
    initial_values.Restore();
    // Fixed file names make every game use the same two files, so WriteConfig needs no knowledge
    // of the game under test.
    tamber_test::StartProgramAs("tamber-setup", {"-config", "main.cfg", "-extraconfig", "extra.cfg"});
    // The game has to be set before the next call, which asks for the current mission to decide
    // which controls to bind. Loading comes last because a line for a variable not yet bound would
    // have no effect.
    ApplyMissionConfig(mission_configs[row]);
    M_BindGameControls(GetCurrentMission());
    BindMouseSettings();
    tamber_test::LoadConfigFilesQuietly();
}

// Both saved files as name -> value.
std::map<std::string, std::string> Saved() {
    // Saving under other names leaves main.cfg and extra.cfg as the test wrote them, or absent if
    // it wrote none.
    M_SaveConfigFilesAs("saved-main.cfg", "saved-extra.cfg");
    std::map<std::string, std::string> entries;
    for (const char *file : {"saved-main.cfg", "saved-extra.cfg"}) {
        std::istringstream lines(ReadFile(file));
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t blank = line.find(' ');
            // Skips the padding after the name. For "novert" padded to column 31, blank is 6 and
            // value is 30, which leaves "1". A line without a blank gives npos for both, so the
            // whole line becomes the name with an empty value. Quotes around strings are kept.
            const std::size_t value = line.find_first_not_of(' ', blank);
            entries[line.substr(0, blank)] = value == std::string::npos ? "" : line.substr(value);
        }
    }
    return entries;
}

// Indexed by the Game values, so the order here must match the enum.
const char *const GAME_NAMES[] = {"zarn", "gravane", "varka", "kestel"};

// Gives each instance a readable suffix, as in SavesTheDefaults/zarn. GoogleTest accepts only
// letters, digits and underscores in such names and requires them to be unique within the suite.
std::string GameName(const testing::TestParamInfo<int> &info) {
    return GAME_NAMES[info.param];
}

class MouseSettingsTest : public testing::TestWithParam<int> {};

// With no files every game saves the settings with their defaults, the port's
// mouselook included.
TEST_P(MouseSettingsTest, SavesTheDefaults) {
    BindAndLoad(GetParam());
    // The values are compared as text, exactly as saved, so floats are listed with six decimals.
    const std::pair<const char *, const char *> defaults[] = {
        {"use_mouse", "1"},
        {"novert", "1"},
        {"grabmouse", "1"},
        {"mouse_sensitivity", "5"},
        {"mouse_threshold", "10"},
        {"mouse_acceleration", "2.000000"},
        {"mouse_sensitivity_x2", "5"},
        {"mouse_sensitivity_y", "5"},
        {"mouse_threshold_y", "0"},
        {"mouse_acceleration_y", "1.000000"},
        {"mouse_y_invert", "0"},
        {"tamber_mouselook", "0"},
    };
    const auto saved = Saved();
    for (const auto &[name, value] : defaults) {
        SCOPED_TRACE(name);
        // Stops before at() can throw for a name that was not saved, and reports that name through
        // the trace.
        ASSERT_EQ(saved.count(name), 1u);
        EXPECT_EQ(saved.at(name), value);
    }
    // Checks the address and not just the value: a binding to some other variable that also holds
    // 0 would pass the loop above.
    EXPECT_EQ(M_FindConfigVariable("tamber_mouselook")->target, &port_options.mouselook);
}

// Values read from the files reach the program variables and are saved unchanged.
TEST_P(MouseSettingsTest, LoadedValuesReachTheVariablesAndAreSavedBack) {
    // Every value differs from its default, so a setting that was never loaded cannot pass by
    // chance. The floats carry six decimals because the text saved later must equal this text.
    const std::vector<std::pair<std::string, std::string>> file = {
        {"use_mouse", "0"},
        {"novert", "0"},
        {"grabmouse", "0"},
        {"mouse_sensitivity", "17"},
        {"mouse_threshold", "3"},
        {"mouse_acceleration", "3.500000"},
        {"mouse_sensitivity_x2", "8"},
        {"mouse_sensitivity_y", "2"},
        {"mouse_threshold_y", "4"},
        {"mouse_acceleration_y", "1.200000"},
        {"mouse_y_invert", "1"},
        {"tamber_mouselook", "1"},
    };
    // Must come before BindAndLoad, which reads the files. The restore inside that call does not
    // touch them.
    WriteConfig(file);
    BindAndLoad(GetParam());
    EXPECT_EQ(use_mouse, 0);
    EXPECT_EQ(novert, 0);
    EXPECT_EQ(grabmouse, 0);
    EXPECT_EQ(mouse_sensitivity, 17);
    EXPECT_EQ(mouse_threshold, 3);
    EXPECT_FLOAT_EQ(mouse_acceleration, 3.5f);
    EXPECT_EQ(mouse_sensitivity_x2, 8);
    EXPECT_EQ(mouse_sensitivity_y, 2);
    EXPECT_EQ(mouse_threshold_y, 4);
    // 1.2 has no exact binary form, so the comparison allows for a few units of rounding in the
    // last place.
    EXPECT_FLOAT_EQ(mouse_acceleration_y, 1.2f);
    EXPECT_EQ(port_options.mouselook, 1);

    const auto saved = Saved();
    for (const auto &[name, value] : file) {
        SCOPED_TRACE(name);
        ASSERT_EQ(saved.count(name), 1u);
        EXPECT_EQ(saved.at(name), value);
    }
}

INSTANTIATE_TEST_SUITE_P(Games, MouseSettingsTest, testing::Values(ZARN, GRAVANE, VARKA, KESTEL), GameName);

// A button given to one binding is taken from every other member of the same group
// holding it, and from no one else.
TEST(ClearDuplicateMouseButtonsTest, ClearsTheSameButtonWithinTheGroupOnly) {
    // The two groups are held by reference, and others is the list the handler must leave
    // untouched. Running both handlers with the roles swapped proves that the groups are separate
    // in each direction.
    struct Group {
        const char *name;
        const std::vector<int *> &members;
        const std::vector<int *> &others;
        TS_WidgetSignalFunc handler;
    };
    const Group groups[] = {
        {"buttons", BUTTON_GROUP, MAP_GROUP, ClearDuplicateMouseButtons},
        {"automap", MAP_GROUP, BUTTON_GROUP, ClearDuplicateMapMouseButtons},
    };
    for (const Group &group : groups) {
        // Every member takes a turn as the binding that was just changed, so one missing from the
        // handler's own list is found. The values are filled in again on each turn because the
        // handler leaves most of the group at -1.
        for (int *changed : group.members) {
            SCOPED_TRACE(testing::Message()
                         << group.name << " member "
                         << std::find(group.members.begin(), group.members.end(), changed) -
                                group.members.begin());
            // Every binding holds the button just given, except one of the group that
            // holds another and must keep it.
            for (int *variable : BUTTON_GROUP) {
                *variable = 7;
            }
            for (int *variable : MAP_GROUP) {
                *variable = 7;
            }
            // Picks the first member, or the second when the first is the changed one, so the two
            // are never the same. With mouseb_fire changed the bystander is mouseb_strafe; for
            // every other button binding it is mouseb_fire.
            int *bystander = group.members[changed == group.members[0] ? 1 : 0];
            *bystander = 2;

            // Called directly in the way a "set" signal would call it: the second argument is the
            // variable that was changed, and no widget is passed.
            group.handler(nullptr, changed);

            EXPECT_EQ(*changed, 7);
            EXPECT_EQ(*bystander, 2);
            for (int *member : group.members) {
                if (member != changed && member != bystander) {
                    EXPECT_EQ(*member, -1);
                }
            }
            for (int *other : group.others) {
                EXPECT_EQ(*other, 7);
            }
        }
    }
    // A plain TEST has no fixture to tidy up, so the globals must be restored here for the tests
    // that follow.
    initial_values.Restore();
}

// Strafing takes the button from turning left and right too, though no window shows
// them.
TEST(ClearDuplicateMouseButtonsTest, HiddenTurnBindingsAreCleared) {
    mouseb_strafe = 4;
    mouseb_turnleft = 4;
    mouseb_turnright = 4;
    // Holds a different button, to show that clearing goes by the button and does not empty the
    // whole group.
    mouseb_nextweapon = 3;
    ClearDuplicateMouseButtons(nullptr, &mouseb_strafe);
    EXPECT_EQ(mouseb_turnleft, -1);
    EXPECT_EQ(mouseb_turnright, -1);
    EXPECT_EQ(mouseb_strafe, 4);
    EXPECT_EQ(mouseb_nextweapon, 3);
    initial_values.Restore();
}

// A field of a window with the label before it.
struct ButtonField {
    std::string label;
    // Belongs to the window, so it can be used only while that window is open.
    TS_MouseInput *input;
};

// The mouse-button fields of a table and the tables in it, in order.
void CollectFields(TS_Table *table, std::vector<ButtonField> &fields) {
    // Starts empty for each table, so a nested table does not pick up the last label of the table
    // around it. The label is not reset after a field; a second field with no label of its own
    // would be listed under the same text.
    std::string label;
    for (TS_Widget *cell : table->widgets) {
        // Some cells are layout markers and not widgets, and must not be dereferenced. This test
        // has to come before any look at widget_class.
        if (!TS_TableCellIsWidget(cell)) {
            continue;
        }
        if (cell->widget_class == &ts_label_class) {
            label = static_cast<TS_Label *>(cell)->label;
        } else if (cell->widget_class == &ts_mouseinput_class) {
            fields.push_back({label, static_cast<TS_MouseInput *>(cell)});
        } else if (cell->widget_class == &ts_table_class) {
            // Recursing at the place of the nested table keeps the fields in display order, which
            // the tests compare against.
            CollectFields(static_cast<TS_Table *>(cell), fields);
        }
    }
}

std::vector<ButtonField> Fields(TS_Window *window) {
    std::vector<ButtonField> fields;
    CollectFields(window, fields);
    return fields;
}

// The window's widget of that class editing variable, or null.
template <typename T>
T *FindEditor(TS_Table *table, const TS_WidgetClass *widget_class, const void *variable) {
    // Searches depth first and returns the first match. The class passed in must be the one
    // belonging to T, since the cast below is not checked. The variable must not be null: a spin
    // control leaves one of its two pointers null and would match.
    for (TS_Widget *cell : table->widgets) {
        if (!TS_TableCellIsWidget(cell)) {
            continue;
        }
        if (cell->widget_class == widget_class) {
            auto *widget = static_cast<T *>(cell);
            // Decided at compile time, so a type without int_variable and float_variable never has
            // to compile this branch, and a spin control never has to compile the other one.
            if constexpr (std::is_same_v<T, TS_SpinControl>) {
                if (widget->int_variable == variable || widget->float_variable == variable) {
                    return widget;
                }
            } else if (widget->variable == variable) {
                return widget;
            }
        } else if (cell->widget_class == &ts_table_class) {
            if (T *found = FindEditor<T>(static_cast<TS_Table *>(cell), widget_class, variable)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Drawing comes last so that ScreenText reads the screen as it stands after the events were
// handled.
void Dispatch() {
    TS_DispatchEvents();
    TS_DispatchEvents();
    TS_DrawDesktop();
}

// All presses are queued first and handled together, so the screen is drawn once and not after
// each press.
void Press(SDL_Scancode scancode, int times = 1) {
    for (int i = 0; i < times; ++i) {
        tamber_test::PushKey(scancode);
    }
    Dispatch();
}

// The first row at or below from that shows text, or -1.
int RowOf(const std::string &text, int from = 0) {
    // Matching is case-sensitive and takes any part of a row. Passing the row after a previous hit
    // finds the next one strictly below it.
    for (int y = from; y < TS_SCREEN_H; ++y) {
        if (ScreenText(y).find(text) != std::string::npos) {
            return y;
        }
    }
    return -1;
}

class MouseDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running without a screen.
        ASSERT_TRUE(screen_.ok());
        // Shift changes whether duplicates are cleared, so no modifier may carry over from one
        // test to the next. TearDown resets it again in case an assertion ended a test while Shift
        // was set.
        SDL_SetModState(KMOD_NONE);
    }
    void TearDown() override {
        SDL_SetModState(KMOD_NONE);
        tamber_test::CloseWindows();
        initial_values.Restore();
    }

    static TS_Window *OpenMain(int game = ZARN) {
        BindAndLoad(game);
        return tamber_test::OpenDialog(OpenMouseDialog);
    }

    // Selects the field, opens its prompt and presses the SDL mouse button.
    static void Assign(TS_Window *window, TS_MouseInput *input, int sdl_button) {
        // A failed assertion here returns only from Assign, and the calling test goes on. These
        // macros also require the function to return void.
        ASSERT_EQ(TS_SelectWidget(window, input), 1);
        // The count before and after Return shows that the prompt really opened. Without it, the
        // button would go to the window underneath.
        const int windows = TS_NumWindows();
        Press(SDL_SCANCODE_RETURN);
        ASSERT_EQ(TS_NumWindows(), windows + 1);
        tamber_test::PushMouseButton(sdl_button);
        Dispatch();
        ASSERT_EQ(TS_GetActiveWindow(), window);
    }

    // Constructed before SetUp and destroyed after TearDown, so the screen is still there while
    // the windows are being closed.
    tamber_test::HeadlessScreen screen_;
};

TEST_F(MouseDialogTest, MainWindowShowsItsRowsInOrder) {
    TS_Window *window = OpenMain();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, "Mouse configuration");
    EXPECT_EQ(window->help_url, M_HelpPageURL("setup-mouse"));
    EXPECT_EQ(window->columns, 2);

    auto *test = static_cast<TS_WindowAction *>(window->actions[TS_WINDOW_CENTER]);
    ASSERT_NE(test, nullptr);
    // Must hold before label and key are read, because the cast above does not check the type.
    ASSERT_EQ(test->widget_class, &ts_window_action_class);
    EXPECT_EQ(test->label, "Test");
    EXPECT_EQ(test->key, 't');

    // Each row below the one before, with the values it shows for the defaults.
    const std::pair<const char *, const char *> rows[] = {
        {"Enable mouse", "(\u2022) Enable mouse"},
        {"Allow vertical mouse movement", "( ) Allow vertical mouse movement"},
        {"Grab mouse in windowed mode", "(\u2022) Grab mouse in windowed mode"},
        {"Double click acts as \"use\"", "(\u2022) Double click acts as \"use\""},
        {"Mouse motion", "Mouse motion"},
        {"Speed (h/turn)", " 5 "},
        {"Speed (h/strafe)", " 5 "},
        {"Acceleration (h)", "2.0"},
        {"Acceleration threshold (h)", "10"},
        {"Speed (v)", " 5 "},
        {"Acceleration (v)", "1.0"},
        {"Acceleration threshold (v)", " 0 "},
        {"Buttons", "Buttons"},
        {"Fire/Attack", "LEFT"},
        {"Use", "(none)"},
        {"More controls...", "More controls..."},
    };
    int previous = RowOf("Mouse configuration");
    ASSERT_GE(previous, 0);
    // Each search starts below the previous hit, which proves the order and also keeps a short
    // label such as "Use" from matching further up. Blanks around a number, as in " 5 ", keep it
    // from matching part of a longer one.
    for (const auto &[label, shown] : rows) {
        SCOPED_TRACE(label);
        const int row = RowOf(label, previous + 1);
        ASSERT_GT(row, previous);
        const std::string text = ScreenText(row);
        EXPECT_NE(text.find(shown), std::string::npos) << text;
        // Check boxes, headings and the button contain their label in the shown text, so a
        // left-to-right comparison makes sense only for the other rows.
        if (std::string(shown).find(label) == std::string::npos) {
            EXPECT_LT(text.find(label), text.find(shown)) << text;  // the value right of its label
        }
        previous = row;
    }
    EXPECT_GE(RowOf("T=Test"), 0);
}

// Each check box edits its own variable; "Allow vertical mouse movement" is ticked
// while novert is 0.
TEST_F(MouseDialogTest, CheckBoxesEditTheirVariables) {
    struct Case {
        const char *label;
        int *variable;
    };
    const Case cases[] = {
        {"Enable mouse", &use_mouse},
        {"Allow vertical mouse movement", &novert},
        {"Grab mouse in windowed mode", &grabmouse},
        {"Double click acts as \"use\"", &dclick_use},
    };
    TS_Window *window = OpenMain();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto *box = FindEditor<TS_CheckBox>(window, &ts_checkbox_class, c.variable);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->label, c.label);
        EXPECT_EQ(box->inverted, c.variable == &novert);
        ASSERT_EQ(TS_SelectWidget(window, box), 1);
        Press(SDL_SCANCODE_SPACE);
        // All four variables start at 1, so one press takes each to 0. For novert that means the
        // box becomes ticked, because it is inverted.
        EXPECT_EQ(*c.variable, 0);
        const char *mark = c.variable == &novert ? "(\u2022) " : "( ) ";
        EXPECT_GE(RowOf(std::string(mark) + c.label), 0);
        for (const Case &other : cases) {
            if (other.variable != c.variable) {
                // Boxes earlier in the array were already switched to 0 and later ones still hold
                // 1. At "Grab mouse in windowed mode", use_mouse and novert are 0 and dclick_use
                // is 1.
                EXPECT_EQ(*other.variable, &other < &c ? 0 : 1);
            }
        }
    }
}

// The spin controls keep each value within its range.
TEST_F(MouseDialogTest, SpinControlsStayWithinTheirRanges) {
    // Exactly one of the two pointers is set, and it decides both how the value is read and the
    // size of a step.
    struct Case {
        const char *label;
        int *int_variable;
        float *float_variable;
        float min, max;
    };
    const Case cases[] = {
        {"Speed (h/turn)", &mouse_sensitivity, nullptr, 0, 255},
        {"Speed (h/strafe)", &mouse_sensitivity_x2, nullptr, 0, 255},
        {"Acceleration (h)", nullptr, &mouse_acceleration, 1.0f, 5.0f},
        {"Acceleration threshold (h)", &mouse_threshold, nullptr, 0, 32},
        {"Speed (v)", &mouse_sensitivity_y, nullptr, 0, 255},
        {"Acceleration (v)", nullptr, &mouse_acceleration_y, 1.0f, 5.0f},
        {"Acceleration threshold (v)", &mouse_threshold_y, nullptr, 0, 32},
    };
    TS_Window *window = OpenMain();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const void *variable = c.int_variable != nullptr ? static_cast<void *>(c.int_variable)
                                                         : static_cast<void *>(c.float_variable);
        auto *spin = FindEditor<TS_SpinControl>(window, &ts_spincontrol_class, variable);
        ASSERT_NE(spin, nullptr);
        ASSERT_EQ(TS_SelectWidget(window, spin), 1);
        auto value = [&] {
            return c.int_variable != nullptr ? static_cast<float>(*c.int_variable) : *c.float_variable;
        };

        // More presses than any range needs: the longest way up is 250 steps, from 5 to 255, and
        // the way back down is 254. The surplus presses push against the limit.
        Press(SDL_SCANCODE_RIGHT, 300);
        EXPECT_FLOAT_EQ(value(), c.max);
        Press(SDL_SCANCODE_LEFT);
        // One step is 1 for whole numbers and 0.1 for accelerations, so the results are 254, 31 or
        // about 4.9. The tolerance covers float rounding.
        EXPECT_NEAR(value(), c.max - (c.int_variable != nullptr ? 1.0f : 0.1f), 1e-4);
        Press(SDL_SCANCODE_LEFT, 300);
        EXPECT_FLOAT_EQ(value(), c.min);
    }
}

// Giving "Use" the right button takes it from "Fire/Attack" but not from the automap
// bindings; with Shift held when the prompt opens nothing is taken.
TEST_F(MouseDialogTest, UseTakesItsButtonFromFireUnlessShiftIsHeld) {
    TS_Window *window = OpenMain();
    auto *use = FindEditor<TS_MouseInput>(window, &ts_mouseinput_class, &mouseb_use);
    ASSERT_NE(use, nullptr);

    mouseb_fire = 1;
    mouseb_mapzoomin = 1;
    // Shift must be down before Assign opens the prompt, and is released only after the button has
    // been stored.
    SDL_SetModState(KMOD_LSHIFT);
    Assign(window, use, SDL_BUTTON_RIGHT);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(mouseb_use, 1);
    EXPECT_EQ(mouseb_fire, 1);

    // Clearing the binding first makes sure that the 1 checked below comes from the second Assign
    // and not from the first.
    mouseb_use = -1;
    Assign(window, use, SDL_BUTTON_RIGHT);
    EXPECT_EQ(mouseb_use, 1);
    EXPECT_EQ(mouseb_fire, -1);
    EXPECT_EQ(mouseb_mapzoomin, 1);
    const std::string fire_row = ScreenText(RowOf("Fire/Attack"));
    EXPECT_NE(fire_row.find("(none)"), std::string::npos) << fire_row;
    const std::string use_row = ScreenText(RowOf("Use", RowOf("Fire/Attack") + 1));
    EXPECT_NE(use_row.find("RIGHT"), std::string::npos) << use_row;
}

// What the window changes is what the files hold after saving.
TEST_F(MouseDialogTest, EditsAreSaved) {
    TS_Window *window = OpenMain();
    ASSERT_EQ(TS_SelectWidget(window, FindEditor<TS_CheckBox>(window, &ts_checkbox_class, &use_mouse)), 1);
    Press(SDL_SCANCODE_SPACE);
    ASSERT_EQ(TS_SelectWidget(window,
                              FindEditor<TS_SpinControl>(window, &ts_spincontrol_class, &mouse_sensitivity)),
              1);
    Press(SDL_SCANCODE_RIGHT, 3);
    ASSERT_EQ(TS_SelectWidget(window,
                              FindEditor<TS_SpinControl>(window, &ts_spincontrol_class, &mouse_acceleration)),
              1);
    Press(SDL_SCANCODE_RIGHT);
    // SDL's X1 is button 4 and is stored as 5. Fire holds 0, a different button, so it must be
    // saved unchanged.
    Assign(window, FindEditor<TS_MouseInput>(window, &ts_mouseinput_class, &mouseb_use), SDL_BUTTON_X1);

    const auto saved = Saved();
    const std::pair<const char *, const char *> expected[] = {
        {"use_mouse", "0"},  {"mouse_sensitivity", "8"}, {"mouse_acceleration", "2.100000"},
        {"mouseb_use", "5"}, {"mouseb_fire", "0"},       {"mouse_sensitivity_x2", "5"},
    };
    for (const auto &[name, value] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(saved.count(name), 1u);
        EXPECT_EQ(saved.at(name), value);
    }
}

TEST_F(MouseDialogTest, MoreControlsOpensTheAdditionalButtons) {
    TS_Window *window = OpenMain();
    TS_Button *more = nullptr;
    for (TS_Widget *cell : window->widgets) {
        if (TS_TableCellIsWidget(cell) && cell->widget_class == &ts_button_class) {
            more = static_cast<TS_Button *>(cell);
        }
    }
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->label, "More controls...");
    ASSERT_EQ(TS_SelectWidget(window, more), 1);
    Press(SDL_SCANCODE_RETURN);
    TS_Window *extra = TS_GetActiveWindow();
    // The new window has to be on top before Escape is sent, since the key goes to the active
    // window and must close only that one.
    ASSERT_NE(extra, window);
    EXPECT_EQ(extra->title, "Additional mouse buttons");
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_GetActiveWindow(), window);
}

// "Test" (the T key) starts the game on the current settings with -testcontrols and
// comes back to the window.
TEST_F(MouseDialogTest, TestActionStartsTheGameToTestTheControls) {
    TS_Window *window = OpenMain();
    const std::filesystem::path log = TestDir() / "game-args.txt";
    const std::filesystem::path game = TestDir() / GetGameExecutable();
    // A shell script takes the game's place. It strips the leading "@" from its first argument,
    // which leaves the path of a response file, and copies that file's contents to the log. An
    // argument of "@/tmp/args" thus reads /tmp/args.
    WriteFile(game, "#!/bin/sh\nresponse=\"${1#@}\"\ncat \"$response\" > '" + log.string() + "'\n");
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    // Set after OpenMain, because BindAndLoad would put the default back. The check at the end
    // shows that the test run leaves unsaved settings alone.
    mouse_sensitivity = 42;

    Press(SDL_SCANCODE_T);

    // Read straight after the key press, so this relies on the action waiting until the script has
    // ended.
    const std::string args = ReadFile(log);
    EXPECT_NE(args.find("-testcontrols"), std::string::npos) << args;
    EXPECT_NE(args.find("-config"), std::string::npos) << args;
    EXPECT_EQ(TS_GetActiveWindow(), window);
    EXPECT_EQ(mouse_sensitivity, 42);
    EXPECT_FALSE(std::filesystem::exists("main.cfg"));  // the user's files are not written
}

// Per game: which label edits which variable, two pairs to a row, the automap table
// after its separator, and each field's "set" clearing within its own group.
struct ExtraCase {
    int game;
    // Listed in display order, left to right and then down, because the test compares the whole
    // sequence.
    std::vector<std::pair<std::string, int *>> fields;  // before the automap ones
};

const std::vector<std::pair<std::string, int *>> COMMON_FIELDS = {
    {"Move forward", &mouseb_forward},       {"Strafe left", &mouseb_strafeleft},
    {"Move backward", &mouseb_backward},     {"Strafe right", &mouseb_straferight},
    {"Previous weapon", &mouseb_prevweapon}, {"Strafe on", &mouseb_strafe},
    {"Next weapon", &mouseb_nextweapon},     {"Run", &mouseb_speed},
};

const std::vector<std::pair<std::string, int *>> MAP_FIELDS = {
    {"Zoom in", &mouseb_mapzoomin},
    {"Zoom out", &mouseb_mapzoomout},
    {"Max zoom out", &mouseb_mapmaxzoom},
    {"Toggle follow", &mouseb_mapfollow},
};

// Appends to a copy, so COMMON_FIELDS stays the same for every game. The game's own fields always
// follow the eight common ones.
std::vector<std::pair<std::string, int *>> With(std::vector<std::pair<std::string, int *>> more) {
    std::vector<std::pair<std::string, int *>> fields = COMMON_FIELDS;
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

const ExtraCase EXTRA_CASES[] = {
    {ZARN, With({{"Quick Reverse", &mouseb_reverse},
                 {"Mouse Look [*]", &mouseb_mouselook},
                 {"Jump [*]", &mouseb_jump}})},
    {GRAVANE, With({{"Mouselook", &mouseb_mouselook},
                    {"Inventory left", &mouseb_invleft},
                    {"Inventory right", &mouseb_invright},
                    {"Use artifact", &mouseb_useartifact}})},
    {VARKA, With({{"Mouselook", &mouseb_mouselook},
                  {"Inventory left", &mouseb_invleft},
                  {"Inventory right", &mouseb_invright},
                  {"Use artifact", &mouseb_useartifact},
                  {"Jump", &mouseb_jump}})},
    {KESTEL, With({{"Mouselook", &mouseb_mouselook},
                   {"Inventory left", &mouseb_invleft},
                   {"Inventory right", &mouseb_invright},
                   {"Use inventory", &mouseb_invuse},
                   {"Jump", &mouseb_jump}})},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ExtraCase. Without it, failures would print the raw bytes of the parameter.
void PrintTo(const ExtraCase &test, std::ostream *os) {
    *os << GAME_NAMES[test.game];
}

// Adds a parameter to the existing fixture, so these tests share its screen, its cleanup and
// Assign.
class ExtraMouseButtonsTest : public MouseDialogTest, public testing::WithParamInterface<ExtraCase> {
  protected:
    TS_Window *OpenExtra() {
        BindAndLoad(GetParam().game);
        return tamber_test::OpenDialog(OpenExtraMouseButtonsDialog);
    }
};

TEST_P(ExtraMouseButtonsTest, ShowsTheGamesBindingsThenTheAutomapOnes) {
    TS_Window *window = OpenExtra();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, "Additional mouse buttons");
    EXPECT_EQ(window->help_url, M_HelpPageURL("setup-mouse"));
    EXPECT_NE(window->actions[TS_WINDOW_LEFT], nullptr);
    EXPECT_EQ(window->actions[TS_WINDOW_CENTER], nullptr);
    EXPECT_NE(window->actions[TS_WINDOW_RIGHT], nullptr);

    std::vector<std::pair<std::string, int *>> expected = GetParam().fields;
    expected.insert(expected.end(), MAP_FIELDS.begin(), MAP_FIELDS.end());
    std::vector<std::pair<std::string, int *>> actual;
    for (const ButtonField &field : Fields(window)) {
        // Pairs label and address, so a field that sits under the right label but edits the wrong
        // variable fails the comparison.
        actual.emplace_back(field.label, field.input->variable);
    }
    EXPECT_EQ(actual, expected);

    // Two pairs to a row, the separator between the two tables.
    const auto &fields = GetParam().fields;
    // The bound skips a field left alone in the last row. With eleven fields the pairs end at
    // indexes 8 and 9, and index 10 has no partner.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        SCOPED_TRACE(fields[i].first);
        EXPECT_EQ(RowOf(fields[i].first), RowOf(fields[i + 1].first));
    }
    const int last_row = RowOf(fields.back().first);
    const int automap = RowOf("Automap");
    EXPECT_GT(automap, last_row);
    EXPECT_EQ(RowOf("Zoom in"), automap + 1);
    // "Max zoom out" has a small z, so it cannot be mistaken for this label.
    EXPECT_EQ(RowOf("Zoom out"), automap + 1);
    EXPECT_EQ(RowOf("Toggle follow"), automap + 2);
}

// Every field stores through its prompt and takes the button from its own group only.
TEST_P(ExtraMouseButtonsTest, EachFieldClearsDuplicatesInItsGroup) {
    TS_Window *window = OpenExtra();
    // The fields are collected once and stay valid throughout, because only the prompt opens and
    // closes while this window remains.
    for (const ButtonField &field : Fields(window)) {
        SCOPED_TRACE(field.label);
        int *const variable = field.input->variable;
        for (int *member : BUTTON_GROUP) {
            *member = 11;
        }
        for (int *member : MAP_GROUP) {
            *member = 11;
        }
        *variable = -1;
        Assign(window, field.input, 10);  // the platform's button 10 is value 11
        EXPECT_EQ(*variable, 11);
        const bool map = InGroup(MAP_GROUP, variable);
        EXPECT_TRUE(map || InGroup(BUTTON_GROUP, variable));
        for (int *member : BUTTON_GROUP) {
            if (member != variable) {
                // A map field must leave the button group at 11, and a button field must empty it;
                // the loop over the map group checks the reverse.
                EXPECT_EQ(*member, map ? 11 : -1);
            }
        }
        for (int *member : MAP_GROUP) {
            if (member != variable) {
                EXPECT_EQ(*member, map ? -1 : 11);
            }
        }
    }
}

// Each game appears once in EXTRA_CASES, which keeps the generated test names unique.
INSTANTIATE_TEST_SUITE_P(Games, ExtraMouseButtonsTest, testing::ValuesIn(EXTRA_CASES),
                         [](const auto &info) { return std::string(GAME_NAMES[info.param.game]); });

// The main window's two fields belong to the button group too.
TEST_F(MouseDialogTest, MainWindowFieldsClearDuplicatesInTheButtonGroup) {
    TS_Window *window = OpenMain();
    const std::vector<ButtonField> fields = Fields(window);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].label, "Fire/Attack");
    EXPECT_EQ(fields[0].input->variable, &mouseb_fire);
    EXPECT_EQ(fields[1].label, "Use");
    EXPECT_EQ(fields[1].input->variable, &mouseb_use);
    for (const ButtonField &field : fields) {
        SCOPED_TRACE(field.label);
        for (int *member : BUTTON_GROUP) {
            *member = 2;
        }
        // Holds the same button as the whole button group but belongs to the automap, so it must
        // still be 2 after each assignment.
        mouseb_mapfollow = 2;
        *field.input->variable = -1;
        Assign(window, field.input, SDL_BUTTON_MIDDLE);
        for (int *member : BUTTON_GROUP) {
            // SDL's middle button is number 2 and is also stored as 2, so the chosen field gets
            // back the value the others have just lost.
            EXPECT_EQ(*member, member == field.input->variable ? 2 : -1);
        }
        EXPECT_EQ(mouseb_mapfollow, 2);
    }
}

}  // namespace
