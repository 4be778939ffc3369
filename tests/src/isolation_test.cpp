#include "isolation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(Isolation, EachTestStartsInItsOwnEmptyDirectory) {
    const std::filesystem::path dir = tamber_test::TestDir();
    EXPECT_EQ(std::filesystem::current_path(), dir);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    for (const char *name : {"HOME", "TEMP"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(getenv(name), nullptr);
        EXPECT_EQ(std::string(getenv(name)), dir.string());
    }
    EXPECT_EQ(getenv("TEXTSCREEN_FONT"), nullptr);
    EXPECT_EQ(getenv("ZARNWADDIR"), nullptr);
    EXPECT_STREQ(getenv("SDL_VIDEODRIVER"), "dummy");
}

TEST(Isolation, WriteFileCreatesParentsAndReadsBack) {
    tamber_test::WriteFile("a/b/c.txt", "one\ntwo\n");
    EXPECT_EQ(tamber_test::ReadFile(tamber_test::TestDir() / "a/b/c.txt"), "one\ntwo\n");
    // A missing file reads as empty, so ReadFile alone cannot prove that a file exists.
    EXPECT_EQ(tamber_test::ReadFile(tamber_test::TestDir() / "missing"), "");
}

// Run only by name, from the test below: each ends its process in its own way.
TEST(EndsEarly, DISABLED_Exits) {
    std::exit(0);
}

TEST(EndsEarly, DISABLED_ExitsInsideForkedDeathTest) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
}

TEST(EndsEarly, DISABLED_ExitsInsideThreadsafeDeathTest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
}

// The exit status of this test program run with only the named disabled test; its
// output goes to TestDir()/output.
int RunDisabledTest(const std::string &name) {
    const std::string filter = "--gtest_filter=EndsEarly." + name;
    const std::string output = (tamber_test::TestDir() / "output").string();
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_also_run_disabled_tests", filter};
    std::vector<char *> argv;
    for (std::string &arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (error != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// A test that ends the process fails the run, whatever status it asked for; the
// children of death tests end as their statement says.
TEST(Isolation, ATestThatEndsTheProcessFails) {
    struct Case {
        const char *test;
        int status;
        bool reported;  // the output names the test as having ended the process
    };
    const Case cases[] = {
        {"DISABLED_Exits", 1, true},
        {"DISABLED_ExitsInsideForkedDeathTest", 0, false},
        {"DISABLED_ExitsInsideThreadsafeDeathTest", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.test);
        EXPECT_EQ(RunDisabledTest(c.test), c.status);
        const std::string output = tamber_test::ReadFile(tamber_test::TestDir() / "output");
        const std::string report = std::string("EndsEarly.") + c.test + " ended the test process";
        EXPECT_EQ(output.find(report) != std::string::npos, c.reported) << output;
    }
}

}  // namespace
