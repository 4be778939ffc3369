// Every window with a help page, run from the build tree: F1 hands the desktop's opener
// (a stand-in xdg-open first on PATH) the address of an offline page that exists and
// is about that window; where no opener can show it, F1 shows the page in a window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "accessibility.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "display.h"
#include "execute_game.h"
#include "headless_screen.h"
#include "isolation.h"
#include "joystick.h"
#include "keyboard.h"
#include "m_argv.h"
#include "m_dirs.h"
#include "mainmenu.h"
#include "mouse.h"
#include "multiplayer.h"
#include "screen_text.h"
#include "sound.h"
#include "ts_button.h"
#include "ts_desktop.h"
#include "ts_window.h"
#include "warp.h"

namespace {

namespace fs = std::filesystem;
using tamber_test::ReadFile;
using tamber_test::TestDir;
using tamber_test::WriteFile;

struct HelpWindow {
    const char *title;
    const char *page;
    void (*open)(TS_Widget *, void *);  // null: the main menu, open from the start
    const char *then_button = nullptr;  // pressed next, to reach the window
    SDL_Scancode then_key = SDL_SCANCODE_UNKNOWN;
};

const HelpWindow help_windows[] = {
    {"Main Menu", "setup", nullptr},
    {"Display Configuration", "setup-display", OpenDisplayDialog},
    {"Advanced display options", "setup-display", OpenDisplayDialog, nullptr, SDL_SCANCODE_A},
    {"Sound configuration", "setup-sound", OpenSoundDialog},
    {"Keyboard configuration", "setup-keyboard", OpenKeyboardDialog},
    {"Extra keyboard controls", "setup-keyboard", OpenExtraKeysDialog},
    {"Other keys", "setup-keyboard", OpenOtherKeysDialog},
    {"Mouse configuration", "setup-mouse", OpenMouseDialog},
    {"Additional mouse buttons", "setup-mouse", OpenMouseDialog, "More controls..."},
    {"Gamepad/Joystick configuration", "setup-gamepad", OpenJoystickDialog},
    {"Accessibility", "setup-a11y", OpenAccessibilityDialog},
    {"Multiplayer Configuration", "setup-multi-config", OpenMultiplayerConfigDialog},
    {"Start multiplayer game", "setup-multi-start", OpenStartGameDialog},
    {"Level Warp", "setup-level-warp", OpenLevelWarpDialog},
    {"Join multiplayer game", "setup-multi-join", OpenJoinGameDialog},
};

std::string PercentDecoded(const std::string &text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

class HelpPagesTest : public tamber_test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // SDL hands the address to xdg-open, looked up in PATH, in a process of its own.
        WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + opened_.string() + "'\n");
        fs::permissions(TestDir() / "bin" / "xdg-open", fs::perms(0755));
        setenv("PATH", ((TestDir() / "bin").string() + ":" + getenv("PATH")).c_str(), 1);
        // The desktop's opener is used only in a graphical session.
        setenv("DISPLAY", ":99", 1);

