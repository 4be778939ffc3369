// The response file and the start of the game, checked against the stand-in game,
// which logs what it received (tools/standin-game).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "d_mode.h"
#include "isolation.h"
#include "launch.h"
#include "launch_support.h"
#include "m_argv.h"

namespace {

namespace fs = std::filesystem;
using tamber_test::ReadFile;
using tamber_test::TestDir;

using launch_test::DirEntries;
using launch_test::LogValues;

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

    // The context is moved into LAUNCH_Run and cannot be used again, so each call begins a new
    // one.
    static int LaunchWithOwnArguments() {
        std::unique_ptr<LaunchContext> context = LAUNCH_Begin();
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

TEST_F(LaunchTest, MissingGameGivesMinusOneAReasonAndNoLeftovers) {
    // A missing game returns the same -1 as a killed one, so the error text has to tell the
    // reason.
    fs::remove(TestDir() / "tamber-zarn");
    SetOwnArguments({"-warp", "1"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(LaunchWithOwnArguments(), -1);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find((TestDir() / "tamber-zarn").string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(DirEntries(TestDir() / "temp").empty());
}

TEST_F(LaunchTest, UnsetOrEmptyTempUsesTheCurrentDirectory) {
    // Each child exits with its own code for what went wrong: 1 for a failed launch, 2 for a wrong
    // response path, 3 for leftovers. The expected path has the form "./name/larkspir.rsp", whose
    // grandparent is ".".
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "TEMP empty" : "TEMP unset");
        // The environment is read once per run, so each variant runs in a child.
        EXPECT_EXIT(
            {
                if (empty) {
                    setenv("TEMP", "", 1);
                } else {
                    unsetenv("TEMP");
                }
                fs::remove(TestDir() / "game.log");
                const fs::path cwd = TestDir() / (empty ? "cwd-empty" : "cwd-unset");
                fs::create_directory(cwd);
                fs::current_path(cwd);
                if (LaunchWithOwnArguments() != 0) {
                    std::exit(1);
                }
                const fs::path response = LogValue("response");
                if (response.parent_path().parent_path() != "." || response.filename() != "larkspir.rsp") {
                    std::exit(2);
                }
                std::exit(DirEntries(".").empty() ? 0 : 3);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST_F(LaunchTest, UnusableTempEndsTheProgramWithAnError) {
    tamber_test::WriteFile(TestDir() / "plain-file", "x");
    const fs::path cases[] = {TestDir() / "missing", TestDir() / "plain-file"};
    for (const fs::path &temp : cases) {
        SCOPED_TRACE(temp);
        // LAUNCH_Begin ends the process, so it runs in a child, which also keeps the changed TEMP
        // out of the next case. The pattern is anchored at both ends, so any additional error
        // output fails the test.
        EXPECT_EXIT(
            {
                setenv("TEMP", temp.c_str(), 1);
                LAUNCH_Begin();
            },
            testing::ExitedWithCode(255), "^Error opening response file\n$");
    }
    // SetUp creates no log, so its absence shows that no game was started.
    EXPECT_FALSE(fs::exists(TestDir() / "game.log"));
}

}  // namespace
