// The response file and the start of the game, checked against the stand-in game,
// which logs what it received (tools/standin-game).

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "d_mode.h"
#include "dialog_steps.h"
#include "isolation.h"
#include "launch.h"
#include "launch_support.h"
#include "m_argv.h"
#include "ts_desktop.h"
#include "ts_label.h"
#include "ts_window.h"

namespace {

namespace fs = std::filesystem;
using tamber_test::ReadFile;
using tamber_test::TestDir;

using launch_test::DirEntries;
using launch_test::LogValues;

// The text of the first label in a window (a message box's message).
std::string LabelText(TS_Window *window) {
    for (TS_Widget *child : window->widgets) {
        if (child->widget_class == &ts_label_class) {
            return static_cast<TS_Label *>(child)->label;
        }
    }
    return "";
}

// Demands exactly one matching log line. With none or several it returns a marker such as "<2
// values of exe>", so the comparison in the test fails and shows the count instead of quietly
// using the first value.
std::string LogValue(const std::string &key) {
    const std::vector<std::string> values = LogValues(key);
    const std::string count = std::to_string(values.size());
    return values.size() == 1 ? values[0] : "<" + count + " values of " + key + ">";
}

// The setup program "installed" in the test directory with the stand-in beside it
// under the first game's executable name.
class LaunchTest : public testing::Test {
  protected:
    // The executable is copied beside the path that SetOwnArguments gives as the program's own,
    // and TEMP is set before any launch. The temp directory starts empty, which lets tests check
    // for leftovers by listing it.
    void SetUp() override {
        ApplyMissionConfig(mission_configs[0]);
        fs::copy_file(TAMBER_STANDIN_GAME, TestDir() / "tamber-zarn");
        fs::create_directory(TestDir() / "temp");
        setenv("TEMP", (TestDir() / "temp").c_str(), 1);
        // Must name the same file that LogValues reads.
        setenv("TAMBER_STANDIN_LOG", (TestDir() / "game.log").c_str(), 1);
        SetOwnArguments({});
    }

    // Callers list only what follows the program path, which is put in front here: {"-warp", "1"}
    // becomes three entries. Each call replaces the whole list, so nothing carries over from an
    // earlier one.
    static void SetOwnArguments(std::vector<std::string> args) {
        args.insert(args.begin(), (TestDir() / "tamber-zarn-setup").string());
        M_SetArgs(std::move(args));
    }

    // Failures leave message boxes open.
    void TearDown() override { tamber_test::CloseWindows(); }

