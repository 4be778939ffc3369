// The whole setup sequence in-process: RunSetup opens the screen with the program's
// colours and title, runs the loop with the main menu on it, and returns once the last
// window has closed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config_values.h"
#include "headless_screen.h"
#include "mainmenu_support.h"
#include "setup.h"
#include "ts_desktop.h"
#include "ts_screen.h"
#include "ts_window.h"

using tamber_test::TestDir;

namespace {

struct Seen {
    std::string title;
    tamber_test::Pixels pixels;
    int windows = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the menu's frame, in cells
};
Seen seen;

// Called by the loop when it would wait: look at the first frame, then end the run.
void LookAndClose(int) {
    seen.title = SDL_GetWindowTitle(TS_SDLWindow);
    seen.pixels = tamber_test::ReadRenderedPixels();
    seen.windows = TS_NumWindows();
    if (TS_Window *menu = TS_GetActiveWindow()) {
        seen.x = menu->window_x;
        seen.y = menu->window_y;
        seen.w = static_cast<int>(menu->window_w);
        seen.h = static_cast<int>(menu->window_h);
    }
    mainmenu_test::CloseWindows();
}

// All pixels of one cell.
std::vector<uint32_t> CellPixels(const tamber_test::Pixels &pixels, int cell_x, int cell_y) {
    const int cw = pixels.w / 80, ch = pixels.h / 25;
    std::vector<uint32_t> cell;
    for (int y = cell_y * ch; y < (cell_y + 1) * ch; ++y) {
        for (int x = cell_x * cw; x < (cell_x + 1) * cw; ++x) {
            cell.push_back(pixels.At(x, y));
        }
    }
    return cell;
}

bool Holds(const std::vector<uint32_t> &cell, uint32_t argb) {
    return std::find(cell.begin(), cell.end(), argb) != cell.end();
}

// The whole program run under that name until its loop first waits, when LookAndClose
// records the screen in seen and ends the run.
void RunSetupAs(const std::string &program) {
    tamber_test::StartProgramAs(program);
    TS_SetSleepFunction(LookAndClose);
    testing::internal::CaptureStdout();
    RunSetup();
    testing::internal::GetCapturedStdout();
    TS_SetSleepFunction(nullptr);
}

TEST(RunSetupTest, ScreenColoursTitleAndMenu) {
    RunSetupAs("tamber-gravane-setup");

    EXPECT_EQ(seen.title, "Tamber Gravane Setup ver 7.0.0");
    ASSERT_EQ(seen.windows, 1);
    ASSERT_GT(seen.pixels.w, 0);
    EXPECT_EQ(TS_NumWindows(), 0);

    // The program's own colours: the menu's body (its blank right-hand margin) in
    // blue, its frame in bright cyan, the action keys in bright green.
    const uint32_t BLUE = 0xff041440, BRIGHT_CYAN = 0xff4ca0df, BRIGHT_GREEN = 0xfff9e300;
    const std::vector<uint32_t> margin = CellPixels(seen.pixels, seen.x + seen.w - 2, seen.y + 3);
    EXPECT_EQ(std::count(margin.begin(), margin.end(), BLUE), static_cast<long>(margin.size()));
    const std::vector<uint32_t> frame = CellPixels(seen.pixels, seen.x, seen.y + 3);
    EXPECT_TRUE(Holds(frame, BRIGHT_CYAN));
    const std::vector<uint32_t> escape_key = CellPixels(seen.pixels, seen.x + 2, seen.y + seen.h - 2);
    EXPECT_TRUE(Holds(escape_key, BRIGHT_GREEN));
    TS_Shutdown();
}

// With the game known from the program's name, the files are loaded before the screen
// opens, so a configured video driver is the one the screen uses.
TEST(RunSetupTest, ConfiguredVideoDriverOpensTheScreen) {
    unsetenv("SDL_VIDEODRIVER");
    tamber_test::WriteFile("tamber-kestel.cfg", "video_driver                  \"dummy\"\n");
    RunSetupAs("tamber-kestel-setup");

    EXPECT_STREQ(getenv("SDL_VIDEODRIVER"), "dummy");
    EXPECT_EQ(seen.title, "Tamber Kestel Setup ver 7.0.0");
    EXPECT_EQ(seen.windows, 1);
    TS_Shutdown();
}

}  // namespace
