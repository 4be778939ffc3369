// The terminal backend on a pseudo-terminal: what typing, clicking, a joystick and
// another thread's event do to the wait and to TS_GetChar, and where the lines the
// program prints while the screen is up go. Each case runs in a child
// process whose standard input and output are the pseudo-terminal's; a thread reads
// what curses writes, and the test types by writing to the other side.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "isolation.h"
#include "textscreen.h"

namespace {

// The child's side: the pseudo-terminal, its reader and the failures seen.
class PseudoTerminal {
  public:
    // Standard error too is the pseudo-terminal's when errors_too is set; failures are
    // reported on the standard error the process had.
    explicit PseudoTerminal(bool errors_too = false) {
        report_ = fdopen(dup(STDERR_FILENO), "w");
        winsize size = {};
        size.ws_row = 25;
        size.ws_col = 80;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
            Fail("openpty failed");
        }
        reader_ = std::thread([this] {
            char buf[4096];
            ssize_t n;
            while ((n = read(master_, buf, sizeof(buf))) > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                shown_.append(buf, static_cast<size_t>(n));
            }
        });
        reader_.detach();  // it ends with the process
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        if (errors_too) {
            dup2(slave_, STDERR_FILENO);
        }
    }

    void Type(const std::string &bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            Fail("typing failed");
        }
    }

    // What curses wrote so far.
    std::string Shown() {
        std::lock_guard<std::mutex> lock(mutex_);
        return shown_;
    }

    void Expect(bool ok, const std::string &what) {
        if (!ok) {
            std::fprintf(report_, "FAILED: %s\n", what.c_str());
            std::fflush(report_);
            failed_ = true;
        }
    }

    // Waits (2 s at most) until text has been written after position from; its position,
    // or npos.
    size_t WaitShown(const std::string &text, size_t from = 0) {
        for (int i = 0; i < 200; ++i) {
            if (const size_t at = Shown().find(text, from); at != std::string::npos) {
                return at;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string::npos;
    }

    [[noreturn]] void Fail(const std::string &what) {
        Expect(false, what);
        Finish();
    }

    [[noreturn]] void Finish() { std::_Exit(failed_ ? 1 : 0); }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::FILE *report_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::string shown_;
    bool failed_ = false;
};

// Opens the screen in the pseudo-terminal; a wait that never wakes ends the child.
void OpenTerminalScreen(PseudoTerminal &pty) {
    alarm(20);
    setenv("TERM", "xterm-256color", 1);
    setenv("TEXTSCREEN_BACKEND", "terminal", 1);
    pty.Expect(TS_Init() == 1, "the screen opens");
    if (TS_ScreenInTerminal() != 1) {
        pty.Fail("the screen is in the terminal");
    }
}

// The next KeyCode once the wait has returned for it.
KeyCode NextKey() {
    TS_Sleep(0);
    return TS_GetChar();
}

void KeysTextAndClicks() {
    PseudoTerminal pty;
    OpenTerminalScreen(pty);

    pty.Type("\x1bOA");  // the up arrow, as an xterm sends it in keypad mode
    pty.Expect(NextKey() == KC_UP, "up arrow");
    pty.Type("\x1b[Z");
    pty.Expect(NextKey() == KC_TAB && TS_GetModifierState(TS_MOD_SHIFT) == 1, "Shift+Tab");
    pty.Type("\x1b");
    pty.Expect(NextKey() == KC_ESCAPE, "Escape alone");

    TS_SetInputMode(TS_INPUT_RAW);
    pty.Type("Q");
    pty.Expect(NextKey() == 'q' && TS_GetModifierState(TS_MOD_SHIFT) == 1, "Q is the Q key with Shift");
    pty.Type("q");
    pty.Expect(NextKey() == 'q' && TS_GetModifierState(TS_MOD_SHIFT) == 0, "q without Shift");

    TS_SetInputMode(TS_INPUT_TEXT);
    pty.Type("\xc3\xa9");
    pty.Expect(NextKey() == KC_UNICODE_BASE + 0xE9, "e acute typed as text");
    TS_SetInputMode(TS_INPUT_NORMAL);

    // A press at column 31, row 8 (counted from 1), its release, then the wheel.
    pty.Type("\x1b[<0;31;8M\x1b[<0;31;8m");
    pty.Expect(NextKey() == KC_MOUSE_LEFT, "left button");
    int x = -1, y = -1;
    TS_GetMousePosition(&x, &y);
    pty.Expect(x == 30 && y == 7, "the click's cell");
    pty.Expect(TS_GetChar() == -1, "a release is no input");
    pty.Type("\x1b[<64;1;1M");
    pty.Expect(NextKey() == KC_MOUSE_WHEELUP, "wheel up");

    // The cells go out as the code page's characters.
    unsigned char *screen = TS_GetScreenData();
    screen[0] = 0xB1;
    screen[1] = 0x17;
    TS_UpdateScreen();
    for (int i = 0; i < 200 && pty.Shown().find("\xe2\x96\x92") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pty.Expect(pty.Shown().find("\xe2\x96\x92") != std::string::npos, "glyph 0xB1 drawn as U+2592");

    TS_Shutdown();
    pty.Finish();
}

// The server list's network wake-up: an event pushed from another thread ends a wait
// without limit at once.
void EventFromAnotherThread() {
    PseudoTerminal pty;
    OpenTerminalScreen(pty);
    const Uint32 type = SDL_RegisterEvents(1);
    std::thread pusher([type] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SDL_Event event = {};
        event.type = type;
        SDL_PushEvent(&event);
    });
    TS_Sleep(0);
    pusher.join();
    SDL_Event event;
    pty.Expect(SDL_PollEvent(&event) == 1 && event.type == type, "the pushed event is queued");
    TS_Shutdown();
    pty.Finish();
}

std::atomic<int> buttons_seen = 0;

int SeeButtons(SDL_Event *event, void *) {
    if (event->type == SDL_JOYBUTTONDOWN) {
        ++buttons_seen;
    }
    return 1;
}

// A joystick's events wake the wait and reach the event hook, as in the window.
void JoystickEvents() {
    PseudoTerminal pty;
    OpenTerminalScreen(pty);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        pty.Fail(std::string("joystick subsystem: ") + SDL_GetError());
    }
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    SDL_Joystick *joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) {
        pty.Fail(std::string("virtual joystick: ") + SDL_GetError());
    }
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    TS_SetEventCallback(SeeButtons, nullptr);

    SDL_JoystickSetVirtualButton(joystick, 2, SDL_PRESSED);
    TS_Sleep(0);
    pty.Expect(TS_GetChar() == -1, "the hook took the event");
    pty.Expect(buttons_seen == 1, "the button press reached the hook");

    TS_SetEventCallback(nullptr, nullptr);
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    TS_Shutdown();
    pty.Finish();
}

