// Key names follow the keyboard layout: a French layout set on a private X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ts_input.h"
#include "ts_screen.h"

extern char **environ;

// Mesa's GL driver, which SDL loads for the X11 window and unloads again, keeps
// allocations that the leak checker can only attribute (and so suppress) with full
// stack unwinding.
extern "C" const char *__asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

namespace {

// Starts a program found on PATH; the process id, or -1.
pid_t Spawn(std::vector<std::string> args, const posix_spawn_file_actions_t *actions = nullptr) {
    std::vector<char *> argv;
    for (std::string &arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid;
    return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Runs a program and waits for it; its exit status, or -1.
int RunProgram(std::vector<std::string> args) {
    const pid_t pid = Spawn(std::move(args));
    if (pid < 0) {
        return -1;
    }
    int status;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LayoutTest : public testing::Test {
  protected:
    void SetUp() override {
        // Xvfb picks a free display and writes its number to the descriptor given;
        // -noreset keeps the layout when setxkbmap disconnects.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        xvfb_pid_ =
            Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"},
                  &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (xvfb_pid_ < 0) {
            close(fds[0]);
            GTEST_SKIP() << "Xvfb is not installed";
        }
        std::string display;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            display += c;
        }
        close(fds[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        display = ":" + display;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(RunProgram({"setxkbmap", "-display", display, "fr"}), 0);
        ASSERT_EQ(TS_Init(), 1) << SDL_GetError();
    }

    void TearDown() override {
        TS_Shutdown();
        if (xvfb_pid_ > 0) {
            kill(xvfb_pid_, SIGTERM);
            waitpid(xvfb_pid_, nullptr, 0);
        }
    }

    pid_t xvfb_pid_ = -1;
};

TEST_F(LayoutTest, KeyNamesComeFromTheLayout) {
    const struct {
        KeyCode key;
        std::string name;
    } cases[] = {
        {'a', "Q"},  // the key where a US keyboard has A
        {'q', "A"},          {'w', "Z"}, {'m', ","}, {';', "M"}, {KC_UP, "UP"}, {KC_BACKSPACE, "BACKSP"},
        {KC_ENTER, "ENTER"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        char buf[16];
        TS_GetKeyDescription(c.key, buf, sizeof(buf));
        EXPECT_EQ(std::string(buf), c.name);
    }
}

}  // namespace