    static int LaunchWithOwnArguments() {
        std::unique_ptr<LaunchContext> context = LAUNCH_Begin();
        if (context == nullptr) {
            return -2;
        }
        LAUNCH_AddOwnArguments(*context);
        return LAUNCH_Run(std::move(context));
    }
};

TEST_F(LaunchTest, OwnArgumentsArriveOnePerLineQuotedWhereNeeded) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;  // as written in the response file
    };
    // Whitespace of any of these kinds brings quotes around the argument, as does an empty one; a
    // quote character inside an argument without whitespace does not.
    const Case cases[] = {
        {{}, {}},
        {{"-warp", "1", "1"}, {"-warp", "1", "1"}},
        {{"-file", "/games/my mods/a.wad"}, {"-file", "\"/games/my mods/a.wad\""}},
        {{"tab\there", "cr\rhere", "ff\fhere", "vt\vhere"},
         {"\"tab\there\"", "\"cr\rhere\"", "\"ff\fhere\"", "\"vt\vhere\""}},
        // An empty argument must not vanish and shift the ones after it.
        {{"-config", "", "-skill"}, {"-config", "\"\"", "-skill"}},
        // A double quote inside a bare argument is an ordinary character.
        {{"say\"hi\""}, {"say\"hi\""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // LogValues collects matches from the whole log, so lines from the previous case would be
        // counted too. On the first pass there is no log yet, and remove just returns false.
        fs::remove(TestDir() / "game.log");
        SetOwnArguments(c.args);
        EXPECT_EQ(LaunchWithOwnArguments(), 0);
        EXPECT_EQ(LogValues("line"), c.lines);
        // The game's reading of the file gives back exactly the arguments.
        EXPECT_EQ(LogValues("item"), c.args);
    }
}

// One call makes one line, but a line may hold several items: the four lines here are read back as
// seven. The caller supplies the quotes, which keep the path with a space as one item and are gone
// from the item the game sees.
TEST_F(LaunchTest, AddLineWritesFormattedItemsInOrder) {
    std::unique_ptr<LaunchContext> context = LAUNCH_Begin();
    LAUNCH_AddLine(*context, "-warp %i %i", 2, 7);
    LAUNCH_AddLine(*context, "-merge");
    LAUNCH_AddLine(*context, "\"%s\"", "/data/two words.wad");
    LAUNCH_AddLine(*context, "-connect %s", "127.0.0.1:2342");
    EXPECT_EQ(LAUNCH_Run(std::move(context)), 0);

    EXPECT_EQ(LogValues("line"), (std::vector<std::string>{"-warp 2 7", "-merge", "\"/data/two words.wad\"",
                                                           "-connect 127.0.0.1:2342"}));
    EXPECT_EQ(LogValues("item"), (std::vector<std::string>{"-warp", "2", "7", "-merge", "/data/two words.wad",
                                                           "-connect", "127.0.0.1:2342"}));
}

TEST_F(LaunchTest, GameIsStartedBesideThisProgramWithOneAtArgument) {
    EXPECT_EQ(LaunchWithOwnArguments(), 0);
    EXPECT_EQ(LogValue("exe"), (TestDir() / "tamber-zarn").string());
    const std::string response = LogValue("response");
    // Comparing the whole list also catches an extra argument.
    EXPECT_EQ(LogValues("arg"), std::vector<std::string>{"@" + response});
}

TEST_F(LaunchTest, ExecutableOfTheChosenGameIsStarted) {
    // Replaces the choice made in SetUp. The first game's executable is still in place, so
    // starting the wrong one would succeed and only the logged name would reveal it.
    ApplyMissionConfig(mission_configs[2]);
    fs::copy_file(TAMBER_STANDIN_GAME, TestDir() / "tamber-varka");
    EXPECT_EQ(LaunchWithOwnArguments(), 0);
    EXPECT_EQ(LogValue("exe"), (TestDir() / "tamber-varka").string());
}

TEST_F(LaunchTest, ProgramPathWithoutDirectoryStartsTheBareName) {
    // Set directly, because SetOwnArguments would add a directory to the program path.
    M_SetArgs({"tamber-zarn-setup"});
    EXPECT_EQ(LaunchWithOwnArguments(), 0);
    EXPECT_EQ(LogValue("exe"), "tamber-zarn");
}

TEST_F(LaunchTest, ResponseFileIsPrivateAndGoneAfterwards) {
    const fs::path temp = TestDir() / "temp";
    EXPECT_EQ(LaunchWithOwnArguments(), 0);

    const fs::path response = LogValue("response");
    EXPECT_EQ(response.filename(), "larkspir.rsp");
    // Its own directory inside TEMP, which only this user may enter.
    EXPECT_EQ(response.parent_path().parent_path(), temp);
    // The permissions come from the log because the file no longer exists once the launch has
    // returned.
    EXPECT_EQ(LogValue("response-perms"), "600");
    EXPECT_EQ(LogValue("response-dir-perms"), "700");
    EXPECT_FALSE(fs::exists(response.parent_path()));
    EXPECT_TRUE(DirEntries(temp).empty());
}

TEST_F(LaunchTest, EachLaunchGetsAFreshDirectory) {
    EXPECT_EQ(LaunchWithOwnArguments(), 0);
    EXPECT_EQ(LaunchWithOwnArguments(), 0);
    const std::vector<std::string> responses = LogValues("response");
    // The log is kept between the two launches, so it holds one path from each; the indexing below
    // needs both.
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_NE(responses[0], responses[1]);
}

TEST_F(LaunchTest, PlantedFileOrLinkUnderTheFixedNameIsLeftAlone) {
    const fs::path temp = TestDir() / "temp";
    tamber_test::WriteFile(TestDir() / "victim.txt", "precious\n");
    // Writing to the fixed name directly in TEMP would go through this link and overwrite
    // victim.txt.
    fs::create_symlink(TestDir() / "victim.txt", temp / "larkspir.rsp");
    tamber_test::WriteFile(temp / "tmp.cfg", "planted\n");

    SetOwnArguments({"-nomonsters"});
    EXPECT_EQ(LaunchWithOwnArguments(), 0);

    EXPECT_EQ(ReadFile(TestDir() / "victim.txt"), "precious\n");
    EXPECT_EQ(ReadFile(temp / "tmp.cfg"), "planted\n");
    EXPECT_EQ(LogValues("item"), std::vector<std::string>{"-nomonsters"});
    EXPECT_EQ(DirEntries(temp), (std::set<std::string>{"larkspir.rsp", "tmp.cfg"}));
}

TEST_F(LaunchTest, GameExitStatusIsReturned) {
    // 255 is the largest status a process can report this way; it must come back as it is and not
    // as -1, which stands for a failed launch.
    const std::pair<const char *, int> cases[] = {{"0", 0}, {"3", 3}, {"255", 255}};
    for (const auto &[status_text, expected] : cases) {
        SCOPED_TRACE(status_text);
        setenv("TAMBER_STANDIN_EXIT", status_text, 1);
        EXPECT_EQ(LaunchWithOwnArguments(), expected);
    }
}

TEST_F(LaunchTest, GameKilledBySignalGivesMinusOne) {
    setenv("TAMBER_STANDIN_SIGNAL", "15", 1);
    EXPECT_EQ(LaunchWithOwnArguments(), -1);
    EXPECT_TRUE(DirEntries(TestDir() / "temp").empty());
}

// A game that cannot be started is named with the reason, in a message box and on
// stderr, and nothing is left behind.
TEST_F(LaunchTest, GameThatCannotStartIsNamedWithTheReason) {
    struct Case {
        const char *name;
        const char *game;  // the game file's text; null: no file at all
        mode_t mode;
        int error;
    };
    const Case cases[] = {
        {"missing", nullptr, 0, ENOENT},
        {"not executable", "#!/bin/sh\nexit 0\n", 0644, EACCES},
        {"not a program", "plain text\n", 0755, ENOEXEC},
    };
    const fs::path game = TestDir() / "tamber-zarn";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(game);
        if (c.game != nullptr) {
            tamber_test::WriteFile(game, c.game);
            chmod(game.c_str(), c.mode);
        }
        SetOwnArguments({"-warp", "1"});
        testing::internal::CaptureStderr();
        EXPECT_EQ(LaunchWithOwnArguments(), -1);
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, "Failed to start " + game.string() + ": " + std::strerror(c.error) + "\n");
        EXPECT_EQ(TS_NumWindows(), 1);
        tamber_test::CloseWindows();
        EXPECT_TRUE(DirEntries(TestDir() / "temp").empty());
    }
}

