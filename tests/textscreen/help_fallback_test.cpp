// F1 where the desktop's opener cannot show the page: the page's text form in a window,
// else its address; the opener's own failure is learnt from its exit status.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "dialog_steps.h"
#include "isolation.h"
#include "screen_text.h"
#include "textscreen.h"
#include "ts_opener.h"

namespace {

namespace fs = std::filesystem;

constexpr char PAGE_URL[] = "file:///help/page.html";
constexpr char REMOTE_URL[] = "https://help.example.invalid/page";

std::optional<std::string> ReadPage(const std::string &url) {
    if (url == PAGE_URL) {
        return "The page\n\nIts text.\n";
    }
    return std::nullopt;
}

// The active window's title once no opener runs any more, all windows then closed so
// that the loop ends. While an opener runs, the loop waits for the wake-up its end
// sends, as the real wait would; one that never comes closes the windows too.
std::string settled_title;
bool never_woken = false;

void SettleThenClose(int) {
    constexpr Uint32 WAKE_BOUND_MS = 10000;  // the opener is a real process: a bound, not a schedule
    if (TS_OpenerRunning()) {
        if (SDL_WaitEventTimeout(nullptr, WAKE_BOUND_MS) == 1) {
            return;
        }
        never_woken = true;
    }
    TS_Window *active = TS_GetActiveWindow();
    settled_title = active != nullptr && active->title ? *active->title : "(none)";
    tamber_test::CloseWindows();
}

struct Case {
    const char *name;
    const char *display;  // null: no graphical session
    const char *opener;   // the stand-in xdg-open's script; null: none on PATH
    const char *url;
    const char *shown;  // the title of the window on top afterwards
};

const Case cases[] = {
    {"no session", nullptr, "exit 0", PAGE_URL, "The page"},
    {"no session, remote pages", nullptr, "exit 0", REMOTE_URL, "Help"},
    {"opener succeeds", ":99", "exit 0", PAGE_URL, "Window"},
    {"opener fails", ":99", "exit 3", PAGE_URL, "The page"},
    {"opener killed", ":99", "kill -9 $$", PAGE_URL, "The page"},
    {"no opener", ":99", nullptr, PAGE_URL, "The page"},
    {"opener fails, remote pages", ":99", "exit 1", REMOTE_URL, "Help"},
};

TEST(HelpFallbackTest, ShowsThePageHereWhenNoOpenerCan) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    TS_SetHelpPageReader(ReadPage);
    TS_SetSleepFunction(SettleThenClose);
    unsetenv("WAYLAND_DISPLAY");
    const std::string saved_path = getenv("PATH");
    const fs::path bin = tamber_test::TestDir() / "bin";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(bin);
        fs::create_directories(bin);
        if (c.opener != nullptr) {
            tamber_test::WriteFile(bin / "xdg-open", std::string("#!/bin/sh\n") + c.opener + "\n");
            fs::permissions(bin / "xdg-open", fs::perms(0755));
        }
        setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
        if (c.display != nullptr) {
            setenv("DISPLAY", c.display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        TS_Window *window = TS_NewWindow("Window");
        TS_SetWindowHelpURL(window, c.url);
        tamber_test::PushKey(SDL_SCANCODE_F1);
        never_woken = false;
        TS_RunEventLoop();
        EXPECT_EQ(settled_title, c.shown);
        EXPECT_FALSE(never_woken) << "the opener's end did not wake the loop";
    }
    setenv("PATH", saved_path.c_str(), 1);
    TS_SetSleepFunction(nullptr);
    TS_SetHelpPageReader(nullptr);
}

// An opener may end at any moment of the loop's pass: here while the screen is drawn,
// after the ended openers were looked at and before the wait. Its wake-up must still end
// the wait that follows, so that the page of the failed opener is shown at once.
const fs::path *release_file = nullptr;

void ReleaseOpenerWhileDrawing(TS_Widget *) {
    if (release_file == nullptr || !TS_OpenerRunning()) {
        return;
    }
    tamber_test::WriteFile(*release_file, "");
    release_file = nullptr;
    // Until the opener's end has queued its wake-up (the bound only catches a hang).
    for (int i = 0; i < 1000 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT) == 0;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void NoSize(TS_Widget *widget) {
    widget->w = 0;
    widget->h = 0;
}

const TS_WidgetClass releasing_class = {
    .selectable = nullptr,
    .size_calc = NoSize,
    .draw = ReleaseOpenerWhileDrawing,
    .key_press = nullptr,
    .destroy = nullptr,
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = nullptr,
};

TEST(HelpFallbackTest, AnOpenerEndingWhileTheScreenIsDrawnWakesTheWait) {
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    TS_SetHelpPageReader(ReadPage);
    TS_SetSleepFunction(SettleThenClose);
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":99", 1);
    const fs::path bin = tamber_test::TestDir() / "bin";
    const fs::path release = tamber_test::TestDir() / "release";
    // Fails once the test lets it.
    tamber_test::WriteFile(bin / "xdg-open", "#!/bin/sh\nwhile [ ! -e '" + release.string() +
                                                 "' ]; do sleep 0.01; done\nexit 3\n");
    fs::permissions(bin / "xdg-open", fs::perms(0755));
    const std::string saved_path = getenv("PATH");
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    TS_Window *window = TS_NewWindow("Window");
    TS_SetWindowHelpURL(window, PAGE_URL);
    auto *releasing = new TS_Widget;
    TS_InitWidget(releasing, &releasing_class);
    TS_AddWidget(window, releasing);
    release_file = &release;
    tamber_test::PushKey(SDL_SCANCODE_F1);
    never_woken = false;
    TS_RunEventLoop();
    EXPECT_EQ(release_file, nullptr) << "the opener was not released";
    EXPECT_FALSE(never_woken) << "the opener's end did not wake the loop";
    EXPECT_EQ(settled_title, "The page");
    setenv("PATH", saved_path.c_str(), 1);
    TS_SetSleepFunction(nullptr);
    TS_SetHelpPageReader(nullptr);
}

}  // namespace