// The terminal's screen switched off (curses' last words before giving the terminal back).
constexpr char LEAVE_SCREEN[] = "\x1b[?1049l";

// Lines printed while the screen is up are kept out of it and shown once the screen is
// handed over (as when a game starts): standard output and error, in the order written.
// Kept again once the screen is back, they show when it closes.
void KeptWhileUp() {
    PseudoTerminal pty(true);
    OpenTerminalScreen(pty);
    TS_UpdateScreen();
    std::printf("first, on standard output\n");
    std::fflush(stdout);
    std::fprintf(stderr, "second, on standard error\n");
    std::printf("third, on standard output\n");  // left in the stream's buffer
    TS_SuspendScreen();
    const size_t released = pty.WaitShown(LEAVE_SCREEN);
    pty.Expect(released != std::string::npos, "the screen is released");
    const size_t first = pty.WaitShown("first, on standard output", released);
    const size_t second = pty.WaitShown("second, on standard error", released);
    const size_t third = pty.WaitShown("third, on standard output", released);
    pty.Expect(first != std::string::npos && second != std::string::npos && third != std::string::npos,
               "every line is shown after the release");
    pty.Expect(first < second && second < third, "in the order printed");
    pty.Expect(pty.Shown().find("first, on standard output") == first, "shown once, not before the release");

    std::printf("while handed over\n");
    std::fflush(stdout);
    pty.Expect(pty.WaitShown("while handed over", third) != std::string::npos, "not kept while handed over");

    TS_ResumeScreen();
    TS_UpdateScreen();
    std::printf("fourth, once back\n");
    std::fflush(stdout);
    TS_Shutdown();
    const size_t closed = pty.Shown().rfind(LEAVE_SCREEN);
    const size_t fourth = pty.WaitShown("fourth, once back", third);
    pty.Expect(fourth != std::string::npos && fourth > closed, "kept again once back, shown at the end");
    pty.Finish();
}

// Standard error that is not the terminal (a file) is no danger to the screen: written at once.
void ErrorsElsewhereNotKept() {
    PseudoTerminal pty;
    const std::string errors = (tamber_test::TestDir() / "errors.log").string();
    std::FILE *file = std::fopen(errors.c_str(), "w");
    dup2(fileno(file), STDERR_FILENO);
    OpenTerminalScreen(pty);
    std::fprintf(stderr, "to the file\n");
    pty.Expect(tamber_test::ReadFile(errors) == "to the file\n",
               "written to the file while the screen is up");
    TS_Shutdown();
    pty.Expect(pty.Shown().find("to the file") == std::string::npos, "not shown in the terminal");
    pty.Finish();
}