// Arguments that no response-file line gives back as themselves are refused, naming
// the first; nothing is started and nothing left behind.
TEST_F(LaunchTest, ArgumentsTheGameCouldNotReadBackAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char *refused;  // null: the game starts
    };
    const Case cases[] = {
        {{"-file", "/tmp/a \"b.wad"}, "/tmp/a \"b.wad"},
        {{"/tmp/two\nlines.wad"}, "/tmp/two\nlines.wad"},
        {{"-x", "\"opens-with-a-quote", "tail\"\""}, "\"opens-with-a-quote"},
        {{"tail\"\"", "", "a\tb"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        fs::remove(TestDir() / "game.log");
        SetOwnArguments(c.args);
        if (c.refused == nullptr) {
            EXPECT_EQ(LaunchWithOwnArguments(), 0);
            EXPECT_EQ(LogValues("item"), c.args);
            continue;
        }
        EXPECT_EQ(LaunchWithOwnArguments(), -1);
        EXPECT_FALSE(fs::exists(TestDir() / "game.log"));
        EXPECT_TRUE(DirEntries(TestDir() / "temp").empty());
        ASSERT_EQ(TS_NumWindows(), 1);
        EXPECT_NE(LabelText(TS_GetActiveWindow()).find(std::string("\n\n") + c.refused), std::string::npos)
            << LabelText(TS_GetActiveWindow());
        tamber_test::CloseWindows();
    }
}

// A launch killed half-way leaves its directory; the next launch removes it, and only
// such directories: those of running programs, another user's, and anything else
// stay.
TEST_F(LaunchTest, DirectoriesOfKilledLaunchesGoAtTheNextLaunch) {
    const fs::path temp = TestDir() / "temp";
    EXPECT_EXIT(
        {
            std::unique_ptr<LaunchContext> context = LAUNCH_Begin();
            LAUNCH_AddLine(*context, "-nomonsters");
            raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    const std::set<std::string> left = DirEntries(temp);
    ASSERT_EQ(left.size(), 1u);
    const std::string killed = *left.begin();
    ASSERT_TRUE(killed.starts_with("tamber-launch-"));
    const std::string dead_pid = killed.substr(14, killed.find('-', 14) - 14);

    const std::string own = "tamber-launch-" + std::to_string(getpid()) + "-abcdef";
    const std::string other_user = "tamber-launch-" + dead_pid + "-others";
    const std::string plain_file = "tamber-launch-" + dead_pid + "-file";
    const std::string unnamed = "tamber-launch-abcdef";
    for (const std::string &dir : {own, other_user, unnamed}) {
        fs::create_directory(temp / dir);
    }
    tamber_test::WriteFile(temp / plain_file, "x");
    tamber_test::WriteFile(temp / killed / "tmp.cfg", "x");
    const bool as_root = geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(chown((temp / other_user).c_str(), 65534, 65534), 0);
    }

    SetOwnArguments({"-fast"});
    EXPECT_EQ(LaunchWithOwnArguments(), 0);
    std::set<std::string> expected = {own, plain_file, unnamed};
    if (as_root) {
        expected.insert(other_user);
    }
    EXPECT_EQ(DirEntries(temp), expected);
    EXPECT_EQ(LogValues("item"), std::vector<std::string>{"-fast"});
}

// Free-form lines (the extra parameters, the address) must be read to their end.
TEST_F(LaunchTest, LinesTheGameCouldNotReadWholeAreRefused) {
    struct Case {
        const char *line;
        bool refused;
    };
    const Case cases[] = {
        {"-file \"my mods/a.wad\" -fast", false},
        {"-connect host\"x", false},
        {"-file \"my mods/a.wad", true},
        {"-connect \"host", true},
        {"-fast\n-respawn", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove(TestDir() / "game.log");
        std::unique_ptr<LaunchContext> context = LAUNCH_Begin();
        ASSERT_NE(context, nullptr);
        LAUNCH_AddLine(*context, "%s", c.line);
        EXPECT_EQ(LAUNCH_Run(std::move(context)), c.refused ? -1 : 0);
        EXPECT_EQ(fs::exists(TestDir() / "game.log"), !c.refused);
        EXPECT_EQ(TS_NumWindows(), c.refused ? 1 : 0);
        tamber_test::CloseWindows();
    }
}

// For a child of the test below: which place the response file of a launch that gave
// status went to, the windows open and the launch directories left in the places.
void ReportWhereTheLaunchWent(int status) {
    const std::map<std::string, fs::path> places = {
        {"TEMP", TestDir() / "temp"}, {"TMPDIR", TestDir() / "tmpdir"}, {"/tmp", "/tmp"}, {".", "."}};
    std::string where = status == -2 ? "none" : "?";
    std::size_t left = 0;
    for (const auto &[name, dir] : places) {
        if (status == 0 && fs::path(LogValue("response")).parent_path().parent_path() == dir) {
            where = name;
        }
        for (const std::string &entry : DirEntries(dir)) {
            left += entry.starts_with("tamber-launch-") ? 1 : 0;
        }
    }
    std::fprintf(stderr, "in %s, windows %d, left %zu\n", where.c_str(), TS_NumWindows(), left);
}

// The response file goes into the first of TEMP, TMPDIR, /tmp and the current directory
// that can hold its private directory; with none, a message box says so and nothing
// starts. Each case in a child with a /tmp of its own (the environment is read once
// per run).
TEST_F(LaunchTest, ResponseFileGoesToTheFirstPlaceThatCanHoldIt) {
    struct Case {
        const char *name;
        const char *temp;    // below TestDir(); null: unset
        const char *tmpdir;  // the same
        bool tmp_usable;
        bool cwd_usable;
        const char *expected;  // TEMP, TMPDIR, /tmp, . or none
    };
    tamber_test::WriteFile("plain-file", "x");
    fs::create_directory(TestDir() / "tmpdir");
    const Case cases[] = {
        {"TEMP", "temp", "tmpdir", true, true, "TEMP"},
        {"TEMP unset", nullptr, "tmpdir", true, true, "TMPDIR"},
        {"TEMP empty", "", "tmpdir", true, true, "TMPDIR"},
        {"TEMP missing, TMPDIR a file", "missing", "plain-file", true, true, "/tmp"},
        {"only the current directory", "plain-file", nullptr, false, true, "."},
        {"nowhere", "missing", "missing", false, false, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(TestDir() / "game.log");
        const std::string expected = std::string("in ") + c.expected + ", windows " +
                                     (std::string(c.expected) == "none" ? "1" : "0") + ", left 0\n$";
        EXPECT_EXIT(
            {
                if (!launch_test::EnterPrivateMounts() || !launch_test::ReplaceTmp(!c.tmp_usable)) {
                    std::fprintf(stderr, "cannot replace /tmp: %s\n", std::strerror(errno));
                    std::_Exit(99);
                }
                const auto set = [](const char *name, const char *below) {
                    if (below == nullptr) {
                        unsetenv(name);
                    } else {
                        setenv(name, *below != 0 ? (TestDir() / below).c_str() : "", 1);
                    }
                };
                set("TEMP", c.temp);
                set("TMPDIR", c.tmpdir);
                fs::create_directory(TestDir() / "cwd");
                fs::current_path(TestDir() / "cwd");
                if (!c.cwd_usable) {
                    fs::remove(TestDir() / "cwd");
                }
                const int status = LaunchWithOwnArguments();
                ReportWhereTheLaunchWent(status);
                tamber_test::CloseWindows();
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), expected);
    }
}

// What the launch flows show with no place at all: every place tried, and why.
TEST_F(LaunchTest, NoPlaceForTheResponseFileSaysWhereItLooked) {
    EXPECT_EXIT(
        {
            launch_test::LeaveNoPlaceForLaunches();
            const bool begun = LAUNCH_Begin() != nullptr;
            std::fprintf(stderr, "begun %d\n%s\n", begun, LabelText(TS_GetActiveWindow()).c_str());
            tamber_test::CloseWindows();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "^Error opening response file\nNo private directory could be made in any of:\n" + TestDir().string() +
            "/missing: No such file or directory\n/tmp: Read-only file system\n.: No such file or "
            "directory\nbegun 0\nError opening response file\nNo private directory could be made in any "
            "of:\n" +
            TestDir().string() +
            "/missing: No such file or directory\n/tmp: Read-only file system\n.: No such file or "
            "directory\n$");
}

}  // namespace
