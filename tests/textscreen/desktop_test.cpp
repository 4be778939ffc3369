#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "isolation.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::CellAttr;
using tamber_test::CellGlyph;
using tamber_test::HeadlessScreen;
using tamber_test::MoveMouseToCell;
using tamber_test::PushClick;
using tamber_test::PushKey;
using tamber_test::ScreenText;

// What the loop asked its wait for, and what the wait does before returning.
std::vector<int> sleeps;
void (*on_sleep)() = nullptr;

void RecordSleep(int timeout) {
    // Recorded before the hook runs, so that a hook can read its own timeout as sleeps.back().
    sleeps.push_back(timeout);
    if (on_sleep != nullptr) {
        on_sleep();
    }
}

// TS_DispatchEvents stops at each mouse movement (a redraw is due); a few rounds take
// everything a test queued.
void DispatchAll() {
    for (int round = 0; round < 4; ++round) {
        TS_DispatchEvents();
    }
}

class DesktopTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ok());
        sleeps.clear();
        // Cleared here because a hook left by an earlier test would otherwise act inside this
        // test's loop.
        on_sleep = nullptr;
        TS_SetSleepFunction(RecordSleep);
    }
    void TearDown() override {
        TS_SetSleepFunction(nullptr);
        // The callback's user data may be a window, so the callback goes before the windows are
        // closed.
        TS_SetPeriodicCallback(nullptr, nullptr, 0);
        tamber_test::CloseWindows();
    }

    // Being a member, the screen opens before SetUp and shuts down after TearDown, so the windows
    // are closed while it is still open.
    HeadlessScreen screen;
};

TEST_F(DesktopTest, DrawsBackgroundTitleLineAndWindows) {
    TS_SetDesktopTitle("Tamber Setup");
    TS_Window *window = TS_NewWindow("W");
    TS_SetWindowPosition(window, TS_HORIZ_LEFT, TS_VERT_TOP, 10, 5);
    // Parks the mouse away from the title row and from the window, so that its position does not
    // affect the cells checked below.
    MoveMouseToCell(40, 20);
    SDL_PumpEvents();
    TS_DrawDesktop();
    EXPECT_EQ(ScreenText(0, 0, 15), " Tamber Setup  ");
    EXPECT_EQ(CellAttr(3, 0), 0x70);
    EXPECT_EQ(ScreenText(0, 24, 3), "   ");
    EXPECT_EQ(CellAttr(79, 24), 0x70);
    EXPECT_EQ(CellGlyph(0, 1), 0xB1);
    EXPECT_EQ(CellAttr(79, 23), 0x17);
    EXPECT_EQ(CellGlyph(10, 5), 0xDA);             // the window on top of it
    EXPECT_EQ(ScreenText(71, 0, 9), "         ");  // no help address: no hint
    EXPECT_STREQ(SDL_GetWindowTitle(TS_SDLWindow), "Tamber Setup");
}

TEST_F(DesktopTest, HelpHintAndItsHighlight) {
    TS_Window *window = TS_NewWindow("W");
    TS_SetWindowHelpURL(window, "https://help.example/page");
    struct Case {
        int mouse_x, mouse_y;
        const char *attrs;
    };
    // The hint covers columns 71 to 79 of row 0. The cases take a point far away, the column just
    // left of the hint, and its first and last columns, so a highlight area off by one at either
    // end fails. The first three attributes belong to " F1", the other six to "=Help ".
    const Case cases[] = {
        {10, 10, "7f 7f 7f 70 70 70 70 70 70"},
        {70, 0, "7f 7f 7f 70 70 70 70 70 70"},
        {71, 0, "0f 0f 0f 07 07 07 07 07 07"},
        {79, 0, "0f 0f 0f 07 07 07 07 07 07"},
    };
    for (const Case &test : cases) {
        // Names the failing case by its position: (70, 0) is traced as 7000 and (10, 10) as 1010.
        SCOPED_TRACE(test.mouse_x * 100 + test.mouse_y);
        MoveMouseToCell(test.mouse_x, test.mouse_y);
        SDL_PumpEvents();
        TS_DrawDesktop();
        EXPECT_EQ(ScreenText(71, 0, 9), " F1=Help ");
        EXPECT_EQ(tamber_test::ScreenAttrs(71, 0, 9), test.attrs);
    }
}