// The timeout (in ms, -1 for none) of the poll() the thread is blocked in, once it is;
// -2 when it is not seen there within 5 s. Read from the kernel's view of the thread.
long long PollTimeoutOf(pid_t thread) {
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
    for (int i = 0; i < 500; ++i) {
        std::ifstream file(path);
        long long number = -1;
        std::string fds, count, timeout;
        if (file >> number >> fds >> count >> timeout && number == SYS_poll) {
            return static_cast<int>(static_cast<uint32_t>(std::stoull(timeout, nullptr, 16)));  // an int
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -2;
}

// The idle terminal costs nothing: with the controllers read but none attached, the wait
// blocks without limit; with one attached, it wakes to read it at the window's rate.
void IdleWaitBlocks() {
    PseudoTerminal pty;
    OpenTerminalScreen(pty);
    const pid_t main_thread = static_cast<pid_t>(syscall(SYS_gettid));
    struct Case {
        const char *what;
        bool attach;
        long long shortest;  // the range of the wait's timeout
        long long longest;
    };
    for (const Case &c : {Case{"no controller", false, -1, -1}, Case{"a joystick", true, 1, 20}}) {
        const int index = c.attach ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0) : -1;
        std::atomic<long long> seen = -3;
        std::thread watcher([&] {
            seen = PollTimeoutOf(main_thread);
            pty.Type("x");  // ends the wait
        });
        // As the event loop does: the input taken (the controllers read from the first
        // time on), then a wait.
        KeyCode key = -1;
        while (key != 'x') {
            TS_Sleep(0);
            key = TS_GetChar();
        }
        watcher.join();
        pty.Expect(seen >= c.shortest && seen <= c.longest,
                   std::string(c.what) + ": wait of " + std::to_string(seen.load()) + " ms");
        if (c.attach) {
            SDL_JoystickDetachVirtual(index);
        }
    }
    TS_Shutdown();
    pty.Finish();
}

// The terminal reports clicks but no motion: once a key follows a click, the clicked
// widget is no longer drawn as hovered.
void NoHoverAfterAKey() {
    PseudoTerminal pty;
    OpenTerminalScreen(pty);
    TS_Window *window = TS_NewWindow("W");
    TS_Button *clicked = TS_NewButton("Clicked");
    TS_AddWidgets(window, clicked, TS_NewButton("Next"));
    TS_DrawDesktop();
    const auto hovered = [&] {
        return (TS_GetScreenData()[(clicked->y * TS_SCREEN_W + clicked->x) * 2 + 1] >> 4) == TS_COLOR_CYAN;
    };
    pty.Expect(!hovered(), "no pointer before the first click");
    char click[64];
    std::snprintf(click, sizeof(click), "\x1b[<0;%d;%dM\x1b[<0;%d;%dm", clicked->x + 2, clicked->y + 1,
                  clicked->x + 2, clicked->y + 1);
    pty.Type(click);
    TS_Sleep(0);
    TS_DispatchEvents();
    pty.Type("\x1bOB");  // Down: the focus moves on to "Next"
    TS_Sleep(0);
    TS_DispatchEvents();
    TS_DrawDesktop();
    pty.Expect(window->focused && TS_GetChar() == -1, "every input taken");
    pty.Expect(!hovered(), "the clicked button is not drawn hovered after the key");
    TS_CloseWindow(window);
    TS_Shutdown();
    pty.Finish();
}

TEST(TerminalBackendDeathTest, KeysTextAndClicks) {
    EXPECT_EXIT(KeysTextAndClicks(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, EventFromAnotherThreadEndsTheWait) {
    EXPECT_EXIT(EventFromAnotherThread(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, LinesPrintedWhileUpAreShownOnceReleased) {
    EXPECT_EXIT(KeptWhileUp(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, StandardErrorElsewhereIsNotKept) {
    EXPECT_EXIT(ErrorsElsewhereNotKept(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, IdleWaitBlocksWithoutControllers) {
    EXPECT_EXIT(IdleWaitBlocks(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, NoHoverAfterAKey) {
    EXPECT_EXIT(NoHoverAfterAKey(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, JoystickEventsEndTheWaitAndReachTheHook) {
    EXPECT_EXIT(JoystickEvents(), testing::ExitedWithCode(0), "");
}

}  // namespace
