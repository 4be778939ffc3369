// The start and level-warp window: its rows for each game, the warp kind and skill
// names following the chosen data file and class, and the "Select level" table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_steps.h"
#include "execute_game.h"
#include "execute_game_support.h"
#include "m_dirs.h"
#include "ts_checkbox.h"
#include "ts_dropdown.h"
#include "ts_inputbox.h"
#include "warp.h"

namespace {

using namespace execute_game_test;
using Cells = std::vector<std::vector<std::string>>;

using WarpTest = DialogTest;

// The window's level button ("Level warp" row).
TS_Button *WarpButton(TS_Window *window) {
    // The loop has no early exit, so with several matching buttons the last one in the window's
    // order is returned. Matching goes by the start of the label ("E1M1", "MAP01") or a lone "?",
    // so the same helper works for both warp kinds.
    TS_Button *found = nullptr;
    for (TS_Button *button : WidgetsOf<TS_Button>(window, &ts_button_class)) {
        if (button->label.starts_with("E") || button->label.starts_with("MAP") || button->label == "?") {
            found = button;
        }
    }
    return found;
}

// Finds the dropdown by the address of the variable it edits, not by its place or text. A null
// result means the window has no such row, which some tests expect, so callers that need the
// dropdown assert on it first.
TS_DropdownList *DropdownFor(TS_Window *window, int *variable) {
    for (TS_DropdownList *dropdown : WidgetsOf<TS_DropdownList>(window, &ts_dropdown_class)) {
        if (dropdown->variable == variable) {
            return dropdown;
        }
    }
    return nullptr;
}

// The table of the "Select level" window.
TS_Table *LevelTable(TS_Window *window) {
    for (TS_Widget *cell : window->widgets) {
        // A cell need not hold a widget, so this check has to come before the class is read. The
        // search covers the window's own cells and does not descend into nested tables.
        if (TS_TableCellIsWidget(cell) && cell->widget_class == &ts_table_class) {
            return static_cast<TS_Table *>(cell);
        }
    }
    return nullptr;
}

// Picks entry index of a dropdown through its popup, as the user does.
void Choose(TS_Window *window, TS_DropdownList *dropdown, int index) {
    TS_SelectWidget(window, dropdown);
    TS_DrawDesktop();
    Press(SDL_SCANCODE_RETURN);
    // The popup is taken to open on the current entry, so the distance is counted from the
    // variable's value. From 1 to 3 this loop presses Down twice and the next does nothing; from 3
    // to 0 only the next one runs, pressing Up three times. When index is already current, neither
    // runs and Enter confirms the same entry.
    for (int i = *dropdown->variable; i < index; ++i) {
        Press(SDL_SCANCODE_DOWN);
    }
    for (int i = *dropdown->variable; i > index; --i) {
        Press(SDL_SCANCODE_UP);
    }
    Press(SDL_SCANCODE_RETURN);
}

// Opens the server and the level-warp window for different games and checks the drawn text first,
// then the dropdown that holds the game type.
TEST_F(WarpTest, RowsOfEachGameAndWindow) {
    struct Case {
        const char *name;
        Game game;
        bool server;
        // Texts expected besides common_rows, which are checked for every case.
        std::vector<std::string> shown;
        std::vector<std::string> not_shown;
        int game_types;  // entries of the game type dropdown; 0: no such row
        // The game type row then edits kestel_deathmatch instead of game_type, and game_types
        // merely has to be nonzero for that branch to be reached.
        bool kestel_kinds;
    };
    // Serves both ways: as rows the server windows must show and as rows the warp windows must
    // not. The mark in front of the last text also pins the default, registration switched on.
    const std::vector<std::string> server_rows = {
        "Game type", "Time limit", "minutes", "Advanced", "UDP port", "(•) Register with master server"};
    const std::vector<std::string> common_rows = {"Game",
                                                  "Skill",
                                                  "Level warp",
                                                  "Monster options",
                                                  "(•) Monsters enabled",
                                                  "( ) Fast monsters",
                                                  "( ) Respawning monsters",
                                                  "Add extra parameters...",
                                                  "ESC=Close",
                                                  "W=Add WADs",
                                                  "F10=Start"};
    const Case cases[] = {
        {"first game, server", ZARN, true, server_rows, {"Character class"}, 4, false},
        {"first game, warp", ZARN, false, {}, server_rows, 0, false},
        {"second game, server", GRAVANE, true, server_rows, {"Character class"}, 2, false},
        {"third game, server", VARKA, true, {"Character class"}, {}, 2, false},
        {"third game, warp", VARKA, false, {"Character class"}, server_rows, 0, false},
        {"fourth game, server", KESTEL, true, server_rows, {"Character class"}, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run in one process. A window left open by the previous case could supply text
        // that this case expects, or text that it forbids.
        CloseWindows();
        ChooseGame(c.game, {});
        if (c.server) {
            OpenStartGameDialog(nullptr, nullptr);
        } else {
            OpenLevelWarpDialog(nullptr, nullptr);
        }
        TS_Window *window = TS_GetActiveWindow();
        // Shown looks at the screen, so the new window has to be drawn before its rows are
        // checked.
        TS_DrawDesktop();
        EXPECT_EQ(window->title, c.server ? "Start multiplayer game" : "Level Warp");
        EXPECT_EQ(window->help_url, M_HelpPageURL(c.server ? "setup-multi-start" : "setup-level-warp"));
        for (const std::string &text : common_rows) {
            EXPECT_TRUE(Shown(text)) << text << "\n" << Screen();
        }
        for (const std::string &text : c.shown) {
            EXPECT_TRUE(Shown(text)) << text << "\n" << Screen();
        }
        for (const std::string &text : c.not_shown) {
            EXPECT_FALSE(Shown(text)) << text << "\n" << Screen();
        }
        // Both lookups are made for every case: the warp window must have neither dropdown, and a
        // server window exactly one of the two.
        TS_DropdownList *game_type = DropdownFor(window, &multiplayer_settings.game_type);
        TS_DropdownList *kestel_kind = DropdownFor(window, &multiplayer_settings.kestel_deathmatch);
        if (c.game_types == 0) {
            EXPECT_EQ(game_type, nullptr);
            EXPECT_EQ(kestel_kind, nullptr);
        } else if (c.kestel_kinds) {
            EXPECT_EQ(game_type, nullptr);
            ASSERT_NE(kestel_kind, nullptr);
            EXPECT_EQ(kestel_kind->num_values, 2);
            EXPECT_STREQ(kestel_kind->values[1], "Items respawn");
        } else {
            EXPECT_EQ(kestel_kind, nullptr);
            ASSERT_NE(game_type, nullptr);
            EXPECT_EQ(game_type->num_values, c.game_types);
            // The last entry tells the lists apart: with 4 types values[3] is "Deathmatch 3.0",
            // with 2 types values[1] is "Deathmatch".
            EXPECT_STREQ(game_type->values[c.game_types - 1],
                         c.game_types == 4 ? "Deathmatch 3.0" : "Deathmatch");
        }
    }
}

// The inverted boxes tick while their variable is 0; the number fields edit theirs.
TEST_F(WarpTest, ServerOptionsEditTheSettings) {
    ChooseGame(ZARN, {"zarn.wad"});
    TS_Window *window = tamber_test::OpenDialog(OpenStartGameDialog);

    // One Space on each box flips its variable from 0 to 1. For the inverted boxes, "Monsters
    // enabled" and "Register with master server", that same change removes the tick, which the
    // text checks below confirm.
    for (TS_CheckBox *box : WidgetsOf<TS_CheckBox>(window, &ts_checkbox_class)) {
        TS_SelectWidget(window, box);
        TS_DrawDesktop();
        Press(SDL_SCANCODE_SPACE);
    }
    EXPECT_EQ(multiplayer_settings.no_monsters, 1);
    EXPECT_EQ(multiplayer_settings.fast_monsters, 1);
    EXPECT_EQ(multiplayer_settings.respawn_monsters, 1);
    EXPECT_EQ(multiplayer_settings.private_server, 1);
    EXPECT_TRUE(Shown("( ) Monsters enabled"));
    EXPECT_TRUE(Shown("( ) Register with master server"));

    const std::vector<TS_InputBox *> numbers = WidgetsOf<TS_InputBox>(window, &ts_int_inputbox_class);
    // Asserted before indexing. The order is that of the window: the time limit first, the port
    // second.
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0]->int_variable, &multiplayer_settings.time_limit);
    EXPECT_EQ(numbers[0]->size, 2);
    EXPECT_EQ(numbers[1]->int_variable, &multiplayer_settings.udp_port);
    EXPECT_EQ(numbers[1]->size, 5);
    TS_SelectWidget(window, numbers[1]);
    TS_DrawDesktop();
    // Enter starts editing the field and the second Enter stores the number, so the variable is
    // checked after both.
    Press(SDL_SCANCODE_RETURN);
    Type("5029");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(multiplayer_settings.udp_port, 5029);