// Puts a stand-in for the desktop's opener first on PATH; it appends each address to
// a file, which Opened() waits for.
class HelpTest : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        std::filesystem::path bin = tamber_test::TestDir() / "bin";
        log = tamber_test::TestDir() / "opened";
        // The script writes one line per call, so the number of newlines in the log is the number
        // of addresses opened.
        tamber_test::WriteFile(bin / "xdg-open",
                               "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
        // WriteFile creates an ordinary file; the search along PATH runs it only with the execute
        // permission set.
        chmod((bin / "xdg-open").c_str(), 0755);
        std::string path =
            bin.string() + ":" + (getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
        // The opener is used only in a graphical session.
        setenv("DISPLAY", ":99", 1);
    }

    // The opened addresses once lines lines arrived (the opener runs on its own).
    std::string Opened(size_t lines) {
        std::string text;
        // At most 1000 tries 10 ms apart, about ten seconds. After that the text read so far is
        // returned, and the caller's comparison reports what is missing.
        for (int i = 0; i < 1000; ++i) {
            text = tamber_test::ReadFile(log);
            // Counting newlines rather than testing for any content keeps a partly written last
            // line from ending the wait.
            if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    std::filesystem::path log;
};

TEST_F(HelpTest, F1AndTheHintOpenTheActiveWindowsAddress) {
    TS_Window *plain = TS_NewWindow("No help");
    PushKey(SDL_SCANCODE_F1);  // nothing to open
    // Column 75 lies within the hint's columns, 71 to 79. The log is later compared as a whole, so
    // an address opened for this window would show up there as an extra line.
    PushClick(75, 0);
    DispatchAll();

    TS_Window *helped = TS_NewWindow("Help");
    TS_SetWindowHelpURL(helped, "https://help.example/first");
    PushKey(SDL_SCANCODE_F1);
    DispatchAll();
    // Waiting for the first line before causing the second fixes their order, as each opener runs
    // on its own.
    EXPECT_EQ(Opened(1), "https://help.example/first\n");

    TS_SetWindowHelpURL(helped, "https://help.example/second");
    PushClick(75, 0);
    DispatchAll();
    EXPECT_EQ(Opened(2), "https://help.example/first\nhttps://help.example/second\n");
    EXPECT_EQ(TS_GetActiveWindow(), helped);
    (void)plain;
}

TEST_F(HelpTest, WaylandAloneIsAGraphicalSession) {
    // SetUp has set DISPLAY, which would make a graphical session by itself.
    unsetenv("DISPLAY");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    TS_Window *helped = TS_NewWindow("Help");
    TS_SetWindowHelpURL(helped, "https://help.example/wayland");
    PushKey(SDL_SCANCODE_F1);
    DispatchAll();
    EXPECT_EQ(Opened(1), "https://help.example/wayland\n");
}

// Without a graphical session (on a console, over SSH) F1 names the page instead; a
// long address is broken into lines that fit the screen.
TEST_F(HelpTest, WithoutGraphicalSessionTheLocationIsShown) {
    unsetenv("DISPLAY");
    setenv("WAYLAND_DISPLAY", "", 1);  // set but empty names no display
    // The address has 36 + 60 + 14 = 110 characters. The checks below expect it broken after 70,
    // which falls among the x's, leaving 40 for the second line.
    const std::string url = "file:///usr/share/tamber-setup/help/" + std::string(60, 'x') + "/setup-display";
    TS_Window *helped = TS_NewWindow("Display");
    TS_SetWindowHelpURL(helped, url.c_str());
    PushKey(SDL_SCANCODE_F1);
    DispatchAll();
    TS_DrawDesktop();

    TS_Window *box = TS_GetActiveWindow();
    // An ASSERT, since the checks after it only make sense when a new window is on top.
    ASSERT_NE(box, helped);
    EXPECT_EQ(*box->title, "Help");
    EXPECT_TRUE(tamber_test::Shown("The help page is at"));
    EXPECT_TRUE(tamber_test::Shown(url.substr(0, 70)));
    EXPECT_TRUE(tamber_test::Shown(url.substr(70)));
    EXPECT_FALSE(std::filesystem::exists(log)) << "the opener ran";
}

TEST_F(DesktopTest, InputGoesToTheTopWindowOnly) {
    std::vector<std::string> log;
    auto listener = [](TS_Window *window, KeyCode key, void *user_data) {
        auto *log = static_cast<std::vector<std::string> *>(user_data);
        log->push_back(*window->title + " " + std::to_string(key));
        return 1;
    };
    TS_Window *back = TS_NewWindow("back");
    // Both windows write to the same log with their title in front, so a key that reached the back
    // window would appear as "back 97".
    TS_SetKeyListener(back, listener, &log);
    TS_Window *front = TS_NewWindow("front");
    TS_SetKeyListener(front, listener, &log);
    PushKey(SDL_SCANCODE_A);
    PushKey(SDL_SCANCODE_B);
    DispatchAll();
    // 97 and 98 are the character codes of a and b; PushKey derives the key symbols from the
    // scancodes.
    EXPECT_EQ(log, (std::vector<std::string>{"front 97", "front 98"}));
    (void)back;
    (void)front;
}

TEST_F(DesktopTest, InputWithoutWindowsIsDropped) {
    PushKey(SDL_SCANCODE_ESCAPE);
    PushClick(10, 10);
    DispatchAll();
    // -1 means that the queue is empty: the events were taken although no window could receive
    // them, and do not wait for the next window.
    EXPECT_EQ(TS_GetChar(), -1);
}

TEST_F(DesktopTest, EveryMouseButtonIsAClick) {
    struct Log {
        std::vector<KeyCode> keys, clicks;
    } log;
    TS_Window *window = TS_NewWindow("W");
    TS_SetKeyListener(
        window,
        [](TS_Window *, KeyCode key, void *p) {
            static_cast<Log *>(p)->keys.push_back(key);
            return 1;
        },
        &log);
    TS_SetMouseListener(
        window,
        [](TS_Window *, int, int, KeyCode button, void *p) {
            static_cast<Log *>(p)->clicks.push_back(button);
            return 1;
        },
        &log);
    MoveMouseToCell(5, 5);
    for (int button : {1, 2, 3, 4, 15}) {
        tamber_test::PushMouseButton(button);
    }
    tamber_test::PushWheel(1);
    DispatchAll();
    // In queue order, SDL's buttons 1, 2 and 3 arrive as 256, 258 and 257, so middle and right
    // change places. Buttons 4 and 15 arrive as 261 and 272, their number plus 257, and the upward
    // wheel step as 259.
    EXPECT_EQ(log.clicks, (std::vector<KeyCode>{256, 258, 257, 261, 272, 259}));
    // The clicks must not reach the key listener as well, although both listeners take a KeyCode.
    EXPECT_TRUE(log.keys.empty());
}

TEST_F(DesktopTest, ClosingTheScreenWindowActsAsEscape) {
    TS_NewWindow("W");
    tamber_test::PushQuit();
    DispatchAll();
    EXPECT_EQ(TS_GetActiveWindow(), nullptr);
}

TEST_F(DesktopTest, LoopWaitsWithoutLimitAndEndsWithTheLastWindow) {
    TS_Window *window = TS_NewWindow("W");
    TS_AddWidget(window, TS_NewLabel("waiting"));
    // The Escape arrives only during the first wait, so a loop that ended early would leave sleeps
    // empty and one that missed the key would wait again.
    on_sleep = [] { PushKey(SDL_SCANCODE_ESCAPE); };
    TS_RunEventLoop();
    EXPECT_EQ(sleeps, std::vector<int>{0});
    EXPECT_EQ(TS_GetActiveWindow(), nullptr);
    EXPECT_EQ(CellGlyph(0, 1), 0xB1);  // the desktop was drawn before the wait
}

TEST_F(DesktopTest, LoopWithAPeriodicCallback) {
    // Static because a lambda passed as a plain function pointer cannot capture; hence it is also
    // reset by hand, for repeated runs in one process.
    static int calls;
    calls = 0;
    TS_NewWindow("W");
    TS_SetPeriodicCallback(
        [](void *user_data) {
            if (++calls == 3) {
                TS_CloseWindow(static_cast<TS_Window *>(user_data));
            }
        },
        TS_GetActiveWindow(), 40);
    TS_RunEventLoop();
    EXPECT_EQ(calls, 3);
    // Each call follows a wait. The third call closes the last window, and the loop ends without a
    // fourth wait.
    EXPECT_EQ(sleeps, (std::vector<int>{40, 40, 40}));
}

// A callback may choose its next wait by setting itself again with another period.
TEST_F(DesktopTest, PeriodicCallbackChoosesItsNextWait) {
    static int calls;
    calls = 0;
    // A static member function can name itself to register again, which a lambda without captures
    // cannot.
    struct Step {
        static void Run(void *user_data) {
            if (++calls == 3) {
                TS_CloseWindow(static_cast<TS_Window *>(user_data));
            } else {
                TS_SetPeriodicCallback(Run, user_data, 10 * calls);
            }
        }
    };
    TS_NewWindow("W");
    TS_SetPeriodicCallback(Step::Run, TS_GetActiveWindow(), 40);
    TS_RunEventLoop();
    // The first wait uses the initial 40. Call 1 then sets 10 * 1 and call 2 sets 10 * 2, giving
    // waits of 10 and 20, and call 3 closes the window.
    EXPECT_EQ(sleeps, (std::vector<int>{40, 10, 20}));
}

// Wake-ups, as another thread pushes them when an answer arrives: one read while
// dispatching would end no wait, so the callback runs again without one; one that ended
// the wait is answered by the callback that follows it, and costs no second run.
TEST_F(DesktopTest, WakeUpsAreAnsweredByTheCallback) {
    static Uint32 wake_type;
    wake_type = SDL_RegisterEvents(1);
    ASSERT_NE(wake_type, static_cast<Uint32>(-1));
    static void (*push_wake)() = [] {
        SDL_Event event{};
        event.type = wake_type;
        SDL_PushEvent(&event);
    };
    struct Case {
        const char *name;
        bool during_callback;  // pushed by the first run of the callback
        bool during_wait;      // pushed inside every wait
        std::vector<int> waits;
    };
    const Case cases[] = {
        {"none", false, false, {40, 40, 40}},
        {"while the callback runs", true, false, {40, 40}},
        {"while waiting", false, true, {40, 40, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        static int calls;
        static bool push_in_callback;
        calls = 0;
        push_in_callback = c.during_callback;
        sleeps.clear();
        on_sleep = c.during_wait ? push_wake : nullptr;
        TS_NewWindow("W");
        TS_SetPeriodicCallback(
            [](void *user_data) {
                ++calls;
                if (calls == 1 && push_in_callback) {
                    push_wake();
                } else if (calls == 3) {
                    TS_CloseWindow(static_cast<TS_Window *>(user_data));
                }
            },
            TS_GetActiveWindow(), 40);
        TS_RunEventLoop();
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(sleeps, c.waits);
        TS_SetPeriodicCallback(nullptr, nullptr, 0);
    }
}

TEST_F(DesktopTest, LoopWithNoWindowReturnsAtOnce) {
    TS_RunEventLoop();
    EXPECT_TRUE(sleeps.empty());
}

// A widget whose drawing closes another window.
struct Closer : TS_Widget {
    TS_Window *target = nullptr;
};

void OneCellSizeCalc(TS_Widget *widget) {
    widget->w = 1;
    widget->h = 1;
}

void CloserDraw(TS_Widget *widget) {
    auto *closer = static_cast<Closer *>(widget);
    if (closer->target != nullptr) {
        // The target is set to null before the close begins, so a further drawing of this widget
        // cannot close the same window twice.
        TS_CloseWindow(std::exchange(closer->target, nullptr));
    }
}

const TS_WidgetClass closer_class = {
    .selectable = nullptr,
    .size_calc = OneCellSizeCalc,
    .draw = CloserDraw,
    .key_press = nullptr,
    .destroy = nullptr,
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = nullptr,
};

TEST_F(DesktopTest, AWindowClosedWhileDrawingIsNotDrawn) {
    // Created first, so it lies lower in the stack and is drawn before the window that its widget
    // closes. In the opposite order, above would already be on screen by then.
    TS_Window *below = TS_NewWindow("below");
    TS_SetWindowPosition(below, TS_HORIZ_LEFT, TS_VERT_TOP, 0, 1);
    TS_Window *above = TS_NewWindow("above");
    TS_SetWindowPosition(above, TS_HORIZ_LEFT, TS_VERT_TOP, 40, 10);
    auto *closer = new Closer;
    TS_InitWidget(closer, &closer_class);
    closer->target = above;
    TS_AddWidget(below, closer);
    TS_DrawDesktop();
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(TS_GetActiveWindow(), below);
    EXPECT_EQ(CellGlyph(40, 10), 0xB1);  // only the desktop where the closed window was
}

// A one-cell widget that draws a blinking yellow block on blue and counts its drawings.
int blinker_draws = 0;

void BlinkerDraw(TS_Widget *widget) {
    ++blinker_draws;
    TS_GotoXY(widget->x, widget->y);
    TS_FGColor(TS_COLOR_YELLOW);
    // The second argument turns blinking on, so the yellow block shows only in alternate phases
    // and the blue background in the others.
    TS_BGColor(TS_COLOR_BLUE, 1);
    TS_PutGlyph(0xDB);
}

const TS_WidgetClass blinker_class = {
    .selectable = nullptr,
    .size_calc = OneCellSizeCalc,
    .draw = BlinkerDraw,
    .key_press = nullptr,
    .destroy = nullptr,
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = nullptr,
};

// Between inputs the loop neither lays out nor draws, yet a blinking cell changes on
// screen at every blink phase. The wait moves the toolkit's clock on by as much as
// TS_Sleep would wait, and looks at the screen as the loop left it.
TEST_F(DesktopTest, IdleLoopShowsEachBlinkPhaseWithoutRedrawing) {
    struct Seen {
        Uint32 time;
        bool shown;
        int draws;
        bool operator==(const Seen &) const = default;
    };
    // These are static because on_sleep is a plain function pointer and cannot capture. ticks
    // points at the local clock below and is used only while the loop runs.
    static std::vector<Seen> seen;
    static TS_Widget *blinker;
    static tamber_test::FakeTicks *ticks;
    seen.clear();
    blinker_draws = 0;
    // 1040 lies partway through a 250 ms period, so the first wait is shorter than the rest: it
    // ends at 1251, just past the boundary at 1250, and the later waits take 250 each.
    tamber_test::FakeTicks clock(1040);
    ticks = &clock;
    TS_Window *window = TS_NewWindow("W");
    blinker = new TS_Widget;
    TS_InitWidget(blinker, &blinker_class);
    TS_AddWidget(window, blinker);
    on_sleep = [] {
        const TS_Font *font = TS_CurrentFont();
        const tamber_test::Pixels pixels = tamber_test::ReadRenderedPixels();
        // Samples the pixel in the middle of the blinker's cell, away from its neighbours.
        const uint32_t colour = pixels.At(blinker->x * font->width + font->width / 2,
                                          blinker->y * font->height + font->height / 2);
        // Noted before the clock moves, so an entry describes the screen as it stood when the loop
        // began to wait.
        seen.push_back({ticks->Now(), colour == 0xfffefe54u, blinker_draws});
        ticks->Advance(TS_SleepTimeout(sleeps.back()));
        // The size counts the entry just added, so an event pushed at size 2 takes effect in the
        // third entry. The key release there leaves the draw count at 1, the key press at size 4
        // raises it to 2 in the fifth, and Escape at size 6 ends the loop.
        if (seen.size() == 2) {
            SDL_Event release{};  // means nothing here: not drawn again
            release.type = SDL_KEYUP;
            release.key.keysym.scancode = SDL_SCANCODE_X;
            tamber_test::PushEvent(release);
        } else if (seen.size() == 4) {
            PushKey(SDL_SCANCODE_X);  // input: drawn again
        } else if (seen.size() == 6) {
            PushKey(SDL_SCANCODE_ESCAPE);
        }
    };
    TS_RunEventLoop();
    // Hidden in even 250 ms periods, shown in odd ones.
    const std::vector<Seen> expected = {
        {1040, false, 1}, {1251, true, 1},  {1501, false, 1},
        {1751, true, 1},  {2001, false, 2}, {2251, true, 2},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(DesktopTest, StackOrder) {
    TS_Window *a = TS_NewWindow("a");
    TS_Window *b = TS_NewWindow("b");
    TS_Window *c = TS_NewWindow("c");
    EXPECT_EQ(TS_NumWindows(), 3);
    // Closing a window that is not on top must leave the focus with c; closing c must then hand it
    // to a, the only one left.
    TS_CloseWindow(b);  // from the middle
    EXPECT_EQ(TS_GetActiveWindow(), c);
    EXPECT_EQ(c->focused, 1);
    EXPECT_EQ(a->focused, 0);
    TS_CloseWindow(c);
    EXPECT_EQ(TS_GetActiveWindow(), a);
    EXPECT_EQ(a->focused, 1);
}

TEST_F(DesktopTest, ShutdownDesktopClosesEveryWindowTopFirstThenTheScreen) {
    std::vector<std::string> closed;
    for (const char *title : {"a", "b", "c"}) {
        TS_Window *window = TS_NewWindow(title);
        TS_SignalConnect(
            window, "closed",
            [](TS_Widget *widget, void *user_data) {
                // The handler reads the title through the widget, so it relies on the window still
                // being intact when "closed" is signalled.
                static_cast<std::vector<std::string> *>(user_data)->push_back(
                    *static_cast<TS_Window *>(widget)->title);
            },
            &closed);
    }
    // The fixture's TearDown and the HeadlessScreen destructor still run after this, so
    // CloseWindows then finds no windows and TS_Shutdown is called with the screen already closed.
    TS_ShutdownDesktop();
    EXPECT_EQ(closed, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(TS_NumWindows(), 0);
    EXPECT_EQ(TS_GetScreenData(), nullptr);
}

}  // namespace
