/*
 * Checks the command-line functions: parameter lookup, taking over the arguments of main, and
 * deriving the program's file name and directory. M_SetArgs or M_InitArgs first replaces the
 * shared argument list, which the lookups and M_ExecutableFileName then read. The directory is
 * kept separately in exe_dir, so M_FindExecutableDir has to be called after the arguments are set
 * and before exe_dir is compared. Lookups answer with a position, and 0 can mean "not found"
 * because entry 0 is the program itself.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "isolation.h"
#include "m_argv.h"

namespace {

using Args = std::vector<std::string>;

TEST(Parameters, FindParameterIgnoresCaseAndPositionZero) {
    M_SetArgs({"-config", "-Warp", "", "-CONFIG", "x", "-warp"});
    const struct {
        const char *name;
        int expected;
    } cases[] = {
        {"-config", 3},           // entry 0 is the executable, never a parameter
        {"-warp", 1},             // the first match wins
        {"-WARP", 1},   {"", 2},  // an empty argument is an ordinary argument, not an end marker
        {"x", 4},       {"-nogui", 0}, {"-war", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(M_FindParameter(c.name), c.expected);
        EXPECT_EQ(M_HasParameter(c.name), c.expected != 0);
    }
}

// The count is the number of entries that must follow the match. Here "-skill" is entry 1 of 0 to
// 3, so two entries follow: a count of 2 still gives 1, while 3 gives 0. What follows may itself
// be a parameter, as "-game" does here.
TEST(Parameters, FindParameterWithArgsNeedsEnoughFollowingArguments) {
    M_SetArgs({"prog", "-skill", "3", "-game"});
    const struct {
        const char *name;
        int count;
        int expected;
    } cases[] = {
        {"-game", 0, 3},  {"-game", 1, 0},  // a value-taking parameter written last counts as absent
        {"-skill", 1, 1}, {"-skill", 2, 1}, {"-skill", 3, 0}, {"3", 1, 2}, {"3", 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.count));
        EXPECT_EQ(M_FindParameterWithArgs(c.name, c.count), c.expected);
    }
}

TEST(Parameters, SearchesOfAnEmptyLineFindNothing) {
    M_SetArgs({"prog"});
    EXPECT_EQ(myargc, 1);
    EXPECT_EQ(M_FindParameter("prog"), 0);
    EXPECT_EQ(M_FindParameterWithArgs("prog", 1), 0);
    EXPECT_FALSE(M_HasParameter(""));
}

TEST(ExecutableName, FileNameAndDirectoryFromEntryZero) {
    const struct {
        const char *argv0;
        const char *file_name;
        const char *dir;
    } cases[] = {
        {"/usr/games/tamber-zarn-setup", "tamber-zarn-setup", "/usr/games/"},
        {"tamber-setup", "tamber-setup", "./"},
        {"./tamber-setup", "tamber-setup", "./"},
        {"/tamber-setup", "tamber-setup", "/"},
        {"a/b\\c-setup", "c-setup", "a/b/"},  // the later of "/" and "\\" splits
        {"a\\b/c-setup", "c-setup", "a\\b/"},
        {"dir/", "", "dir/"},
        {"", "", "./"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argv0);
        M_SetArgs({c.argv0});
        EXPECT_EQ(M_ExecutableFileName(), c.file_name);
        M_FindExecutableDir();
        EXPECT_EQ(exe_dir, c.dir);
    }
}

TEST(InitArgs, CopiesTheArgumentsAndKeepsTheCountEqual) {
    // The trailing nullptr ends the array as it does for main and is not counted in the 4.
    const char *raw[] = {"/opt/x/tamber-setup", "-nogui", "", "é-ü", nullptr};
    M_InitArgs(4, const_cast<char **>(raw));
    EXPECT_EQ(myargv, (Args{"/opt/x/tamber-setup", "-nogui", "", "é-ü"}));
    EXPECT_EQ(myargc, 4);
}

TEST(InitArgs, AnEmptyArgumentVectorStillHasAnEntryZero) {
    const char *raw[] = {nullptr};
    M_InitArgs(0, const_cast<char **>(raw));
    EXPECT_EQ(myargv, Args{""});
    EXPECT_EQ(myargc, 1);
    M_FindExecutableDir();
    EXPECT_EQ(exe_dir, "./");
}

// The PATH search replaces entry 0 with the full path, which is what lets M_FindExecutableDir give
// the real directory instead of "./".
TEST(InitArgs, AProgramNameWithoutSlashIsResolvedThroughPath) {
    const std::string dir = tamber_test::TestDir().string();
    tamber_test::WriteFile("bin/tamber-zarn-setup", "#!/bin/sh\n");
    // The search is for a program, so the file gets its execute bits.
    chmod((dir + "/bin/tamber-zarn-setup").c_str(), 0755);
    // The first PATH entry does not exist, so the search has to go on to the second.
    setenv("PATH", (dir + "/empty:" + dir + "/bin").c_str(), 1);

    const char *raw[] = {"tamber-zarn-setup", "-x", nullptr};
    M_InitArgs(2, const_cast<char **>(raw));
    EXPECT_EQ(myargv, (Args{dir + "/bin/tamber-zarn-setup", "-x"}));
    EXPECT_EQ(M_ExecutableFileName(), "tamber-zarn-setup");
    M_FindExecutableDir();
    EXPECT_EQ(exe_dir, dir + "/bin/");
}

}  // namespace