    // The settings must also reach the game's arguments, in this order. The skill is stored as an
    // index from 0 but passed counting from 1, so the untouched index 2 gives "-skill 3". The time
    // limit was not changed and adds no argument.
    EXPECT_EQ(StartGameLines(true),
              (std::vector<std::string>{"-iwad zarn.wad", "-skill 3", "-nomonsters", "-fast", "-respawn",
                                        "-warp 1 1", "-server", "-port 5029", "-privateserver"}));
}

// Offered in table order: zarn2.wad (by map), zarn.wad (by episode), zarn1.wad (by
// episode), tulk.wad (by episode, its own skill names).
TEST_F(WarpTest, DataFileDecidesWarpKindAndSkillNames) {
    ChooseGame(ZARN, {"zarn2.wad", "zarn.wad", "zarn1.wad", "tulk.wad"});
    TS_Window *window = tamber_test::OpenDialog(OpenLevelWarpDialog);
    TS_DropdownList *game = DropdownFor(window, &multiplayer_settings.iwad_index);
    TS_DropdownList *skill = DropdownFor(window, &multiplayer_settings.skill);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(skill, nullptr);
    ASSERT_EQ(game->num_values, 4);
    EXPECT_EQ(WarpButton(window)->label, "MAP01");
    // Kind 1 goes with levels named by map alone, as the label "MAP01" shows.
    EXPECT_EQ(multiplayer_settings.warp_kind, 1);
    // Kept as a string of its own because the dropdown is given another list of names when the
    // data file changes; later steps compare against this text.
    const std::string zarn_skill = skill->values[2];

    // The steps run in order on one open window, so each starts from the file and warp that the
    // one before left behind.
    struct Step {
        const char *name;
        int choice;                // index in the game dropdown
        const char *file;          // the data file written afterwards
        int set_episode, set_map;  // the warp chosen before the change; 0: leave it
        const char *label;         // the warp afterwards
        bool tulk_skills;
    };
    // Only a change of warp kind resets the level. MAP17 becomes E1M1 when zarn.wad is chosen;
    // E3M5, set before the second step, survives both zarn1.wad and tulk.wad because all of these
    // go by episode; going back to zarn2.wad gives MAP01.
    const Step steps[] = {
        {"map to episode resets the warp", 1, "zarn.wad", 0, 17, "E1M1", false},
        {"episode to episode keeps even a level the new file lacks", 2, "zarn1.wad", 3, 5, "E3M5", false},
        {"the tulk file has skill names of its own", 3, "tulk.wad", 0, 0, "E3M5", true},
        {"episode to map resets the warp", 0, "zarn2.wad", 0, 0, "MAP01", false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Written straight into the settings before the file is chosen, so that the change of file
        // finds a level other than the first and a reset can be told from a level that was kept.
        if (step.set_map != 0) {
            multiplayer_settings.warp_episode = step.set_episode;
            multiplayer_settings.warp_map = step.set_map;
        }
        Choose(window, game, step.choice);
        // If the popup were still open, the keys of the next step would go to it instead of the
        // window.
        ASSERT_EQ(TS_GetActiveWindow(), window);
        EXPECT_STREQ(multiplayer_settings.iwad_file, step.file);
        EXPECT_EQ(WarpButton(window)->label, step.label);
        EXPECT_EQ(skill->num_values, 5);
        // Compares the text, not the pointer. The last step also shows that the usual names return
        // once the tulk file is left.
        EXPECT_EQ(std::string(skill->values[2]) != zarn_skill, step.tulk_skills) << skill->values[2];
        EXPECT_EQ(multiplayer_settings.skill, 2);  // the chosen skill stays
    }
}

TEST_F(WarpTest, ClassDecidesTheThirdGamesSkillNames) {
    ChooseGame(VARKA, {"varka.wad"});
    TS_Window *window = tamber_test::OpenDialog(OpenStartGameDialog);
    TS_DropdownList *player_class = DropdownFor(window, &multiplayer_settings.player_class);
    TS_DropdownList *skill = DropdownFor(window, &multiplayer_settings.skill);
    ASSERT_NE(player_class, nullptr);
    ASSERT_NE(skill, nullptr);
    EXPECT_STREQ(player_class->values[0], "Fighter");
    EXPECT_STREQ(player_class->values[1], "Cleric");
    EXPECT_STREQ(player_class->values[2], "Mage");

    std::vector<std::string> names;
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        Choose(window, player_class, c);
        EXPECT_EQ(multiplayer_settings.player_class, c);
        // Compares pointers: the dropdown must use the very array that SkillNamesFor returns for
        // this file and class.
        EXPECT_EQ(skill->values, SkillNamesFor("varka.wad", c));
        // The name of the last skill stands for the whole list when the three classes are compared
        // below.
        names.push_back(skill->values[4]);
        TS_DrawDesktop();
        EXPECT_TRUE(Shown(skill->values[2]));
    }
    // Three different lists, none of them another game's.
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    EXPECT_NE(names[0], names[2]);
}

