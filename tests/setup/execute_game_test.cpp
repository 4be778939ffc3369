// The response files of the start, level-warp and join windows, the game choice they
// share, the two parameter windows and the join window, and the launch itself against
// the stand-in game.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "d_iwad.h"
#include "dialog_steps.h"
#include "execute_game.h"
#include "execute_game_support.h"
#include "m_config.h"
#include "m_dirs.h"
#include "ts_dropdown.h"
#include "ts_fileselect.h"
#include "ts_inputbox.h"
#include "warp.h"

namespace {

namespace fs = std::filesystem;
using namespace execute_game_test;
using Lines = std::vector<std::string>;
using tamber_test::ReadFile;
using tamber_test::TestDir;

using ExecuteGameTest = DialogTest;

// A start or a warp from its window: the window is opened (which fixes the data file
// and the warp kind), the settings are changed, and the lines are taken.
TEST_F(ExecuteGameTest, StartAndWarpLines) {
    // One visit to a window and the response file it must give. An empty wads list stands for
    // nothing installed; the game's fallback name is then written, as zarn.wad for ZARN.
    struct Case {
        const char *name;
        Game game;
        std::vector<std::string> wads;
        bool server;
        // Runs on the shared settings once the window is open, so a row can override what opening
        // set up.
        std::function<void(MultiplayerSettings &)> change;
        Lines expected;
    };
    // Rows without a change still need something to call: invoking an empty std::function throws
    // std::bad_function_call.
    const auto nothing = [](MultiplayerSettings &) {};
    const Case cases[] = {
        {"warp with the defaults, levels by episode",
         ZARN,
         {"zarn.wad"},
         false,
         nothing,
         {"-iwad zarn.wad", "-skill 3", "-warp 1 1"}},
        {"warp with the defaults, levels by map",
         ZARN,
         {"zarn2.wad"},
         false,
         nothing,
         {"-iwad zarn2.wad", "-skill 3", "-warp 1"}},
        {"warp with nothing installed uses the fallback file",
         ZARN,
         {},
         false,
         nothing,
         {"-iwad zarn.wad", "-skill 3", "-warp 1 1"}},
        {"warp to a chosen level and skill",
         GRAVANE,
         {"gravane.wad"},
         false,
         [](MultiplayerSettings &s) {
             // The skill setting counts from zero while the command line counts from one, so 4 is
             // written as -skill 5. Episode and map are written unchanged, 6 and 3 giving -warp 6
             // 3.
             s.skill = 4;
             s.warp_episode = 6;
             s.warp_map = 3;
         },
         {"-iwad gravane.wad", "-skill 5", "-warp 6 3"}},
        {"warp leaves out every server line",
         ZARN,
         {"zarn.wad"},
         false,
         [](MultiplayerSettings &s) {
             // In a server start these three would give -deathmatch, -timer 5 and -privateserver.
             // A warp must drop them even though the settings hold them.
             s.game_type = 1;
             s.time_limit = 5;
             s.private_server = 1;
         },
         {"-iwad zarn.wad", "-skill 3", "-warp 1 1"}},
        {"monster options in their order",
         ZARN,
         {"zarn.wad"},
         false,
         [](MultiplayerSettings &s) {
             // Set in a different order from the one expected: the lines follow a fixed order,
             // -nomonsters, -fast, -respawn, and come between the skill and the warp.
             s.respawn_monsters = 1;
             s.no_monsters = 1;
             s.fast_monsters = 1;
         },
         {"-iwad zarn.wad", "-skill 3", "-nomonsters", "-fast", "-respawn", "-warp 1 1"}},
        {"server: deathmatch 2.0, ten minutes, no monsters, not registered",
         ZARN,
         {"zarn.wad"},
         true,
         [](MultiplayerSettings &s) {
             // The game type picks one switch: 1 gives -deathmatch, 2 gives -altdeath, 3 gives
             // -dm3, and the default gives no line. The time limit is written when positive, here
             // as -timer 10; the row with -3 expects no -timer.
             s.game_type = 2;
             s.time_limit = 10;
             s.no_monsters = 1;
             s.private_server = 1;
         },
         {"-iwad zarn.wad", "-skill 3", "-nomonsters", "-warp 1 1", "-server", "-port 2342", "-altdeath",
          "-timer 10", "-privateserver"}},
        {"server: co-operative on another port",
         ZARN,
         {"zarn.wad"},
         true,
         [](MultiplayerSettings &s) { s.udp_port = 5029; },
         {"-iwad zarn.wad", "-skill 3", "-warp 1 1", "-server", "-port 5029"}},
        {"server: deathmatch",
         ZARN,
         {"zarn.wad"},
         true,
         [](MultiplayerSettings &s) { s.game_type = 1; },
         {"-iwad zarn.wad", "-skill 3", "-warp 1 1", "-server", "-port 2342", "-deathmatch"}},
        {"server: deathmatch 3.0",
         ZARN,
         {"zarn.wad"},
         true,
         [](MultiplayerSettings &s) { s.game_type = 3; },
         {"-iwad zarn.wad", "-skill 3", "-warp 1 1", "-server", "-port 2342", "-dm3"}},
        {"server: a negative time limit is no limit",
         ZARN,
         {"zarn.wad"},
         true,
         [](MultiplayerSettings &s) { s.time_limit = -3; },
         {"-iwad zarn.wad", "-skill 3", "-warp 1 1", "-server", "-port 2342"}},
        {"fourth game: items respawn",
         KESTEL,
         {"kestel1.wad"},
         true,
         [](MultiplayerSettings &s) { s.kestel_deathmatch = 1; },
         {"-iwad kestel1.wad", "-skill 3", "-warp 1", "-server", "-port 2342", "-altdeath"}},
        {"fourth game: normal deathmatch writes no game type",
         KESTEL,
         {"kestel1.wad"},
         true,
         nothing,
         {"-iwad kestel1.wad", "-skill 3", "-warp 1", "-server", "-port 2342"}},
        {"third game: the character class after the skill",
         VARKA,
         {},
         true,
         [](MultiplayerSettings &s) {
             // Unlike the skill, the class is written without adding one: 2 gives -class 2. Its
             // line stands between -skill and -warp, and this game's levels go by map alone, so 40
             // is the single number after -warp.
             s.player_class = 2;
             s.warp_map = 40;
         },
         {"-iwad varka.wad", "-skill 3", "-class 2", "-warp 40", "-server", "-port 2342"}},
        {"extra parameters first, added files last",
         ZARN,
         {"zarn.wad"},
         true,
         [](MultiplayerSettings &s) {
             // The slots are filled back to front, yet the lines come out by slot number: 0 before
             // 3, and 1 before 4 for the added files. Unused slots write nothing. A parameter goes
             // out as typed, with its own quotes, while a path gets quotes put around it, and a
             // single -merge heads the list of files.
             s.extra_params[3] = "-nosound";
             s.extra_params[0] = "-file \"my maps.wad\"";
             s.added_wads[4] = "/games/more maps.wad";
             s.added_wads[1] = "/games/a.wad";
         },
         {"-file \"my maps.wad\"", "-nosound", "-iwad zarn.wad", "-skill 3", "-warp 1 1", "-server",
          "-port 2342", "-merge", "\"/games/a.wad\"", "\"/games/more maps.wad\""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's window has to go before the next game is chosen. Its settings must
        // not linger either: the row after the one with game_type 3 expects no -dm3.
        CloseWindows();
        ChooseGame(c.game, c.wads);
        if (c.server) {
            OpenStartGameDialog(nullptr, nullptr);
        } else {
            OpenLevelWarpDialog(nullptr, nullptr);
        }
        // Changing the settings earlier would let the opening of the window overwrite a row's warp
        // values.
        c.change(multiplayer_settings);
        // The whole list is compared, so a missing, extra or misplaced line fails the row, not
        // just a wrong one.
        EXPECT_EQ(StartGameLines(c.server), c.expected);
    }
}

TEST_F(ExecuteGameTest, JoinLines) {
    // No installed files are listed here: each row runs with none, so the data file written is the
    // game's fallback.
    struct Case {
        const char *name;
        Game game;
        std::function<void(MultiplayerSettings &)> change;
        Lines expected;
    };
    const Case cases[] = {
        {"address and data file",
         ZARN,
         [](MultiplayerSettings &) {},
         {"-connect 127.0.0.1:5000", "-iwad zarn.wad"}},
        {"third game: the class after the address",
         VARKA,
         [](MultiplayerSettings &s) { s.player_class = 1; },
         {"-connect 127.0.0.1:5000", "-class 1", "-iwad varka.wad"}},
        {"no skill, monsters, warp or server lines",
         GRAVANE,
         [](MultiplayerSettings &s) {
             // Values that a start or a warp would turn into lines. Joining must ignore them,
             // leaving just the address and the data file.
             s.skill = 0;
             s.no_monsters = 1;
             s.warp_kind = 0;
             s.game_type = 1;
         },
         {"-connect 127.0.0.1:5000", "-iwad gravane.wad"}},
        {"extra parameters, then the data file, then the added files",
         ZARN,
         [](MultiplayerSettings &s) {
             // Slot 9 is the last of the ten the window offers, so the whole range is read. Extra
             // parameters follow the address here, whereas in a start they come before everything
             // else.
             s.extra_params[9] = "-nomusic";
             s.added_wads[0] = "/games/x.wad";
         },
         {"-connect 127.0.0.1:5000", "-nomusic", "-iwad zarn.wad", "-merge", "\"/games/x.wad\""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindows();
        ChooseGame(c.game, {});
        OpenJoinGameDialog(nullptr, nullptr);
        // Filled in after the window is open and before the row's own change, so the rows share
        // one address and need to name just what differs.
        multiplayer_settings.connect_address = "127.0.0.1:5000";
        c.change(multiplayer_settings);
        EXPECT_EQ(JoinGameLines(), c.expected);
    }
}

// The game widget: a label for a single offered file (installed or the game's
// fallback), a dropdown for several, and the index corrected to a valid one.
TEST_F(ExecuteGameTest, GameWidgetOffersWhatIsInstalled) {
    struct Case {
        const char *name;
        Game game;
        std::vector<std::string> wads;
        // The choice left from earlier, with -1 for none yet. With two files the valid indexes are
        // 0 and 1: 1 is kept, while -1 and 2 both become 0. With a single file, 3 becomes 0 as
        // well.
        int index_before;
        // Whether a dropdown is expected; false stands for the plain label of a single file.
        bool dropdown;
        int index_after;
        const char *iwad_file;
        const char *shown;
    };
    const Case cases[] = {
        {"first game, nothing installed", ZARN, {}, -1, false, 0, "zarn.wad", "Zarn"},
        {"second game, nothing installed", GRAVANE, {}, -1, false, 0, "gravane.wad", "Gravane"},
        {"third game, nothing installed", VARKA, {}, -1, false, 0, "varka.wad", "Varka"},
        {"fourth game, nothing installed", KESTEL, {}, 3, false, 0, "kestel1.wad", "Kestel"},
        {"one installed", GRAVANE, {"gravane1.wad"}, -1, false, 0, "gravane1.wad", "Gravane Shareware"},
        {"several, first use",
         ZARN,
         {"zarn.wad", "tulk.wad"},
         -1,
         true,
         0,
         "zarn.wad",
         "Zarn: Collector's Edition"},
        {"several, earlier choice kept",
         ZARN,
         {"zarn.wad", "tulk.wad"},
         1,
         true,
         1,
         "tulk.wad",
         "Tulk: Ember of the Hollow King"},
        {"several, index past the end",
         ZARN,
         {"zarn.wad", "tulk.wad"},
         2,
         true,
         0,
         "zarn.wad",
         "Zarn: Collector's Edition"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindows();
        ChooseGame(c.game, c.wads);
        // Must be in place before the window opens, so that the game widget meets the old index
        // and has to correct it.
        multiplayer_settings.iwad_index = c.index_before;
        OpenJoinGameDialog(nullptr, nullptr);
        TS_DrawDesktop();
        int game_dropdowns = 0;
        for (TS_DropdownList *dropdown :
             WidgetsOf<TS_DropdownList>(TS_GetActiveWindow(), &ts_dropdown_class)) {
            // Dropdowns are told apart by the variable they write to, so one for another setting
            // adds 0 to the count and the game's own adds 1.
            game_dropdowns += dropdown->variable == &multiplayer_settings.iwad_index;
        }
        EXPECT_EQ(game_dropdowns, c.dropdown ? 1 : 0);
        EXPECT_EQ(multiplayer_settings.iwad_index, c.index_after);
        ASSERT_NE(multiplayer_settings.iwad_file, nullptr);
        EXPECT_STREQ(multiplayer_settings.iwad_file, c.iwad_file);
        // The row's label and its padding are part of the search, which ties the name to the Game
        // row rather than to text elsewhere on the screen.
        EXPECT_TRUE(Shown("Game                   " + std::string(c.shown))) << Screen();
    }
}

TEST_F(ExecuteGameTest, ChoosingAnotherDataFileChangesTheFileWritten) {
    ChooseGame(ZARN, {"zarn.wad", "zarn1.wad"});
    OpenJoinGameDialog(nullptr, nullptr);
    multiplayer_settings.connect_address = "127.0.0.1";
    TS_Window *window = TS_GetActiveWindow();
    // Using at() makes a missing dropdown an exception instead of a read past the end of the list.
    TS_DropdownList *game = WidgetsOf<TS_DropdownList>(window, &ts_dropdown_class).at(0);
    // The focus starts on the address field, so without this the Return below would begin an edit
    // there.
    TS_SelectWidget(window, game);
    Press(SDL_SCANCODE_RETURN);  // the popup, on the current entry
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TS_GetActiveWindow(), window);
    EXPECT_EQ(multiplayer_settings.iwad_index, 1);
    // The index moved from 0 to 1, and the lines follow it to zarn1.wad without the window being
    // opened again.
    EXPECT_EQ(JoinGameLines(), (Lines{"-connect 127.0.0.1", "-iwad zarn1.wad"}));
    EXPECT_TRUE(Shown("Zarn Shareware"));
}

TEST_F(ExecuteGameTest, JoinWindowRowsAndTheAddressFieldFirst) {
    // One game without character classes and one with them, so the class row is checked both ways.
    for (Game game : {ZARN, VARKA}) {
        SCOPED_TRACE(game);
        CloseWindows();
        ChooseGame(game, {});
        TS_Window *window = tamber_test::OpenDialog(OpenJoinGameDialog);
        ASSERT_EQ(window->title, "Join multiplayer game");
        EXPECT_EQ(window->help_url, M_HelpPageURL("setup-multi-join"));
        for (const char *text : {"Game", "Server", "Connect to address:", "Find server on Internet...",
                                 "Find server on local network...", "Add extra parameters...", "ESC=Close",
                                 "W=Add WADs", "F10=Connect"}) {
            EXPECT_TRUE(Shown(text)) << text << "\n" << Screen();
        }
        // One comparison covers both games: the row must show for VARKA and must be absent for
        // ZARN.
        EXPECT_EQ(Shown("Character class"), game == VARKA);

        // Typing goes straight into the address.
        Press(SDL_SCANCODE_RETURN);
        // No key has moved the focus since the window opened, so the text reaches the setting only
        // if the address field comes first.
        Type("127.0.0.1:2400");
        Press(SDL_SCANCODE_RETURN);
        EXPECT_EQ(multiplayer_settings.connect_address, "127.0.0.1:2400");
    }
}

TEST_F(ExecuteGameTest, JoinWithoutAnAddressOnlySaysSo) {
    ChooseGame(ZARN, {});
    OpenJoinGameDialog(nullptr, nullptr);
    TS_Window *window = TS_GetActiveWindow();
    // A launch would end this process, so reaching the checks below already shows that F10 stopped
    // at the message.
    Press(SDL_SCANCODE_F10);
    ASSERT_EQ(TS_NumWindows(), 2);
    EXPECT_FALSE(TS_GetActiveWindow()->title.has_value());
    EXPECT_TRUE(Shown("Please enter a server address"));
    EXPECT_TRUE(Shown("to connect to."));
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_GetActiveWindow(), window);
    EXPECT_FALSE(fs::exists(TestDir() / "game.log"));
}

TEST_F(ExecuteGameTest, ParameterWindowsFillTheirSlots) {
    ChooseGame(ZARN, {"zarn.wad"});
    OpenLevelWarpDialog(nullptr, nullptr);

    TS_DrawDesktop();
    Press(SDL_SCANCODE_W);
    TS_Window *wads = TS_GetActiveWindow();
    ASSERT_EQ(wads->title, "Add WADs");
    const std::vector<TS_FileSelector *> selectors = WidgetsOf<TS_FileSelector>(wads, &ts_fileselect_class);
    // Asserted rather than expected, because the loop below indexes the list up to the last slot.
    ASSERT_EQ(selectors.size(), 10u);
    for (int i = 0; i < NUM_ADDED_WADS; ++i) {
        // Addresses are compared, not texts: the slots may hold equal strings, and a selector
        // bound to the wrong one would go unnoticed.
        EXPECT_EQ(selectors[i]->inputbox->string_variable, &multiplayer_settings.added_wads[i]);
        EXPECT_EQ(selectors[i]->size, 60);
        EXPECT_STREQ(selectors[i]->prompt, "Select a WAD file");
        ASSERT_NE(selectors[i]->extensions, nullptr);
        EXPECT_STREQ(selectors[i]->extensions[0], "wad");
        EXPECT_STREQ(selectors[i]->extensions[1], "lmp");
        EXPECT_STREQ(selectors[i]->extensions[2], "deh");
        // The list of extensions ends with a null pointer, which is how its length is known.
        EXPECT_EQ(selectors[i]->extensions[3], nullptr);
    }
    // One step down from the first selector, so the path typed next belongs in slot 1 and slot 0
    // stays empty.
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    Type("/games/extra levels.wad");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(multiplayer_settings.added_wads[1], "/games/extra levels.wad");
    Press(SDL_SCANCODE_ESCAPE);

    OpenExtraParametersDialog(nullptr, nullptr);
    TS_DrawDesktop();
    TS_Window *extra = TS_GetActiveWindow();
    ASSERT_EQ(extra->title, "Extra command line parameters");
    const std::vector<TS_InputBox *> boxes = WidgetsOf<TS_InputBox>(extra, &ts_inputbox_class);
    ASSERT_EQ(boxes.size(), 10u);
    for (int i = 0; i < NUM_EXTRA_PARAMS; ++i) {
        EXPECT_EQ(boxes[i]->string_variable, &multiplayer_settings.extra_params[i]);
        EXPECT_EQ(boxes[i]->size, 70);
    }
    // The first box has the focus on opening, so this edit fills slot 0.
    Press(SDL_SCANCODE_RETURN);
    Type("-nomusic");
    Press(SDL_SCANCODE_RETURN);
    Press(SDL_SCANCODE_ESCAPE);

    // Closing the windows kept everything: reopening shows it again.
    OpenAddWadsDialog(nullptr, nullptr);
    TS_DrawDesktop();
    EXPECT_TRUE(Shown("/games/extra levels.wad"));
    Press(SDL_SCANCODE_ESCAPE);
    // Both windows' entries meet in one response file: the parameter comes first and the path
    // last, after -merge. The unused slots leave no lines.
    EXPECT_EQ(StartGameLines(false), (Lines{"-nomusic", "-iwad zarn.wad", "-skill 3", "-warp 1 1", "-merge",
                                            "\"/games/extra levels.wad\""}));
}

// A path that cannot stand between quotes in the response file is refused when it is
// chosen, naming it, and never reaches the response file.
TEST_F(ExecuteGameTest, AddWadsRefusesAPathThatCannotBeQuoted) {
    ChooseGame(ZARN, {"zarn.wad"});
    OpenAddWadsDialog(nullptr, nullptr);
    TS_Window *wads = TS_GetActiveWindow();
    TS_DrawDesktop();
    Press(SDL_SCANCODE_RETURN);
    Type("/games/te\"mp.wad");
    Press(SDL_SCANCODE_RETURN);
    // A refused path is cleared from its slot, not merely reported, so nothing is left for the
    // response file to pick up.
    EXPECT_EQ(multiplayer_settings.added_wads[0], "");
    ASSERT_NE(TS_GetActiveWindow(), wads);
    TS_DrawDesktop();
    EXPECT_TRUE(Shown("This path cannot be passed to the game,"));
    EXPECT_TRUE(Shown("/games/te\"mp.wad"));
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_GetActiveWindow(), wads);

    // A line break cannot be typed; set directly, it is refused the same way.
    multiplayer_settings.added_wads[1] = "/games/two\nlines.wad";
    // Writing to the string directly tells the window nothing. The check hangs on the selector's
    // changed signal, so it is sent by hand, from the selector that belongs to slot 1.
    TS_EmitSignal(WidgetsOf<TS_FileSelector>(wads, &ts_fileselect_class)[1], "changed");
    EXPECT_EQ(multiplayer_settings.added_wads[1], "");
    EXPECT_NE(TS_GetActiveWindow(), wads);
    // Both slots were cleared, and -merge is written just when there is a file to add, so its
    // absence shows that neither path got through.
    for (const std::string &line : StartGameLines(false)) {
        EXPECT_EQ(line.find("-merge"), std::string::npos);
    }
}

// The launches themselves, with the stand-in game beside the program and a bound
// variable to show what was saved.
class LaunchGameTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        ChooseGame(ZARN, {"zarn.wad"});
        // The program's own arguments are handed on to the game. The one with a space is there to
        // show that it is quoted in the file and arrives as one argument.
        M_SetArgs({(TestDir() / "tamber-zarn-setup").string(), "-nosound", "two words"});
        InstallStandInGame();
        M_ChooseConfigDir();
        // Bound before the files are loaded, so that the variable takes part in both the loading
        // and the later save.
        M_BindInt("mouse_sensitivity", &mouse_sensitivity);
        M_LoadConfigFiles();
    }

    std::string SavedMainFile() { return ReadFile(TestDir() / "default.cfg"); }

    // The tests change this to 8 or 9, so finding either in the saved file proves that the change
    // made in the window was written.
    int mouse_sensitivity = 5;
};

TEST_F(LaunchGameTest, StartFromTheWarpWindowSavesAndRunsTheGame) {
    // The block runs in a child process, since a launch ends the program. Its changes to memory
    // are lost here, mouse_sensitivity included, so the results are read back from the game's log
    // and the saved file.
    EXPECT_EXIT(
        {
            OpenLevelWarpDialog(nullptr, nullptr);
            mouse_sensitivity = 8;
            Press(SDL_SCANCODE_F10);
        },
        testing::ExitedWithCode(0), "");
    // The response file as written, with the program's own arguments after the lines from the
    // settings.
    EXPECT_EQ(LogValues("line"),
              (Lines{"-iwad zarn.wad", "-skill 3", "-warp 1 1", "-nosound", "\"two words\""}));
    // The same file as the game splits it: five lines become nine arguments, -warp 1 1 giving
    // three of them and the quoted pair staying one.
    EXPECT_EQ(LogValues("item"),
              (Lines{"-iwad", "zarn.wad", "-skill", "3", "-warp", "1", "1", "-nosound", "two words"}));
    // The line break is part of the search, so a longer number beginning with 8 would not match.
    EXPECT_NE(SavedMainFile().find("mouse_sensitivity             8\n"), std::string::npos);
    // The value the game itself found, which shows that the settings were saved before it was
    // started.
    EXPECT_EQ(LogValues("var-main"), Lines{"mouse_sensitivity 8"});
}

TEST_F(LaunchGameTest, ConnectFromTheJoinWindowSavesAndRunsTheGame) {
    EXPECT_EXIT(
        {
            OpenJoinGameDialog(nullptr, nullptr);
            multiplayer_settings.connect_address = "127.0.0.1:2400";
            mouse_sensitivity = 9;
            Press(SDL_SCANCODE_F10);
        },
        testing::ExitedWithCode(0), "");
    // Joining hands on the program's own arguments last too, after the address and the data file.
    EXPECT_EQ(LogValues("line"),
              (Lines{"-connect 127.0.0.1:2400", "-iwad zarn.wad", "-nosound", "\"two words\""}));
    EXPECT_EQ(LogValues("var-main"), Lines{"mouse_sensitivity 9"});
}

TEST_F(LaunchGameTest, GameThatFailsStillEndsTheProgramWithZero) {
    // Set before the launch because the child process and the game it starts inherit the
    // environment.
    setenv("TAMBER_STANDIN_EXIT", "7", 1);
    EXPECT_EXIT(StartGame(true), testing::ExitedWithCode(0), "");
    // The logged 7 shows that the game did run and fail, so the zero above is the program's own
    // exit code and not the game's.
    EXPECT_EQ(LogValues("exit"), Lines{"7"});
}

}  // namespace
