// Key names follow the keyboard layout: a French layout set on a private X server. The
// event loop draws again when the layout changes (key names) and when a resize moves the
// screen under a pointer that stays put (hover), as neither comes as input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "screen_text.h"
#include "textscreen.h"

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
        // No GL: the leak checker's slow unwinding and Mesa's code generator deadlock.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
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

// Runs the event loop, its waits taking real events, until check() holds after a drawing
// (or 5 s have passed); then closes every window. Whether check() held. The first wait
// runs change() first, when given: with the loop idle, as a user would find it.
bool LoopUntil(bool (*check)(), void (*change)() = nullptr) {
    static bool (*condition)();
    static void (*first)();
    static int waits;
    static bool held;
    condition = check;
    first = change;
    waits = 0;
    held = false;
    TS_SetSleepFunction([](int) {
        held = condition();
        if (held || ++waits > 25) {
            tamber_test::CloseWindows();
            return;
        }
        if (waits == 1 && first != nullptr) {
            first();
        }
        TS_Sleep(200);
    });
    TS_RunEventLoop();
    TS_SetSleepFunction(nullptr);
    return held;
}

TEST_F(LayoutTest, KeyNamesAreDrawnAgainWhenTheLayoutChanges) {
    TS_Window *window = TS_NewWindow("W");
    TS_AddWidget(window, TS_NewLabel("The layout changes"));
    TS_SetWindowAction(window, TS_WINDOW_CENTER, TS_NewWindowAction('a', "Act"));
    TS_DrawDesktop();
    ASSERT_TRUE(tamber_test::Shown("Q=Act"));  // the French layout's key at the A position
    EXPECT_TRUE(LoopUntil([] { return tamber_test::Shown("A=Act"); },
                          [] {
                              EXPECT_EQ(RunProgram({"setxkbmap", "-display", getenv("DISPLAY"), "us"}), 0);
                          }));
}

TS_Widget *hovered_button = nullptr;

bool ButtonHovered() {
    return (tamber_test::CellAttr(hovered_button->x, hovered_button->y) >> 4) == TS_COLOR_CYAN;
}

// A window of two buttons, the first focused; hovered_button is the second.
void OpenButtons() {
    TS_Window *window = TS_NewWindow("W");
    TS_SetWindowPosition(window, TS_HORIZ_LEFT, TS_VERT_TOP, 30, 5);
    TS_AddWidget(window, TS_NewButton("Focused"));
    hovered_button = TS_NewButton("Hovered");
    TS_AddWidget(window, hovered_button);
    TS_DrawDesktop();
}

TEST_F(LayoutTest, HoverFollowsTheScreenWhenTheWindowIsResized) {
    OpenButtons();
    static int w;
    static int h;
    SDL_GetWindowSize(TS_SDLWindow, &w, &h);
    const TS_Font *font = TS_CurrentFont();
    ASSERT_EQ(w, static_cast<int>(font->width) * TS_SCREEN_W);
    SDL_WarpMouseInWindow(TS_SDLWindow, (hovered_button->x + 1) * font->width + font->width / 2,
                          hovered_button->y * font->height + font->height / 2);
    ASSERT_TRUE(LoopUntil(ButtonHovered));

    // Ten columns and three rows more on each side: the pointer, still, is then over the
    // desktop left of the window.
    OpenButtons();
    ASSERT_TRUE(ButtonHovered());
    EXPECT_TRUE(LoopUntil([] { return !ButtonHovered(); },
                          [] {
                              const TS_Font *font = TS_CurrentFont();
                              SDL_SetWindowSize(TS_SDLWindow, w + 20 * font->width, h + 6 * font->height);
                          }));
}

}  // namespace
