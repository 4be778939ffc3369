// The two launch flows of the setup program, the control test and save-and-launch,
// run in-process against the stand-in game (tools/standin-game), which logs the
// response file and the configuration files it was given.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config_values.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "execute_game.h"
#include "isolation.h"
#include "launch.h"
#include "launch_support.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_dirs.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_screen.h"
#include "ts_window.h"

namespace {

namespace fs = std::filesystem;
using tamber_test::ReadFile;
using tamber_test::TestDir;
using tamber_test::WriteFile;

const char USER_MAIN_FILE[] = "mouse_sensitivity             5\nnickname                      \"Ada\"\n";
const char USER_EXTRA_FILE[] = "fullscreen                    1\n";

using launch_test::DirEntries;
using launch_test::LogValues;

using launch_test::EnterPrivateMounts;

// For a death-test child only: mounts a tiny file system on dir and fills it with one
// file, "filler", so that every later write there fails with ENOSPC.
void FillDiskAt(const fs::path &dir) {
    if (!EnterPrivateMounts() || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
        std::fprintf(stderr, "cannot mount a tiny file system: %s\n", std::strerror(errno));
        std::_Exit(99);
    }
    const int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static const char block[4096] = {};
    while (fd >= 0 && write(fd, block, sizeof(block)) > 0) {
    }
    if (fd < 0 || errno != ENOSPC) {
        std::fprintf(stderr, "cannot fill the tiny file system: %s\n", std::strerror(errno));
        std::_Exit(99);
    }
    close(fd);
}

// What is left in dir besides the filler, as " name" for each entry.
std::string Leftovers(const fs::path &dir) {
    std::string names;
    for (const std::string &name : DirEntries(dir)) {
        if (name != "filler") {
            names += " " + name;
        }
    }
    return names;
}

// Every flow that saves and starts the game.
struct LaunchFlow {
    const char *name;
    void (*launch)();
};
const LaunchFlow launch_flows[] = {
    {"save and launch", LAUNCH_SaveAndLaunch},
    {"start", [] { StartGame(true); }},
    {"warp", [] { StartGame(false); }},
    {"join", [] { JoinGame(); }},
};

// The first game set up as the setup sequence does it: the program in the test
// directory with its configuration files and the stand-in game beside it, a few
// variables bound and loaded. TEMP holds a blank, so the paths handed over must be
// quoted to arrive whole.
class LaunchFlowsTest : public testing::Test {
  protected:
    void SetUp() override {
        temp_dir = TestDir() / "my temp";
        fs::create_directory(temp_dir);
        setenv("TEMP", temp_dir.c_str(), 1);
        setenv("TAMBER_STANDIN_LOG", (TestDir() / "game.log").c_str(), 1);
        fs::copy_file(TAMBER_STANDIN_GAME, TestDir() / "tamber-zarn");
        WriteFile("default.cfg", USER_MAIN_FILE);
        WriteFile("tamber-zarn.cfg", USER_EXTRA_FILE);

        tamber_test::StartProgramAs("tamber-zarn-setup", {"-skill", "two words", ""});
        ApplyMissionConfig(mission_configs[0]);
        M_ChooseConfigDir();
        M_BindInt("mouse_sensitivity", &mouse_sensitivity);
        M_BindString("nickname", &nickname);
        M_BindInt("fullscreen", &fullscreen);
        M_LoadConfigFiles();
        ASSERT_EQ(mouse_sensitivity, 5);
        ASSERT_EQ(fullscreen, 1);
    }

    void TearDown() override {
        tamber_test::CloseWindows();
        TS_Shutdown();
    }

    void OpenScreenWithWindow() {
        ASSERT_EQ(TS_Init(), 1);
        tamber_test::DrainEvents();
        control_window = TS_NewWindow("Keyboard");
        TS_DrawDesktop();
    }

