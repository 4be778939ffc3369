#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "isolation.h"

extern char **environ;

namespace {

using tamber_test::ReadFile;
using tamber_test::WriteFile;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the built program with the arguments, no terminal on its standard input, its
// output captured in files.
Outcome RunSetupProgram(const std::vector<std::string> &arguments) {
    const std::string program = TAMBER_BUILD_DIR "/tamber-setup";
    std::vector<std::string> storage = {program};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &text : storage) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return {WEXITSTATUS(status), ReadFile("out.txt"), ReadFile("err.txt")};
}

TEST(Startup, VersionIsAnsweredBeforeAnythingElse) {
    // Three of the lines name a response file that does not exist. Expanding it first would end
    // the program with status 1, so status 0 shows that the version is looked for before that.
    const std::vector<std::string> cases[] = {
        {"-version"},
        {"--VERSION"},
        {"-Version", "@missing.rsp"},
        {"@missing.rsp", "--version"},
        {"-response", "missing.rsp", "-version"},
    };
    for (const auto &arguments : cases) {
        SCOPED_TRACE(arguments[0]);
        const Outcome outcome = RunSetupProgram(arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "Tamber Zarn 7.0.0\n");
    }
}

// With no display and no terminal, no window or terminal could open: the usage is printed
// before either is tried.
TEST(Startup, HelpIsAnsweredBeforeAnyScreen) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::vector<std::string> cases[] = {
        {"--help"},
        {"-help"},
        {"-h"},
        {"-?"},
        {"-HELP"},
        {"-nogui", "-H", "@missing.rsp"},
        {"@missing.rsp", "-?"},
    };
    // The options of the README's table and the environment variables, each named.
    const char *named[] = {
        "-version",        "@FILE",           "-response FILE",       "-nogui",
        "-game NAME",      "-config FILE",    "-extraconfig FILE",    "-savedir DIR",
        "-cdrom",          "-port N",         "TEXTSCREEN_BACKEND",   "TEXTSCREEN_FONT",
        "ZARNWADPATH",     "TAMBER_HELP_URL", "TAMBER_MASTER_SERVER", "~/.local/share/tamber-zarn/",
        "man tamber-setup"};
    for (const auto &arguments : cases) {
        SCOPED_TRACE(arguments.back());
        const Outcome outcome = RunSetupProgram(arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(outcome.out.starts_with("Usage: tamber-setup [OPTION...]\n")) << outcome.out;
        for (const char *text : named) {
            EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
        }
    }
    // Without the option the same start fails for want of a screen.
    const Outcome without = RunSetupProgram({"-nogui"});
    EXPECT_EQ(without.status, 255);
    EXPECT_NE(without.err.find("Failed to initialize GUI"), std::string::npos) << without.err;
}

// A bad port ends the program before the game choice (which would refuse "none").
TEST(Startup, BadPortStopsBeforeAnyScreen) {
    const Outcome outcome = RunSetupProgram({"-nogui", "-game", "none", "-port", "99999"});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "Invalid parameter - '-port 99999' (a port from 1 to 65535)\n\n");
}

// The setup sequence would wait for input without end; a game name that the game choice
// refuses stops the program right after the hand-over, so the tests can see it was reached.
TEST(Startup, VersionOrHelpInsideAResponseFileHasNoEffect) {
    for (const char *options : {"-version", "--help -help -h -?"}) {
        SCOPED_TRACE(options);
        WriteFile("v.rsp", std::string(options) + " -nogui -game none\n");
        const Outcome outcome = RunSetupProgram({"@v.rsp"});
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(outcome.out, "Found response file v.rsp!\n");
        EXPECT_EQ(outcome.err, "Invalid parameter - 'none'\n\n");
    }
}

TEST(Startup, HandsOverToTheGameChoice) {
    const Outcome outcome = RunSetupProgram({"-nogui", "-game", "none"});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Invalid parameter - 'none'\n\n");
}

TEST(Startup, BadResponseFilesStopBeforeAnythingRuns) {
    WriteFile("open.rsp", "-warp \"1 1\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char *out;
        const char *err;
    } cases[] = {
        {{"@missing.rsp"}, 1, "\nNo such response file!", ""},
        {{"-nogui", "@open.rsp"},
         255,
         "Found response file open.rsp!\n",
         "Quotes unclosed in response file 'open.rsp'\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Outcome outcome = RunSetupProgram(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        // The error text is searched for rather than compared, so other output around it is
        // allowed, and an empty err matches whatever was printed.
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
    }
}

}  // namespace