        // The first game, started from the build tree with its files in the test's folder.
        M_SetArgs({std::string(TAMBER_BUILD_DIR) + "/tamber-zarn-setup", "-config",
                   (TestDir() / "a.cfg").string(), "-extraconfig", (TestDir() / "b.cfg").string()});
        M_FindExecutableDir();
        testing::internal::CaptureStdout();
        ChooseGame(BeginSetup);
        testing::internal::GetCapturedStdout();
    }

    // The address the stand-in opener was given the nth time (from 1), waiting for it:
    // it runs apart from us.
    std::string Opened(std::size_t n) {
        for (int tries = 0; tries < 1000; ++tries) {
            std::istringstream log(ReadFile(opened_));
            std::string line;
            for (std::size_t i = 0; i < n && std::getline(log, line); ++i) {
                if (i + 1 == n) {
                    return line;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(nothing opened)";
    }

    const fs::path opened_ = TestDir() / "opened.log";
};

// Opens each window with a help page in turn (from the main menu, open at the start),
// calls check on it, then closes what it opened.
void ForEachHelpWindow(const std::function<void(const HelpWindow &)> &check) {
    TS_Window *menu = TS_GetActiveWindow();
    for (const HelpWindow &w : help_windows) {
        SCOPED_TRACE(w.title);
        if (w.open != nullptr) {
            w.open(nullptr, nullptr);
        }
        if (w.then_button != nullptr) {
            TS_Button *button = tamber_test::FindWidget<TS_Button>(
                TS_GetActiveWindow(), [&](TS_Button *b) { return b->label == w.then_button; });
            ASSERT_NE(button, nullptr);
            ASSERT_EQ(TS_SelectWidget(TS_GetActiveWindow(), button), 1);
            tamber_test::Press(SDL_SCANCODE_RETURN);
        } else if (w.then_key != SDL_SCANCODE_UNKNOWN) {
            tamber_test::Press(w.then_key);
        }
        ASSERT_EQ(TS_GetActiveWindow()->title, w.title);
        check(w);
        while (TS_GetActiveWindow() != menu) {
            TS_CloseWindow(TS_GetActiveWindow());
        }
    }
}

// The text of an HTML fragment as a browser shows it: tags dropped, blanks collapsed.
std::string HtmlText(const std::string &html) {
    std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    text = std::regex_replace(text, std::regex("&quot;"), "\"");
    text = std::regex_replace(text, std::regex("&amp;"), "&");
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The page's h1 and its first paragraph, as text.
std::pair<std::string, std::string> TitleAndFirstParagraph(const std::string &page) {
    const std::string html = ReadFile(fs::path(TAMBER_SOURCE_DIR) / "data/help" / (page + ".html"));
    std::smatch title, paragraph;
    std::regex_search(html, title, std::regex("<h1>([^<]*)</h1>"));
    std::regex_search(html, paragraph, std::regex("<p>([\\s\\S]*?)</p>"));
    return {HtmlText(title[1]), HtmlText(paragraph[1])};
}

// What the page window shows, its rows joined as one line of text.
std::string ShownText() {
    std::string text;
    for (int y = 1; y < 24; ++y) {
        text += tamber_test::ScreenText(y) + " ";
    }
    text = std::regex_replace(text, std::regex("[│▒↑↓█]"), " ");
    return std::regex_replace(text, std::regex(" +"), " ");
}

TEST_F(HelpPagesTest, EveryHelpKeyOpensAnExistingPageAboutItsWindow) {
    std::size_t count = 0;
    ForEachHelpWindow([&](const HelpWindow &w) {
        tamber_test::Press(SDL_SCANCODE_F1);
        const std::string url = Opened(++count);
        const std::string expected_start = std::string("file://") + TAMBER_SOURCE_DIR + "/data/help/";
        ASSERT_TRUE(url.starts_with(expected_start)) << url;
        const fs::path file = PercentDecoded(url.substr(std::string("file://").size()));
        EXPECT_EQ(file.filename(), std::string(w.page) + ".html");
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_NE(ReadFile(file).find(w.title), std::string::npos) << file;
    });
}

// Without a graphical session, and in one with no opener on PATH, every window's F1
// shows its page in a window: the page's title, then its first paragraph.
TEST_F(HelpPagesTest, WhereNoOpenerCanShowThePageHelpOpensInAWindow) {
    TS_SetHelpPageReader(M_HelpPageText);
    const fs::path no_opener = TestDir() / "empty";
    fs::create_directories(no_opener);
    struct Session {
        const char *name;
        const char *display;
        const char *path;
    };
    const Session sessions[] = {
        {"no graphical session", nullptr, getenv("PATH")},
        {"no opener", ":99", no_opener.c_str()},
    };
    const std::string saved_path = getenv("PATH");
    for (const Session &session : sessions) {
        SCOPED_TRACE(session.name);
        if (session.display != nullptr) {
            setenv("DISPLAY", session.display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        setenv("PATH", session.path, 1);
        ForEachHelpWindow([&](const HelpWindow &w) {
            tamber_test::Press(SDL_SCANCODE_F1);
            const auto [title, paragraph] = TitleAndFirstParagraph(w.page);
            ASSERT_FALSE(paragraph.empty());
            EXPECT_EQ(TS_GetActiveWindow()->title, title);
            EXPECT_NE(ShownText().find(paragraph), std::string::npos) << ShownText();
        });
        setenv("PATH", saved_path.c_str(), 1);
    }
    EXPECT_EQ(ReadFile(opened_), "");
    TS_SetHelpPageReader(nullptr);
}

}  // namespace