    fs::path temp_dir;
    int mouse_sensitivity = 0;
    std::string nickname;
    int fullscreen = 0;
    TS_Window *control_window = nullptr;
};

TEST_F(LaunchFlowsTest, TestControlsRunsTheGameOnCopiesOfTheCurrentEdits) {
    OpenScreenWithWindow();
    mouse_sensitivity = 9;
    fullscreen = 0;

    LAUNCH_TestControls();

    // The user's files are untouched and the edits are still there, unsaved.
    EXPECT_EQ(ReadFile(TestDir() / "default.cfg"), USER_MAIN_FILE);
    EXPECT_EQ(ReadFile(TestDir() / "tamber-zarn.cfg"), USER_EXTRA_FILE);
    EXPECT_EQ(mouse_sensitivity, 9);
    EXPECT_EQ(fullscreen, 0);

    const std::vector<std::string> responses = LogValues("response");
    ASSERT_EQ(responses.size(), 1u);
    const fs::path launch_dir = fs::path(responses[0]).parent_path();
    EXPECT_EQ(launch_dir.parent_path(), temp_dir);
    const std::string main_copy = (launch_dir / "tmp.cfg").string();
    const std::string extra_copy = (launch_dir / "extratmp.cfg").string();
    EXPECT_EQ(LogValues("line"), (std::vector<std::string>{"-testcontrols", "-config \"" + main_copy + "\"",
                                                           "-extraconfig \"" + extra_copy + "\""}));
    EXPECT_EQ(LogValues("item"),
              (std::vector<std::string>{"-testcontrols", "-config", main_copy, "-extraconfig", extra_copy}));
    EXPECT_EQ(LogValues("config-main"), std::vector<std::string>{main_copy + " read"});
    EXPECT_EQ(LogValues("config-extra"), std::vector<std::string>{extra_copy + " read"});
    EXPECT_EQ(LogValues("var-main"), (std::vector<std::string>{"mouse_sensitivity 9", "nickname Ada"}));
    EXPECT_EQ(LogValues("var-extra"), (std::vector<std::string>{"fullscreen 0", "autoload_path "}));

    // Nothing is left behind, the message box is gone and the user is back in the window.
    EXPECT_TRUE(DirEntries(temp_dir).empty());
    EXPECT_EQ(TS_GetActiveWindow(), control_window);
    EXPECT_EQ(TS_NumWindows(), 1);
}

TEST_F(LaunchFlowsTest, TestControlsShowsItsMessageBeforeTheGameRuns) {
    OpenScreenWithWindow();
    EXPECT_FALSE(tamber_test::Shown("Starting Zarn to test the"));

    LAUNCH_TestControls();

    // Nothing has redrawn the screen since the box was drawn for the game's start.
    EXPECT_TRUE(tamber_test::Shown("Starting Zarn"));
    EXPECT_TRUE(tamber_test::Shown("Starting Zarn to test the"));
    EXPECT_TRUE(tamber_test::Shown("settings.  Please wait."));
}

TEST_F(LaunchFlowsTest, TestControlsWithoutAGameSaysSoAndCleansUp) {
    OpenScreenWithWindow();
    fs::remove(TestDir() / "tamber-zarn");
    mouse_sensitivity = 9;
    testing::internal::CaptureStderr();

    LAUNCH_TestControls();

    const std::string game = (TestDir() / "tamber-zarn").string();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to start " + game + ": " + strerror(ENOENT) + "\n");
    EXPECT_TRUE(DirEntries(temp_dir).empty());
    // The box over the window from which the test began names the game and the reason.
    EXPECT_EQ(TS_NumWindows(), 2);
    EXPECT_NE(TS_GetActiveWindow(), control_window);
    TS_DrawDesktop();
    EXPECT_FALSE(tamber_test::Shown("Starting Zarn"));
    EXPECT_TRUE(tamber_test::Shown("Failed to start the game"));
    EXPECT_TRUE(tamber_test::Shown(game));
    EXPECT_TRUE(tamber_test::Shown(strerror(ENOENT)));
    TS_CloseWindow(TS_GetActiveWindow());
    EXPECT_EQ(TS_GetActiveWindow(), control_window);
    EXPECT_EQ(mouse_sensitivity, 9);
    EXPECT_EQ(ReadFile(TestDir() / "default.cfg"), USER_MAIN_FILE);
}

// With no place at all for the copies, a box says so over the window; the edits stay.
// In a child: TEMP is read once per run, and /tmp is replaced by a read-only one.
TEST_F(LaunchFlowsTest, TestControlsWithNowhereForItsFilesSaysSoAndKeepsTheEdits) {
    EXPECT_EXIT(
        {
            launch_test::LeaveNoPlaceForLaunches();
            OpenScreenWithWindow();
            mouse_sensitivity = 9;
            LAUNCH_TestControls();
            TS_DrawDesktop();
            std::fprintf(stderr, "windows %d, error shown %d, why %d, starting %d, edits %d\n",
                         TS_NumWindows(), tamber_test::Shown("Error opening response file"),
                         tamber_test::Shown("No private directory could be made in any of:"),
                         tamber_test::Shown("Starting Zarn"), mouse_sensitivity);
            tamber_test::CloseWindows();
            TS_Shutdown();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "windows 2, error shown 1, why 1, starting 0, edits 9\n$");
    EXPECT_FALSE(fs::exists(TestDir() / "game.log"));
    EXPECT_EQ(ReadFile(TestDir() / "default.cfg"), USER_MAIN_FILE);
}

TEST_F(LaunchFlowsTest, TestControlsOnAFullDiskReportsItAndStartsNothing) {
    EXPECT_EXIT(
        {
            FillDiskAt(temp_dir);
            OpenScreenWithWindow();
            LAUNCH_TestControls();
            // Back in the program, with a message box on top of the window.
            TS_DrawDesktop();
            std::fprintf(stderr, "windows %d, error shown %d, why %d, start shown %d\n", TS_NumWindows(),
                         tamber_test::Shown("Error opening response file"),
                         tamber_test::Shown(strerror(ENOSPC)), tamber_test::Shown("Starting Zarn"));
            std::fprintf(stderr, "left behind:%s\n", Leftovers(temp_dir).c_str());
            tamber_test::CloseWindows();
            TS_Shutdown();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "windows 2, error shown 1, why 1, start shown 0\nleft behind:\n$");
    EXPECT_FALSE(fs::exists(TestDir() / "game.log"));
    EXPECT_EQ(ReadFile(TestDir() / "default.cfg"), USER_MAIN_FILE);
    EXPECT_TRUE(fs::is_empty(temp_dir));
}

TEST_F(LaunchFlowsTest, SaveAndLaunchSavesStartsWithOwnArgumentsAndExitsZero) {
    struct Case {
        const char *name;
        const char *game_status;  // null: no game installed
    };
    const Case cases[] = {{"game succeeds", "0"}, {"game fails", "3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(TestDir() / "game.log");
        setenv("TAMBER_STANDIN_EXIT", c.game_status, 1);
        EXPECT_EXIT(
            {
                OpenScreenWithWindow();
                mouse_sensitivity = 7;
                fullscreen = 0;
                LAUNCH_SaveAndLaunch();
            },
            testing::ExitedWithCode(0), "");

        const std::string saved_main = ReadFile(TestDir() / "default.cfg");
        EXPECT_NE(saved_main.find("mouse_sensitivity             7\n"), std::string::npos) << saved_main;
        EXPECT_NE(ReadFile(TestDir() / "tamber-zarn.cfg").find("fullscreen                    0\n"),
                  std::string::npos);
        EXPECT_TRUE(DirEntries(temp_dir).empty());
        EXPECT_EQ(LogValues("line"), (std::vector<std::string>{"-skill", "\"two words\"", "\"\""}));
        EXPECT_EQ(LogValues("item"), (std::vector<std::string>{"-skill", "two words", ""}));
        // The game read the files just saved, beside it.
        EXPECT_EQ(LogValues("config-main"),
                  std::vector<std::string>{(TestDir() / "default.cfg").string() + " read"});
        EXPECT_EQ(LogValues("var-main"), (std::vector<std::string>{"mouse_sensitivity 7", "nickname Ada"}));
        EXPECT_EQ(LogValues("var-extra"), (std::vector<std::string>{"fullscreen 0", "autoload_path "}));
    }
}

// Every flow that saves and starts the game: a game that cannot be started, or a text
// it could not be given as written, is shown in a box over the windows, which stay;
// the settings were saved and the program goes on (no exit).
TEST_F(LaunchFlowsTest, LaunchThatCannotStartShowsWhyAndTheWindowsStay) {
    struct Reason {
        const char *name;
        std::vector<std::string> own_arguments;
        const char *extra_param;
        const char *address;
        std::vector<std::string> shown;  // the box's texts
        std::set<std::string> skipped;   // the flows that write no such text
    };
    const std::string game = (TestDir() / "tamber-zarn").string();
    const Reason reasons[] = {
        {"no game", {}, "", "127.0.0.1", {"Failed to start the game", game, strerror(ENOENT)}, {}},
        {"own argument",
         {"/tmp/a \"b.wad"},
         "",
         "127.0.0.1",
         {"This argument cannot be passed", "/tmp/a \"b.wad"},
         {}},
        {"extra parameter",
         {},
         "-file \"my.wad",
         "127.0.0.1",
         {"This argument cannot be passed", "-file \"my.wad"},
         {"save and launch"}},
        {"address",
         {},
         "",
         "\"127.0.0.1",
         {"This argument cannot be passed", "-connect \"127.0.0.1"},
         {"save and launch", "start", "warp"}},
    };
    OpenScreenWithWindow();
    for (const Reason &r : reasons) {
        for (const LaunchFlow &f : launch_flows) {
            if (r.skipped.contains(f.name)) {
                continue;
            }
            SCOPED_TRACE(std::string(r.name) + ", " + f.name);
            if (r.shown[0] == std::string("Failed to start the game")) {
                fs::remove(game);
            } else if (!fs::exists(game)) {
                fs::copy_file(TAMBER_STANDIN_GAME, game);
            }
            std::vector<std::string> args = {(TestDir() / "tamber-zarn-setup").string()};
            args.insert(args.end(), r.own_arguments.begin(), r.own_arguments.end());
            M_SetArgs(args);
            multiplayer_settings.extra_params[0] = r.extra_param;
            multiplayer_settings.connect_address = r.address;
            fs::remove(TestDir() / "default.cfg");
            mouse_sensitivity = 8;
            testing::internal::CaptureStderr();
            f.launch();
            testing::internal::GetCapturedStderr();

            ASSERT_EQ(TS_NumWindows(), 2);
            TS_DrawDesktop();
            for (const std::string &text : r.shown) {
                EXPECT_TRUE(tamber_test::Shown(text)) << text;
            }
            EXPECT_FALSE(fs::exists(TestDir() / "game.log"));
            EXPECT_TRUE(DirEntries(temp_dir).empty());
            EXPECT_NE(ReadFile(TestDir() / "default.cfg").find("mouse_sensitivity             8\n"),
                      std::string::npos);
            TS_CloseWindow(TS_GetActiveWindow());
            EXPECT_EQ(TS_GetActiveWindow(), control_window);
        }
    }
}

// A TEMP whose path cannot stand between quotes in the response file is refused with
// a message naming it, like one where no private directory can be made: nothing is
// created or started, and the user is back in the window. In a child each, as TEMP is
// read once per run.
TEST_F(LaunchFlowsTest, TestControlsRefusesATempThatCannotBeQuoted) {
    for (const char *name : {"te\"mp", "te\nmp"}) {
        SCOPED_TRACE(name);
        const fs::path temp = TestDir() / name;
        fs::create_directory(temp);
        EXPECT_EXIT(
            {
                setenv("TEMP", temp.c_str(), 1);
                OpenScreenWithWindow();
                LAUNCH_TestControls();
                TS_DrawDesktop();
                std::fprintf(stderr, "windows %d, refused %d, named %d, starting %d, left %zu\n",
                             TS_NumWindows(), tamber_test::Shown("This path cannot be passed to the game,"),
                             tamber_test::Shown(TestDir().filename().string()),
                             tamber_test::Shown("Starting Zarn"), DirEntries(temp).size());
                tamber_test::CloseWindows();
                TS_Shutdown();
                std::exit(0);
            },
            testing::ExitedWithCode(0), "windows 2, refused 1, named 1, starting 0, left 0\n$");
        EXPECT_FALSE(fs::exists(TestDir() / "game.log"));
    }
}

// Every flow that saves and starts the game saves first, with the windows open: when a
// file cannot be written the failure is shown, nothing is started and the user stays
// where they were, edits kept.
TEST_F(LaunchFlowsTest, FailedSaveShowsWhyAndStartsNothing) {
    multiplayer_settings.connect_address = "127.0.0.1";
    fs::remove(TestDir() / "default.cfg");
    fs::create_directory(TestDir() / "default.cfg");
    const std::string path = (TestDir() / "default.cfg").string();
    OpenScreenWithWindow();
    for (const LaunchFlow &c : launch_flows) {
        SCOPED_TRACE(c.name);
        fullscreen = 0;
        testing::internal::CaptureStderr();
        c.launch();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Failed to save configuration file '" + path + "': " + strerror(EISDIR) + "\n");
        ASSERT_EQ(TS_NumWindows(), 2);
        TS_DrawDesktop();
        EXPECT_TRUE(tamber_test::Shown("Failed to save configuration file"));
        EXPECT_TRUE(tamber_test::Shown(path));
        EXPECT_TRUE(tamber_test::Shown(strerror(EISDIR)));
        EXPECT_FALSE(fs::exists(TestDir() / "game.log"));
        EXPECT_TRUE(DirEntries(temp_dir).empty());
        EXPECT_EQ(ReadFile(TestDir() / "tamber-zarn.cfg"),
                  "fullscreen                    0\nautoload_path                 \"\"\n");
        TS_CloseWindow(TS_GetActiveWindow());
        EXPECT_EQ(TS_GetActiveWindow(), control_window);
        fs::remove(TestDir() / "tamber-zarn.cfg");
    }
}

// With no place for the response file, or a disk too full to write it, the launch
// flow says so over the windows, which stay, after saving. In a child each: the
// response file's places are mounted over.
TEST_F(LaunchFlowsTest, SaveAndLaunchWithoutAResponseFileSaysWhyAfterSaving) {
    struct Case {
        const char *name;
        std::string own_argument;
        const char *shown;
    };
    // A short file fails only when it is closed; a long one already while it is written.
    const Case cases[] = {
        {"nowhere", "-nomonsters", "No private directory could be made in any of:"},
        {"full disk, short response file", "-nomonsters", strerror(ENOSPC)},
        {"full disk, long response file", std::string(20000, 'x'), strerror(ENOSPC)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(TestDir() / "default.cfg");
        EXPECT_EXIT(
            {
                if (std::string(c.name) == "nowhere") {
                    launch_test::LeaveNoPlaceForLaunches();
                } else {
                    FillDiskAt(temp_dir);
                }
                M_SetArgs({(TestDir() / "tamber-zarn-setup").string(), c.own_argument});
                OpenScreenWithWindow();
                mouse_sensitivity = 7;
                LAUNCH_SaveAndLaunch();
                TS_DrawDesktop();
                std::fprintf(stderr, "windows %d, error shown %d, why %d\nleft behind:%s\n", TS_NumWindows(),
                             tamber_test::Shown("Error opening response file"), tamber_test::Shown(c.shown),
                             fs::exists(temp_dir) ? Leftovers(temp_dir).c_str() : "");
                tamber_test::CloseWindows();
                TS_Shutdown();
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "windows 2, error shown 1, why 1\nleft behind:\n$");
        EXPECT_FALSE(fs::exists(TestDir() / "game.log"));
        // The configuration was saved before the launch began.
        EXPECT_NE(ReadFile(TestDir() / "default.cfg").find("mouse_sensitivity             7\n"),
                  std::string::npos);
    }
}

}  // namespace
