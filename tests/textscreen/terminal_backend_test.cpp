// The terminal backend on a pseudo-terminal: what typing, clicking, a joystick and
// another thread's event do to the wait and to TS_GetChar. Each case runs in a child
// process whose standard input and output are the pseudo-terminal's; a thread reads
// what curses writes, and the test types by writing to the other side.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "ts_input.h"
#include "ts_screen.h"

namespace {

// The child's side: the pseudo-terminal, its reader and the failures seen.
class PseudoTerminal {
  public:
    PseudoTerminal() {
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
            std::fprintf(stderr, "FAILED: %s\n", what.c_str());
            failed_ = true;
        }
    }

    [[noreturn]] void Fail(const std::string &what) {
        Expect(false, what);
        Finish();
    }

    [[noreturn]] void Finish() { std::_Exit(failed_ ? 1 : 0); }

  private:
    int master_ = -1;
    int slave_ = -1;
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

TEST(TerminalBackendDeathTest, KeysTextAndClicks) {
    EXPECT_EXIT(KeysTextAndClicks(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, EventFromAnotherThreadEndsTheWait) {
    EXPECT_EXIT(EventFromAnotherThread(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, JoystickEventsEndTheWaitAndReachTheHook) {
    EXPECT_EXIT(JoystickEvents(), testing::ExitedWithCode(0), "");
}

}  // namespace