TEST_F(WarpTest, SkillListsAreFiveDistinctNamesPerGame) {
    struct Case {
        Game game;
        const char *wad;
        int player_class;
    };
    const Case cases[] = {{ZARN, "zarn.wad", 0},      {ZARN, "tulk.wad", 0},   {GRAVANE, "gravane.wad", 0},
                          {KESTEL, "kestel1.wad", 0}, {VARKA, "varka.wad", 0}, {VARKA, "varka.wad", 1},
                          {VARKA, "varka.wad", 2}};
    std::vector<const char **> lists;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wad);
        // SkillNamesFor takes the file and the class but not the game, so the game is chosen
        // beforehand.
        ChooseGame(c.game, {});
        const char **names = SkillNamesFor(c.wad, c.player_class);
        for (const char **other : lists) {
            // Compares addresses, so each case must have an array of its own; the texts are
            // compared within a list, not between lists.
            EXPECT_NE(names, other);
        }
        lists.push_back(names);
        for (int i = 0; i < NUM_SKILLS; ++i) {
            ASSERT_NE(names[i], nullptr);
            EXPECT_GT(std::string(names[i]).size(), 0u);
            // Compares each name with those before it, so every pair is met once: for i = 3 the
            // names 0, 1 and 2.
            for (int j = 0; j < i; ++j) {
                EXPECT_STRNE(names[i], names[j]);
            }
        }
    }
}

