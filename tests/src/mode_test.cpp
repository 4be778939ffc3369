/*
 * Checks which episodes and maps each game accepts, and how one game is chosen for a run: by
 * parameter, program name, installed files or a window. ChooseGame() hands control to a
 * continuation once a game is fixed, and the tests read the resulting game state from there or
 * afterwards. A choice holds for the rest of the process, so the choices made without a window run
 * in death-test children that report on stderr. The window tests choose in their own process and
 * need the untouched starting state.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config_values.h"
#include "d_iwad.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "headless_screen.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_dirs.h"
#include "screen_text.h"
#include "ts_button.h"
#include "ts_desktop.h"
#include "ts_label.h"
#include "ts_window.h"

namespace {

struct EpisodeMapCase {
    GameMission mission;
    GameMode mode;
    int episode;
    int map;
    bool valid;
};

// Episodes and maps count from 1, so 0 is out of range for both. Bonus episodes have map limits of
// their own: gravane ends at E6M3 with retail and at E4M1 with registered, though E5 and E3 before
// them reach map 9. A mission and mode without a row accept nothing, not even E1M1.
TEST(EpisodeMap, LimitsAndBonusEpisodes) {
    const EpisodeMapCase cases[] = {
        {GameMission::zarn2, GameMode::commercial, 1, 32, true},
        {GameMission::zarn2, GameMode::commercial, 1, 33, false},
        {GameMission::zarn2, GameMode::commercial, 2, 1, false},
        {GameMission::zarn2, GameMode::shareware, 1, 1, false},  // no such row
        {GameMission::zarn, GameMode::shareware, 1, 9, true},
        {GameMission::zarn, GameMode::shareware, 2, 1, false},
        {GameMission::zarn, GameMode::retail, 4, 9, true},
        {GameMission::zarn, GameMode::retail, 4, 10, false},
        {GameMission::zarn, GameMode::retail, 0, 1, false},
        {GameMission::zarn, GameMode::retail, 1, 0, false},
        {GameMission::zarn, GameMode::commercial, 1, 1, false},
        {GameMission::tulk, GameMode::retail, 1, 5, true},
        {GameMission::tulk, GameMode::retail, 1, 6, false},
        {GameMission::varka, GameMode::commercial, 1, 60, true},
        {GameMission::varka, GameMode::commercial, 1, 61, false},
        {GameMission::kestel, GameMode::commercial, 1, 34, true},
        {GameMission::kestel, GameMode::commercial, 1, 35, false},
        // The second game's bonus episodes.
        {GameMission::gravane, GameMode::retail, 5, 9, true},
        {GameMission::gravane, GameMode::retail, 6, 3, true},
        {GameMission::gravane, GameMode::retail, 6, 4, false},
        {GameMission::gravane, GameMode::retail, 6, 0, false},
        {GameMission::gravane, GameMode::retail, 7, 1, false},
        {GameMission::gravane, GameMode::registered, 4, 1, true},
        {GameMission::gravane, GameMode::registered, 4, 2, false},
        {GameMission::gravane, GameMode::registered, 3, 9, true},
        {GameMission::gravane, GameMode::shareware, 4, 1, false},
        {GameMission::gravane, GameMode::shareware, 6, 1, false},
    };
    for (const EpisodeMapCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << static_cast<int>(c.mission) << " mode "
                                        << static_cast<int>(c.mode) << " E" << c.episode << "M" << c.map);
        EXPECT_EQ(IsValidEpisodeMap(c.mission, c.mode, c.episode, c.map), c.valid);
    }
}

// Bonus episodes count like the others, which gives gravane 4 for registered and 6 for retail. A
// mission and mode that do not go together give 0.
TEST(EpisodeMap, CountEpisodes) {
    const struct {
        GameMission mission;
        GameMode mode;
        int episodes;
    } cases[] = {
        {GameMission::zarn, GameMode::retail, 4},        {GameMission::zarn, GameMode::registered, 3},
        {GameMission::gravane, GameMode::registered, 4}, {GameMission::gravane, GameMode::retail, 6},
        {GameMission::gravane, GameMode::shareware, 1},  {GameMission::varka, GameMode::commercial, 1},
        {GameMission::zarn2, GameMode::shareware, 0},    {GameMission::kestel, GameMode::unknown, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mission " << static_cast<int>(c.mission) << " mode " << static_cast<int>(c.mode));
        EXPECT_EQ(CountEpisodes(c.mission, c.mode), c.episodes);
    }
}

// The answer rests on the mission alone. False does not mean that CountEpisodes() gives 0: varka
// uses no episodes but counts 1.
TEST(EpisodeMap, UsesEpisodes) {
    const struct {
        GameMission mission;
        bool uses;
    } cases[] = {
        {GameMission::zarn, true},      {GameMission::zarn2, false}, {GameMission::qel, false},
        {GameMission::morvessa, false}, {GameMission::tulk, true},   {GameMission::fenn, false},
        {GameMission::gravane, true},   {GameMission::varka, false}, {GameMission::kestel, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << static_cast<int>(c.mission));
        EXPECT_EQ(UsesEpisodes(c.mission), c.uses);
    }
}

// The label reads Zarn before anything is chosen, so it cannot tell whether a choice was made. The
// empty executable name can, and the window tests rely on that.
TEST(GameState, StartsAsTheFirstGameWithNoExecutable) {
    EXPECT_EQ(GetCurrentMission(), GameMission::zarn);
    EXPECT_EQ(GetGameLabel(), "Zarn");
    EXPECT_EQ(GetGameExecutable(), "");
    EXPECT_TRUE(GetInstalledIwads().empty());
}

}  // namespace

namespace {

// Reports the game state the continuation sees and ends the child process.
void ReportChoice() {
    fprintf(stderr, "chosen %s, runs %s, %zu data files, %d windows\n", GetGameLabel().c_str(),
            GetGameExecutable().c_str(), GetInstalledIwads().size(), TS_NumWindows());
    exit(0);
}

// expected is a pattern searched for in the child's stderr, and args[0] is the program's own path,
// from which a game may be read.
struct ChoiceCase {
    const char *what;
    std::vector<std::string> args;
    std::vector<std::string> data_files;  // created in the current directory
    const char *expected;
};

// Runs one choice with fresh program state (in a death-test child) and returns only
// through the continuation.
void RunChoice(const ChoiceCase &c, int index) {
    // Each case gets its own directory, since files written by a child stay on disk and would
    // count as installed in the next case.
    const std::filesystem::path dir = tamber_test::TestDir() / ("case" + std::to_string(index));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    for (const std::string &file : c.data_files) {
        tamber_test::WriteFile(dir / file, "x");
    }
    M_SetArgs(c.args);
    ChooseGame(ReportChoice);
    // Reached when ChooseGame() returns without running the continuation, as it does after opening
    // the choice window. Code 3 then fails the expected exit code 0.
    fprintf(stderr, "returned without a choice\n");
    exit(3);
}

// The cases show the order of the sources: the -game value, then a game name inside the program
// name, then the installed files if they belong to a single game, and Zarn when nothing is
// installed. The 0 windows in the reports show that the user was not asked.
TEST(ChooseGame, WithoutAskingFromParameterNameOrSingleInstall) {
    // Tamber-Gravane.exe names no game because of its capitals, so an installed VARKA.WAD decides.
    // In tamber-varka-zarn the table's order counts, not the place in the name. qel.wad and
    // fenn.wad both count towards Zarn, so two files still make one game. With gravane chosen,
    // zarn.wad is left out of the count and 2 files remain.
    const ChoiceCase cases[] = {
        {"executable name",
         {"/opt/t/tamber-gravane-setup.exe"},
         {},
         "chosen Gravane, runs tamber-gravane, 0 data files, 0 windows"},
        {"name match is case-sensitive",
         {"/opt/t/Tamber-Gravane.exe"},
         {},
         "chosen Zarn, runs tamber-zarn, 0 data files, 0 windows"},
        {"case-sensitive name, one game installed",
         {"/opt/t/Tamber-Gravane.exe"},
         {"VARKA.WAD"},
         "chosen Varka, runs tamber-varka, 1 data files, 0 windows"},
        {"first table row inside the name wins",
         {"tamber-varka-zarn"},
         {},
         "chosen Zarn, runs tamber-zarn, 0 data files, 0 windows"},
        {"-game beats the name",
         {"/opt/t/tamber-zarn-setup", "-game", "varka"},
         {"varka.wad"},
         "chosen Varka, runs tamber-varka, 1 data files, 0 windows"},
        {"parameter name ignores case",
         {"tamber-setup", "-GAME", "kestel"},
         {},
         "chosen Kestel, runs tamber-kestel, 0 data files, 0 windows"},
        {"-game last is ignored",
         {"tamber-setup", "-game"},
         {},
         "chosen Zarn, runs tamber-zarn, 0 data files, 0 windows"},
        {"-game last falls through to the name",
         {"tamber-kestel-setup", "-game"},
         {},
         "chosen Kestel, runs tamber-kestel, 0 data files, 0 windows"},
        {"only the fourth game installed",
         {"tamber-setup"},
         {"kestel1.wad"},
         "chosen Kestel, runs tamber-kestel, 1 data files, 0 windows"},
        {"the first game's expansions count as the first game",
         {"tamber-setup"},
         {"qel.wad", "fenn.wad"},
         "chosen Zarn, runs tamber-zarn, 2 data files, 0 windows"},
        {"installed files of the chosen game only",
         {"tamber-setup", "-game", "gravane"},
         {"gravane.wad", "gravane1.wad", "zarn.wad"},
         "chosen Gravane, runs tamber-gravane, 2 data files, 0 windows"},
    };
    int index = 0;
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.what);
        const int case_index = index++;  // counted here: the statement runs only in the child
        EXPECT_EXIT(RunChoice(c, case_index), testing::ExitedWithCode(0), c.expected);
    }
}

// Unlike the parameter's name, its value is case-sensitive, and zarn2 is a mission but not a game
// to choose. A bad or empty value ends the program; the zarn in the program name is not used
// instead.
TEST(ChooseGame, UnknownGameValueIsFatal) {
    const struct {
        const char *value;
        const char *message;
    } cases[] = {
        {"Varka", "Invalid parameter - 'Varka'"},
        {"zarn2", "Invalid parameter - 'zarn2'"},
        {"", "Invalid parameter - ''"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EXIT(
            {
                M_SetArgs({"tamber-zarn-setup", "-nogui", "-game", c.value});
                ChooseGame(ReportChoice);
            },
            testing::ExitedWithCode(255), c.message);
    }
}

}  // namespace

namespace {

// Nothing sets this back to 0, while the window tests expect exact counts, so each of them needs a
// process of its own.
int continuation_runs = 0;

// Closes what a test left open (the desktop owns its windows).
struct CloseWindowsAtEnd {
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~CloseWindowsAtEnd() { tamber_test::CloseWindows(); }
};

void CountContinuation() {
    ++continuation_runs;
}

// The continuation of a run driven by the event loop: the main menu would open here;
// closing the choice window lets the loop end.
void ContinueAndCloseChoice() {
    ++continuation_runs;
    TS_CloseWindow(TS_GetActiveWindow());
}

std::vector<TS_Button *> WindowButtons(TS_Window *window) {
    std::vector<TS_Button *> buttons;
    for (TS_Widget *cell : window->widgets) {
        // A table can hold cells that are not widgets, so the first check has to come before
        // widget_class is read. The class comparison then justifies the cast.
        if (TS_TableCellIsWidget(cell) && cell->widget_class == &ts_button_class) {
            buttons.push_back(static_cast<TS_Button *>(cell));
        }
    }
    return buttons;
}

std::vector<std::string> ButtonLabels(TS_Window *window) {
    std::vector<std::string> labels;
    for (TS_Button *button : WindowButtons(window)) {
        labels.push_back(button->label);
    }
    return labels;
}

void InstallDataFiles(const std::vector<std::string> &files) {
    for (const std::string &file : files) {
        tamber_test::WriteFile(file, "x");
    }
}

// Files of three games are installed, one in a search directory, and the program name matches
// none, so ChooseGame() opens the window and returns. Only games with files get a button, hence no
// Gravane.
TEST(GameChoiceWindow, OffersEachInstalledGameAndChoosesOnce) {
    CloseWindowsAtEnd close_windows;
    // The executable's name differs from the game's only in case, so it names no game.
    M_SetArgs({"/opt/t/Tamber-Gravane.exe"});
    InstallDataFiles({"zarn.wad", "kestel1.wad", "xdg-data/games/varka/varka.wad"});
    ChooseGame(CountContinuation);

    EXPECT_EQ(continuation_runs, 0);
    ASSERT_EQ(TS_NumWindows(), 1);
    TS_Window *window = TS_GetActiveWindow();
    EXPECT_EQ(window->title, "Select game");
    EXPECT_EQ(ButtonLabels(window), (std::vector<std::string>{"Zarn", "Varka", "Kestel"}));
    EXPECT_EQ(GetGameExecutable(), "");

    TS_EmitSignal(WindowButtons(window)[1], "pressed");
    EXPECT_EQ(continuation_runs, 1);
    EXPECT_EQ(GetGameLabel(), "Varka");
    EXPECT_EQ(GetGameExecutable(), "tamber-varka");
    EXPECT_EQ(GetCurrentMission(), GameMission::varka);
    // Of the three files found, only the chosen game's remains.
    ASSERT_EQ(GetInstalledIwads().size(), 1u);
    EXPECT_STREQ(GetInstalledIwads()[0]->wad_name, "varka.wad");
    EXPECT_EQ(TS_NumWindows(), 1);  // it stays below whatever the continuation opens

    // Once chosen, the game does not change for the run.
    TS_EmitSignal(WindowButtons(window)[0], "pressed");
    EXPECT_EQ(continuation_runs, 1);
    EXPECT_EQ(GetGameLabel(), "Varka");
}

TEST(GameChoiceWindow, ShowsTheLabelAndButtons) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    // Declared after the screen, so the windows are closed before the screen object is destroyed.
    CloseWindowsAtEnd close_windows;
    M_SetArgs({"tamber-setup"});
    InstallDataFiles({"gravane1.wad", "zarn2.wad"});
    ChooseGame(CountContinuation);
    ASSERT_EQ(TS_NumWindows(), 1);
    TS_DrawDesktop();

    const std::string text = tamber_test::Screen();
    EXPECT_NE(text.find("Select game"), std::string::npos) << text;
    EXPECT_NE(text.find("Select a game to configure:"), std::string::npos) << text;
    // Zarn has to come first on the screen although its file is the second one installed above:
    // the buttons do not follow the order in which files were made.
    const size_t zarn = text.find(" Zarn ");
    const size_t gravane = text.find(" Gravane ");
    ASSERT_NE(zarn, std::string::npos) << text;
    ASSERT_NE(gravane, std::string::npos) << text;
    EXPECT_LT(zarn, gravane) << text;
    EXPECT_EQ(text.find("Varka"), std::string::npos) << text;
}

// Down moves from Zarn to Gravane and Return presses it. The keys are queued beforehand because
// TS_RunEventLoop() keeps control until the windows are gone. ContinueAndCloseChoice() closes the
// only one, so the test has no cleanup object.
TEST(GameChoiceWindow, KeyboardChoiceInsideTheEventLoop) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    M_SetArgs({"tamber-setup"});
    InstallDataFiles({"zarn1.wad", "gravane.wad"});
    ChooseGame(ContinueAndCloseChoice);
    ASSERT_EQ(TS_NumWindows(), 1);

    TS_DrawDesktop();  // as shown to the user before the first key
    tamber_test::DrainEvents();
    tamber_test::PushKey(SDL_SCANCODE_DOWN);
    tamber_test::PushKey(SDL_SCANCODE_RETURN);
    TS_RunEventLoop();

    EXPECT_EQ(continuation_runs, 1);
    EXPECT_EQ(GetGameLabel(), "Gravane");
    EXPECT_EQ(GetGameExecutable(), "tamber-gravane");
}

// Escape closes the window without running the continuation, and the loop ends as no window is
// left. The empty executable name then shows that nothing was chosen, while the label still reads
// Zarn.
TEST(GameChoiceWindow, ClosingItEndsTheLoopWithNothingChosen) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    M_SetArgs({"tamber-setup"});
    InstallDataFiles({"zarn1.wad", "gravane.wad"});
    ChooseGame(ContinueAndCloseChoice);
    ASSERT_EQ(TS_NumWindows(), 1);

    tamber_test::DrainEvents();
    tamber_test::PushKey(SDL_SCANCODE_ESCAPE);
    TS_RunEventLoop();

    EXPECT_EQ(TS_NumWindows(), 0);
    EXPECT_EQ(continuation_runs, 0);
    EXPECT_EQ(GetGameLabel(), "Zarn");
    EXPECT_EQ(GetGameExecutable(), "");
}

}  // namespace

namespace {

void ReportConfigFiles() {
    // Loading comes after the choice, as the chosen game decides the file names of both
    // collections.
    M_LoadConfigFiles();
    fprintf(stderr, "files %s and %s\n", M_MainCollection().file_name.c_str(),
            M_ExtraCollection().file_name.c_str());
    exit(0);
}

// For zarn the main file is default.cfg; the other games use their own name. The .* in the
// patterns stands for the directory of the second file.
TEST(ChooseGame, SelectsTheGamesConfigurationFiles) {
    const struct {
        const char *game;
        const char *files;
    } cases[] = {
        {"zarn", "/default.cfg and .*/tamber-zarn.cfg"},
        {"gravane", "/gravane.cfg and .*/tamber-gravane.cfg"},
        {"varka", "/varka.cfg and .*/tamber-varka.cfg"},
        {"kestel", "/kestel.cfg and .*/tamber-kestel.cfg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.game);
        EXPECT_EXIT(
            {
                tamber_test::StartProgramAs("tamber-setup", {"-game", c.game});
                M_ChooseConfigDir();
                ChooseGame(ReportConfigFiles);
            },
            testing::ExitedWithCode(0), c.files);
    }
}

}  // namespace
