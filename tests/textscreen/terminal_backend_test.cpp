// The terminal backend on a pseudo-terminal: what typing, clicking, a joystick and
// another thread's event do to the wait and to TS_GetChar; how cells are shown on
// terminals of 8 colours, of none and of 256, and without UTF-8; a resize and a
// hang-up. Each case runs in a child process whose standard input and output are the
// pseudo-terminal's; a thread reads what curses writes, and the test types by writing
// to the other side. What curses made of the cells is read back from its own screen.
// Also where the lines the program prints while the screen is up go, what the idle
// wait costs, and hover after a click.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "headless_screen.h"
#include "isolation.h"
#include "textscreen.h"

namespace {

// The child's side: the pseudo-terminal, its reader and the failures seen.
class PseudoTerminal {
  public:
    // With read_output false nothing reads what is written (the pseudo-terminal's
    // buffer holds a few screens).
    explicit PseudoTerminal(int cols = 80, int lines = 25, bool read_output = true) {
        report_ = fdopen(dup(STDERR_FILENO), "w");
        winsize size = {};
        size.ws_row = static_cast<unsigned short>(lines);
        size.ws_col = static_cast<unsigned short>(cols);
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
            Fail("openpty failed");
        }
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        close(slave_);
        if (!read_output) {
            return;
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
    }

    // A new size, as a terminal window's resize reports it.
    void Resize(int cols, int lines) {
        winsize size = {};
        size.ws_row = static_cast<unsigned short>(lines);
        size.ws_col = static_cast<unsigned short>(cols);
        ioctl(master_, TIOCSWINSZ, &size);
        std::raise(SIGWINCH);
    }

    // The terminal goes away, as when its window is closed.
    void HangUp() { close(master_); }