TEST_F(WarpTest, SelectLevelOffersTheLevelsOfTheChosenFile) {
    struct Case {
        const char *name;
        Game game;
        const char *wad;
        // By episode there is a column for each episode. For maps alone the table has 6 columns
        // even when the maps fill just four, the rest staying empty.
        int columns;
        // An empty string is a cell without a level, such as the place of E6M4 in an episode of
        // three maps. Rows below those listed are covered only by the count in rows.
        Cells first_rows;  // the table's rows from the top
        std::size_t rows;
    };
    // For maps alone the number is 10 times the column plus the row, with columns counted from 0
    // and rows from 1: MAP23 is in column 2, row 3. With 32 maps, column 3 therefore ends after
    // its second row; with 34, after its fourth.
    const Case cases[] = {
        {"second game, retail: the sixth episode has three maps",
         GRAVANE,
         "gravane.wad",
         6,
         {{" E1M1 ", " E2M1 ", " E3M1 ", " E4M1 ", " E5M1 ", " E6M1 "},
          {" E1M2 ", " E2M2 ", " E3M2 ", " E4M2 ", " E5M2 ", " E6M2 "},
          {" E1M3 ", " E2M3 ", " E3M3 ", " E4M3 ", " E5M3 ", " E6M3 "},
          {" E1M4 ", " E2M4 ", " E3M4 ", " E4M4 ", " E5M4 ", ""}},
         9},
        {"second game, shareware: one episode",
         GRAVANE,
         "gravane1.wad",
         1,
         {{" E1M1 "},
          {" E1M2 "},
          {" E1M3 "},
          {" E1M4 "},
          {" E1M5 "},
          {" E1M6 "},
          {" E1M7 "},
          {" E1M8 "},
          {" E1M9 "}},
         9},
        {"tulk: five maps of one episode",
         ZARN,
         "tulk.wad",
         1,
         {{" E1M1 "}, {" E1M2 "}, {" E1M3 "}, {" E1M4 "}, {" E1M5 "}},
         5},
        {"maps alone: column c holds maps 10c+1 to 10c+10",
         ZARN,
         "zarn2.wad",
         6,
         {{" MAP01 ", " MAP11 ", " MAP21 ", " MAP31 ", "", ""},
          {" MAP02 ", " MAP12 ", " MAP22 ", " MAP32 ", "", ""},
          {" MAP03 ", " MAP13 ", " MAP23 ", "", "", ""}},
         10},
        {"the fourth game's 34 maps",
         KESTEL,
         "kestel1.wad",
         6,
         {{" MAP01 ", " MAP11 ", " MAP21 ", " MAP31 ", "", ""},
          {" MAP02 ", " MAP12 ", " MAP22 ", " MAP32 ", "", ""},
          {" MAP03 ", " MAP13 ", " MAP23 ", " MAP33 ", "", ""},
          {" MAP04 ", " MAP14 ", " MAP24 ", " MAP34 ", "", ""},
          {" MAP05 ", " MAP15 ", " MAP25 ", "", "", ""}},
         10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindows();
        ChooseGame(c.game, {c.wad});
        OpenLevelWarpDialog(nullptr, nullptr);
        // Opened on top of the warp window, so the active window is now the level table.
        OpenLevelSelectDialog(nullptr, nullptr);
        TS_Window *window = TS_GetActiveWindow();
        ASSERT_EQ(window->title, "Select level");
        TS_Table *table = LevelTable(window);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->columns, c.columns);
        const Cells cells = TableCells(table);
        EXPECT_EQ(cells.size(), c.rows);
        // Guards the indexing below, which would run past the end if the table had fewer rows than
        // the case lists.
        ASSERT_GE(cells.size(), c.first_rows.size());
        for (std::size_t r = 0; r < c.first_rows.size(); ++r) {
            EXPECT_EQ(cells[r], c.first_rows[r]) << "row " << r;
        }
    }
}

