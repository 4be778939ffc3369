// The terminal shows what the SDL window shows: the same keys pressed in the whole
// program, once in-process on the SDL backend (its cell buffer read as text) and once
// built as it ships, in a terminal under tmux (the pane read as text), give the same
// screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "config_values.h"
#include "dialog_steps.h"
#include "isolation.h"
#include "screen_text.h"
#include "setup.h"
#include "ts_desktop.h"

namespace {

using tamber_test::TestDir;

struct Key {
    const char *tmux_name;
    SDL_Scancode scancode;
};

struct Case {
    const char *name;
    const char *program;
    std::vector<Key> keys;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

const Key ESCAPE = {"Escape", SDL_SCANCODE_ESCAPE};
const Key ENTER = {"Enter", SDL_SCANCODE_RETURN};
const Key DOWN = {"Down", SDL_SCANCODE_DOWN};

const Case CASES[] = {
    {"zarn_menu", "tamber-zarn-setup", {}},
    {"gravane_menu", "tamber-gravane-setup", {}},
    {"varka_menu", "tamber-varka-setup", {}},
    {"kestel_menu", "tamber-kestel-setup", {}},
    {"quit_confirmation", "tamber-zarn-setup", {ESCAPE}},
    {"display_window", "tamber-zarn-setup", {ENTER}},
    // Key names: the terminal has no layout to ask and names the keys as the US one does.
    {"keyboard_window", "tamber-kestel-setup", {DOWN, DOWN, ENTER}},
};

// The screen the SDL backend holds once the keys have been handled.
std::vector<Key> keys_to_press;
std::string sdl_screen;

void PressOrLook(int) {
    if (!keys_to_press.empty()) {
        tamber_test::PushKey(keys_to_press.front().scancode);
        keys_to_press.erase(keys_to_press.begin());
        return;
    }
    sdl_screen = tamber_test::Screen();
    tamber_test::CloseWindows();
}

std::string SdlScreen(const Case &c) {
    keys_to_press = c.keys;
    tamber_test::StartProgramAs(c.program);
    TS_SetSleepFunction(PressOrLook);
    testing::internal::CaptureStdout();
    RunSetup();
    testing::internal::GetCapturedStdout();
    TS_SetSleepFunction(nullptr);
    return sdl_screen;
}

// Runs a program (found on PATH) to its end and returns what it printed.
std::string Run(const std::vector<std::string> &args) {
    const std::string out = (TestDir() / "run.out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char *> argv;
    for (const std::string &arg : args) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0) << args[0];
    if (error == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return tamber_test::ReadFile(out);
}

// Lines without the blanks at their ends, each followed by '\n'.
std::string TrimLines(const std::string &text) {
    std::string trimmed;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        line.erase(line.find_last_not_of(' ') + 1);
        trimmed += line + "\n";
        start = end + 1;
    }
    return trimmed;
}

// A private tmux server whose one pane, 80 x 25, runs the program in the terminal.
class Terminal {
  public:
    explicit Terminal(const std::string &program) {
        setenv("TMUX_TMPDIR", TestDir().c_str(), 1);
        tamber_test::WriteFile("tmux.conf", "set -g default-terminal tmux-256color\nset -s escape-time 0\n");
        const std::string command = "cd '" + TestDir().string() + "' && exec env -u SDL_VIDEODRIVER " +
                                    "TEXTSCREEN_BACKEND=terminal LANG=C.UTF-8 ./" + program;
        Tmux(
            {"-f", (TestDir() / "tmux.conf").string(), "new-session", "-d", "-x", "80", "-y", "25", command});
    }
    ~Terminal() { Tmux({"kill-server"}); }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    std::string Screen() { return TrimLines(Tmux({"capture-pane", "-p", "-t", "0"})); }
    void Press(const char *key) { Tmux({"send-keys", "-t", "0", key}); }

    // The pane once it shows expected (20 s at most), else what it showed last.
    std::string ScreenOnceItIs(const std::string &expected) {
        std::string shown;
        for (int i = 0; i < 200; ++i) {
            shown = Screen();
            if (shown == expected) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return shown;
    }

  private:
    std::string Tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-L", "screen-test"});
        return Run(args);
    }
};

class TerminalScreenTest : public testing::TestWithParam<Case> {};

TEST_P(TerminalScreenTest, SameTextAsTheSdlCellBuffer) {
    const Case &c = GetParam();
    const std::string expected = TrimLines(SdlScreen(c));
    ASSERT_NE(expected.find("Tamber"), std::string::npos) << expected;

    const std::filesystem::path built = std::filesystem::path(TAMBER_BUILD_DIR) / "tamber-setup";
    std::filesystem::copy_file(built, TestDir() / c.program);
    Terminal terminal(c.program);
    // Each key once the screen before it is up, as a user would type.
    for (const Key &key : c.keys) {
        for (int i = 0; i < 200 && terminal.Screen().find("Tamber") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        terminal.Press(key.tmux_name);
    }
    const std::string shown = terminal.ScreenOnceItIs(expected);
    EXPECT_TRUE(shown == expected) << "the terminal shows:\n"
                                   << shown << "the SDL window holds:\n"
                                   << expected;
}

INSTANTIATE_TEST_SUITE_P(Windows, TerminalScreenTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