    // Waits (5 s at most) until text has been written after position from; its position,
    // or npos.
    size_t WaitShownAt(const std::string &text, size_t from = 0) {
        for (int i = 0; i < 500; ++i) {
            if (const size_t at = Shown().find(text, from); at != std::string::npos) {
                return at;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string::npos;
    }

    // Waits until curses has written text.
    bool WaitShown(const std::string &text) { return WaitShownAt(text) != std::string::npos; }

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

    // Reported on the standard error the process had, whatever it is now.
    void Expect(bool ok, const std::string &what) {
        if (!ok) {
            std::fprintf(report_, "FAILED: %s\n", what.c_str());
            std::fflush(report_);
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
    std::FILE *report_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::string shown_;
    bool failed_ = false;
};

// Opens the screen in the pseudo-terminal; a wait that never wakes ends the child.
void OpenTerminalScreen(PseudoTerminal &pty, const char *term = "xterm-256color") {
    alarm(20);
    setenv("TERM", term, 1);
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
    pty.Expect(NextKey() == KC_ESCAPE && TS_GetModifierState(TS_MOD_ALT) == 0, "Escape alone");
    pty.Type("a");
    pty.Expect(NextKey() == 'a' && TS_GetModifierState(TS_MOD_ALT) == 0, "a letter after a late Escape");

    // Escape with a character right behind it, as a terminal sends Alt+key; control
    // characters (those the terminal's driver leaves to the program).
    struct {
        const char *typed;
        KeyCode key;
        int shift, ctrl, alt;
        const char *what;
    } const modified_keys[] = {
        {"\x1b"
         "a",
         'a', 0, 0, 1, "Alt+A"},
        {"\x1b"
         "A",
         'a', 1, 0, 1, "Alt+Shift+A"},
        {"\x1b"
         "1",
         '1', 0, 0, 1, "Alt+1"},
        {"\x01", 'a', 0, 1, 0, "Ctrl+A"},
        {"\x17", 'w', 0, 1, 0, "Ctrl+W"},
        {"\x1b\x05", 'e', 0, 1, 1, "Ctrl+Alt+E"},
        {"q", 'q', 0, 0, 0, "no modifier is left held"},
    };
    for (const auto &c : modified_keys) {
        pty.Type(c.typed);
        pty.Expect(NextKey() == c.key && TS_GetModifierState(TS_MOD_SHIFT) == c.shift &&
                       TS_GetModifierState(TS_MOD_CTRL) == c.ctrl && TS_GetModifierState(TS_MOD_ALT) == c.alt,
                   c.what);
    }
    pty.Type("\x1b\x1b");
    pty.Expect(NextKey() == KC_ESCAPE && NextKey() == KC_ESCAPE, "two Escapes are two");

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

    // A byte that is no character (curses takes it and reports nothing) is no end of
    // the terminal: the program is still here after waiting.
    std::thread typist([&pty] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into the wait
        pty.Type("\xff");
    });
    TS_Sleep(400);
    typist.join();
    pty.Expect(TS_GetChar() == -1, "a stray byte is no key");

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

// What curses holds for terminal cell (x, y): the character, its attributes and colours.
struct ShownCell {
    wchar_t ch;
    attr_t attrs;
    int fg, bg;
};

ShownCell CursesCell(int x, int y) {
    cchar_t cc;
    mvin_wch(y, x, &cc);
    wchar_t text[CCHARW_MAX] = {};
    attr_t attrs = 0;
    short pair = 0;
    getcchar(&cc, text, &attrs, &pair, nullptr);
    int fg = -1, bg = -1;
    if (has_colors()) {
        extended_pair_content(pair, &fg, &bg);
    }
    return {text[0], attrs & (A_BOLD | A_REVERSE | A_ALTCHARSET), fg, bg};
}

void PutCell(int x, int y, unsigned char glyph, unsigned char attr) {
    unsigned char *cell = TS_GetScreenData() + (y * TS_SCREEN_W + x) * 2;
    cell[0] = glyph;
    cell[1] = attr;
}

struct StyleCase {
    const char *what;
    unsigned char attr;
    attr_t attrs;
    int fg, bg;  // -1 on a terminal without colours
};

constexpr int GREY_ON_RAMP = 232 + 16;  // (168, 168, 168)

// Cells as the program draws them: its own palette, a window's text, the focused item
// (bright white on grey), the hover (cyan), the title bar (black on grey), a shadow.
// clang-format off
const struct {
    const char *term;
    std::vector<StyleCase> cases;
} STYLE_CASES[] = {
    {"xterm", {
        {"window text: bright is bold", 0x1F, A_BOLD, COLOR_WHITE, COLOR_BLUE},
        {"the focus: black on white, not white on white", 0x7F, 0, COLOR_BLACK, COLOR_WHITE},
        {"hover: the orange is yellow", 0x3F, A_BOLD, COLOR_WHITE, COLOR_YELLOW},
        {"title bar", 0x70, 0, COLOR_BLACK, COLOR_WHITE},
        {"an inactive window's text", 0x0F, A_BOLD, COLOR_WHITE, COLOR_BLACK},
        {"a shadow: dark grey is bold black", 0x08, A_BOLD, COLOR_BLACK, COLOR_BLACK},
    }},
    {"linux", {
        {"window text", 0x1F, A_BOLD, COLOR_WHITE, COLOR_BLUE},
        {"the focus", 0x7F, 0, COLOR_BLACK, COLOR_WHITE},
    }},
    {"screen", {
        {"window text", 0x1F, A_BOLD, COLOR_WHITE, COLOR_BLUE},
        {"the focus", 0x7F, 0, COLOR_BLACK, COLOR_WHITE},
    }},
    {"vt100", {
        {"window text", 0x1F, 0, -1, -1},
        {"the focus is reversed", 0x7F, A_REVERSE, -1, -1},
        {"hover is reversed", 0x3F, A_REVERSE, -1, -1},
        {"title bar is reversed", 0x70, A_REVERSE, -1, -1},
        {"an inactive window", 0x0F, 0, -1, -1},
    }},
    {"xterm-256color", {
        {"window text: the dark blue", 0x1F, 0, 231, 16 + 1},
        {"the focus: grey from the grey ramp", 0x7F, 0, 231, GREY_ON_RAMP},
        {"dark grey from the grey ramp", 0x08, 0, 232 + 8, 16},
    }},
};
// clang-format on

// Each case's cell on the terminal type, with the program's palette.
void CellStyles(size_t term_index) {
    PseudoTerminal pty;
    const auto &term = STYLE_CASES[term_index];
    OpenTerminalScreen(pty, term.term);
    TS_SetColor(TS_COLOR_BLUE, 4, 20, 64);
    TS_SetColor(TS_COLOR_CYAN, 220, 153, 0);
    for (size_t i = 0; i < term.cases.size(); ++i) {
        PutCell(static_cast<int>(i), 0, 'x', term.cases[i].attr);
    }
    TS_UpdateScreen();
    for (size_t i = 0; i < term.cases.size(); ++i) {
        const StyleCase &c = term.cases[i];
        const ShownCell shown = CursesCell(static_cast<int>(i), 0);
        const std::string what = std::string(term.term) + ": " + c.what;
        pty.Expect(shown.ch == 'x', what + ": the character");
        pty.Expect(shown.attrs == c.attrs, what + ": attributes " + std::to_string(shown.attrs));
        pty.Expect(shown.fg == c.fg && shown.bg == c.bg,
                   what + ": colours " + std::to_string(shown.fg) + " on " + std::to_string(shown.bg));
    }
    TS_Shutdown();
    pty.Finish();
}

// A blinking cell shows its character in one phase and only its background in the other.
void BlinkingCell() {
    PseudoTerminal pty;
    OpenTerminalScreen(pty);
    tamber_test::FakeTicks ticks(250);  // a visible phase
    PutCell(3, 2, 'B', 0x9E);
    TS_UpdateScreen();
    const ShownCell visible = CursesCell(3, 2);
    ticks.Advance(250);
    TS_UpdateScreen();
    const ShownCell hidden = CursesCell(3, 2);
    pty.Expect(visible.ch == 'B', "shown in the visible phase");
    pty.Expect(hidden.ch == ' ', "hidden in the other");
    pty.Expect(hidden.bg == visible.bg, "on the same background");
    TS_Shutdown();
    pty.Finish();
}

// Without UTF-8 every glyph goes out as ASCII or a line-drawing character.
void NoUtf8() {
    PseudoTerminal pty;
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
    OpenTerminalScreen(pty, "xterm");
    for (int g = 0; g < 256; ++g) {
        PutCell(g % TS_SCREEN_W, g / TS_SCREEN_W, static_cast<unsigned char>(g), 0x17);
    }
    PutCell(0, 10, 'E', 0x17);
    PutCell(1, 10, 'N', 0x17);
    PutCell(2, 10, 'D', 0x17);
    TS_UpdateScreen();
    pty.Expect(pty.WaitShown("END"), "the screen is written");
    const std::string shown = pty.Shown();
    pty.Expect(std::none_of(shown.begin(), shown.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
               "no byte above ASCII");
    pty.Expect(CursesCell(0xC4 % TS_SCREEN_W, 0xC4 / TS_SCREEN_W).attrs & A_ALTCHARSET,
               "a frame line is a line");
    pty.Expect(CursesCell(0x82 % TS_SCREEN_W, 0x82 / TS_SCREEN_W).ch == 'e', "e acute is e");
    TS_Shutdown();
    pty.Finish();
}

// A terminal that gets wider: the screen moves to the new centre, and the columns it
// left are blank.
void WiderTerminal() {
    PseudoTerminal pty(80, 25);
    OpenTerminalScreen(pty);
    for (int y = 0; y < TS_SCREEN_H; ++y) {
        for (int x = 0; x < TS_SCREEN_W; ++x) {
            PutCell(x, y, '#', 0x17);
        }
    }
    TS_UpdateScreen();
    pty.Resize(100, 25);
    pty.Expect(NextKey() == 0, "the resize asks for a redraw");
    TS_UpdateScreen();
    pty.Expect(CursesCell(10, 0).ch == '#' && CursesCell(89, 24).ch == '#', "the screen in the middle");
    for (int x : {0, 9, 90, 99}) {
        pty.Expect(CursesCell(x, 12).ch == ' ', "column " + std::to_string(x) + " blank");
    }
    TS_Shutdown();
    pty.Finish();
}

// With SIGHUP ignored, the terminal going away still ends the program, as SIGHUP would.
void HangUpWithSighupIgnored() {
    std::signal(SIGHUP, SIG_IGN);
    PseudoTerminal pty(80, 25, false);
    OpenTerminalScreen(pty);
    TS_UpdateScreen();
    pty.HangUp();
    for (;;) {  // a loop that spins instead would meet the alarm
        TS_Sleep(0);
        TS_GetChar();
    }
}

// Without a graphical session the terminal opens without SDL's video ever starting; an
// unknown terminal type is named.
void NoVideoWithoutADisplay() {
    PseudoTerminal pty;
    unsetenv("TEXTSCREEN_BACKEND");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("XDG_RUNTIME_DIR");  // SDL's Wayland video would complain of it
    setenv("TERM", "xterm", 1);
    // What is written to standard error meanwhile, in a pipe.
    int errors[2];
    pty.Expect(pipe2(errors, O_NONBLOCK) == 0, "pipe");
    const int saved_stderr = dup(STDERR_FILENO);
    dup2(errors[1], STDERR_FILENO);
    const bool opened = TS_Init() == 1 && TS_ScreenInTerminal() == 1;
    dup2(saved_stderr, STDERR_FILENO);
    char buf[256];
    const ssize_t n = read(errors[0], buf, sizeof(buf) - 1);
    pty.Expect(opened, "the terminal is chosen");
    pty.Expect(n <= 0, "nothing printed: " + std::string(buf, n > 0 ? static_cast<size_t>(n) : 0));
    TS_Shutdown();
    pty.Finish();
}

void UnknownTerminalType() {
    PseudoTerminal pty;
    setenv("TERM", "no-such-terminal", 1);
    setenv("TEXTSCREEN_BACKEND", "terminal", 1);
    pty.Expect(TS_Init() == 0, "no screen");
    pty.Finish();
}

// The terminal's screen switched off (curses' last words before giving the terminal back).
constexpr char LEAVE_SCREEN[] = "\x1b[?1049l";

// Lines printed while the screen is up are kept out of it and shown once the screen is
// handed over (as when a game starts): standard output and error, in the order written.
// Kept again once the screen is back, they show when it closes.
void KeptWhileUp() {
    PseudoTerminal pty;
    dup2(STDOUT_FILENO, STDERR_FILENO);
    OpenTerminalScreen(pty);
    TS_UpdateScreen();
    std::printf("first, on standard output\n");
    std::fflush(stdout);
    std::fprintf(stderr, "second, on standard error\n");
    std::printf("third, on standard output\n");  // left in the stream's buffer
    TS_SuspendScreen();
    const size_t released = pty.WaitShownAt(LEAVE_SCREEN);
    pty.Expect(released != std::string::npos, "the screen is released");
    const size_t first = pty.WaitShownAt("first, on standard output", released);
    const size_t second = pty.WaitShownAt("second, on standard error", released);
    const size_t third = pty.WaitShownAt("third, on standard output", released);
    pty.Expect(first != std::string::npos && second != std::string::npos && third != std::string::npos,
               "every line is shown after the release");
    pty.Expect(first < second && second < third, "in the order printed");
    pty.Expect(pty.Shown().find("first, on standard output") == first, "shown once, not before the release");

    std::printf("while handed over\n");
    std::fflush(stdout);
    pty.Expect(pty.WaitShownAt("while handed over", third) != std::string::npos,
               "not kept while handed over");

    TS_ResumeScreen();
    TS_UpdateScreen();
    std::printf("fourth, once back\n");
    std::fflush(stdout);
    TS_Shutdown();
    const size_t closed = pty.Shown().rfind(LEAVE_SCREEN);
    const size_t fourth = pty.WaitShownAt("fourth, once back", third);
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

int IgnoreEvents(SDL_Event *, void *) {
    return 0;
}

// The idle terminal costs nothing: with the controllers read but none attached, the wait
// blocks without limit; with one attached, it wakes to read it at the window's rate. So too
// while a window that reads the joysticks itself through the event hook is open.
void IdleWaitBlocks() {
    PseudoTerminal pty;
    OpenTerminalScreen(pty);
    const pid_t main_thread = static_cast<pid_t>(syscall(SYS_gettid));
    struct Case {
        const char *what;
        bool hook;
        bool attach;
        long long shortest;  // the range of the wait's timeout
        long long longest;
    };
    const Case cases[] = {
        {"no controller", false, false, -1, -1},
        {"a joystick", false, true, 1, 20},
        {"a hook, no controller", true, false, -1, -1},
        {"a hook and a joystick", true, true, 1, 20},
    };
    for (const Case &c : cases) {
        if (c.hook) {
            TS_SetEventCallback(IgnoreEvents, nullptr);
            SDL_JoystickEventState(SDL_ENABLE);
        }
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
        TS_SetEventCallback(nullptr, nullptr);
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

TEST(TerminalBackendDeathTest, JoystickEventsEndTheWaitAndReachTheHook) {
    EXPECT_EXIT(JoystickEvents(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, CellStylesOnEachTerminalType) {
    for (size_t i = 0; i < std::size(STYLE_CASES); ++i) {
        SCOPED_TRACE(STYLE_CASES[i].term);
        EXPECT_EXIT(CellStyles(i), testing::ExitedWithCode(0), "");
    }
}

TEST(TerminalBackendDeathTest, BlinkingCellHidesItsCharacterInTurn) {
    EXPECT_EXIT(BlinkingCell(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, WithoutUtf8OnlyAsciiIsWritten) {
    EXPECT_EXIT(NoUtf8(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, AWiderTerminalIsRedrawnCentred) {
    EXPECT_EXIT(WiderTerminal(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, HangUpEndsTheProgramWithSighupIgnored) {
    EXPECT_EXIT(HangUpWithSighupIgnored(), testing::KilledBySignal(SIGHUP), "");
}

TEST(TerminalBackendDeathTest, NoVideoWithoutADisplay) {
    EXPECT_EXIT(NoVideoWithoutADisplay(), testing::ExitedWithCode(0), "");
}

TEST(TerminalBackendDeathTest, UnknownTerminalTypeIsNamed) {
    EXPECT_EXIT(UnknownTerminalType(), testing::ExitedWithCode(0),
                "Unknown terminal type \"no-such-terminal\"\\.");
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

}  // namespace