// Goes through the whole path by keyboard: Enter on the level button opens the table, the arrows
// move from the preselected level, and Enter stores the new one and returns to the warp window.
TEST_F(WarpTest, PickingALevelSetsTheWarpAndClosesTheTable) {
    struct Case {
        const char *name;
        const char *wad;
        int episode, map;                 // the warp before
        const char *preselected;          // the button selected on opening
        std::vector<SDL_Scancode> moves;  // then Enter
        int picked_episode, picked_map;
        const char *label;
        std::vector<std::string> warp_line;
    };
    // By episode, Right goes to the next episode and Down to the next map: E2M4, E3M4, E3M5. By
    // map, Down adds 1 and Right adds 10: MAP12, MAP13, MAP23, with the episode left at 1.
    const Case cases[] = {
        {"by episode",
         "zarn.wad",
         2,
         4,
         " E2M4 ",
         {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN},
         3,
         5,
         "E3M5",
         {"-warp 3 5"}},
        {"by map",
         "zarn2.wad",
         1,
         12,
         " MAP12 ",
         {SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT},
         1,
         23,
         "MAP23",
         {"-warp 23"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindows();
        ChooseGame(ZARN, {c.wad});
        OpenLevelWarpDialog(nullptr, nullptr);
        TS_Window *warp = TS_GetActiveWindow();
        // Set after the warp window is open but before Enter opens the table, which takes its
        // preselected button from these values.
        multiplayer_settings.warp_episode = c.episode;
        multiplayer_settings.warp_map = c.map;
        TS_SelectWidget(warp, WarpButton(warp));
        TS_DrawDesktop();
        Press(SDL_SCANCODE_RETURN);
        TS_Window *levels = TS_GetActiveWindow();
        ASSERT_EQ(levels->title, "Select level");
        TS_Widget *selected = TS_GetSelectedWidget(levels);
        ASSERT_NE(selected, nullptr);
        // The cast below is valid only for a button, so the class is asserted first.
        ASSERT_EQ(selected->widget_class, &ts_button_class);
        EXPECT_EQ(static_cast<TS_Button *>(selected)->label, c.preselected);
        for (SDL_Scancode move : c.moves) {
            Press(move);
        }
        Press(SDL_SCANCODE_RETURN);
        EXPECT_EQ(TS_GetActiveWindow(), warp);
        EXPECT_EQ(multiplayer_settings.warp_map, c.picked_map);
        EXPECT_EQ(multiplayer_settings.warp_episode, c.picked_episode);
        EXPECT_EQ(WarpButton(warp)->label, c.label);
        EXPECT_TRUE(Shown(std::string("Level warp  ") + c.label)) << Screen();
        const std::vector<std::string> lines = StartGameLines(false);
        // Without a server no network arguments follow, so the warp is the last line. By episode
        // it has two numbers, by map just one.
        EXPECT_EQ(lines.back(), c.warp_line[0]);
    }
}

}  // namespace
