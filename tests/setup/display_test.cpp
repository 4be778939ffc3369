// The display window and its advanced options: which sizes are offered and marked,
// what choosing one stores, the per-game options, and what is bound and saved.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <regex>
#include <string>
#include <vector>

#include "config_values.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "display.h"
#include "headless_screen.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_dirs.h"
#include "mainmenu.h"
#include "screen_text.h"
#include "ts_conditional.h"
#include "ts_desktop.h"
#include "ts_radiobutton.h"
#include "ts_screen.h"
#include "ts_table.h"
#include "ts_window.h"

using tamber_test::IntVariable;
using tamber_test::Press;
using tamber_test::ReadFile;
using tamber_test::SavedValue;
using tamber_test::Screen;
using tamber_test::Shown;
using tamber_test::TestDir;
using tamber_test::WriteFile;

namespace {

const char *const CORRECTED[] = {"640x480",   "800x600",   "960x720",   "1024x800", "1280x960",
                                 "1600x1200", "1920x1440", "2560x1920", "3200x2400"};
const char *const UNCORRECTED[] = {"640x400",   "960x600",   "1280x800", "1600x1000",
                                   "1920x1200", "2560x1600", "3200x2000"};

// Every radio button of the size list as drawn, row by row: "*" before the label of a
// marked button.
std::vector<std::vector<std::string>> SizeRows() {
    std::vector<std::vector<std::string>> rows;
    const std::regex button(R"(\(([^)]+)\) (\d+x\d+))");  // the mark is UTF-8
    for (int y = 0; y < 25; ++y) {
        const std::string text = tamber_test::ScreenText(y);
        std::vector<std::string> row;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), button); it != std::sregex_iterator();
             ++it) {
            const std::string size = (*it)[2];
            row.push_back(((*it)[1] == " " ? "" : "*") + size);
        }
        if (!row.empty()) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<std::vector<std::string>> InRowsOfThree(std::vector<std::string> labels) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < labels.size(); i += 3) {
        rows.emplace_back(labels.begin() + i, labels.begin() + std::min(i + 3, labels.size()));
    }
    return rows;
}

// The radio button of the size list with that label, in the window's widget tree.
TS_RadioButton *FindSizeButton(TS_Widget *widget, const std::string &label) {
    return tamber_test::FindWidget<TS_RadioButton>(
        widget, [&](TS_RadioButton *radio) { return radio->label == label; });
}

class DisplayTest : public testing::Test {
  protected:
    // The game chosen, the display variables bound and the extra file (if given) loaded.
    void Start(const MissionConfig &game, const std::string &extra_file = "") {
        ASSERT_TRUE(screen_.ok());
        tamber_test::StartProgramAs(std::string("tamber-") + game.name + "-setup");
        ApplyMissionConfig(game);
        M_ChooseConfigDir();
        BindDisplayVariables();
        if (!extra_file.empty()) {
            WriteFile(game.extra_config, extra_file);
        }
        tamber_test::LoadConfigFilesQuietly();
    }

    void Open() { window_ = tamber_test::OpenDialog(OpenDisplayDialog); }

    // Moves the focus to the widget with the arrow keys, as a user would; false when
    // it cannot be reached.
    bool MoveFocusTo(TS_Widget *target) {
        return tamber_test::MoveFocusTo(window_, target, SDL_SCANCODE_RIGHT);
    }

    void TearDown() override { tamber_test::CloseWindows(); }

    tamber_test::HeadlessScreen screen_;
    TS_Window *window_ = nullptr;
};

const MissionConfig &ZARN = mission_configs[0];

TEST_F(DisplayTest, WindowAndActions) {
    Start(ZARN);
    Open();
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(window_->title, "Display Configuration");
    EXPECT_EQ(window_->help_url, M_HelpPageURL("setup-display"));
    // The frame's top edge on row 6, its middle on column 40.
    EXPECT_EQ(tamber_test::ScreenText(17, 6, 1), "\u250c") << Screen();
    EXPECT_EQ(tamber_test::ScreenText(62, 6, 1), "\u2510") << Screen();
    EXPECT_NE(tamber_test::ScreenText(7).find("Display Configuration"), std::string::npos) << Screen();
    // Two columns of frame and margin on each side of the 42 columns of content.
    EXPECT_EQ(window_->window_w, 46u);
    const std::string bar =
        tamber_test::ScreenText(window_->window_y + static_cast<int>(window_->window_h) - 2);
    EXPECT_NE(bar.find("ESC=Close"), std::string::npos) << Screen();
    EXPECT_NE(bar.find("A=Advanced"), std::string::npos) << Screen();
    EXPECT_NE(bar.find("ENTER=Select"), std::string::npos) << Screen();
}

// Full screen (the default) shows the check box alone; unticking it shows the sizes
// at once, and ticking it again hides them.
TEST_F(DisplayTest, SizesOnlyWhileWindowed) {
    Start(ZARN);
    Open();
    EXPECT_TRUE(Shown("(\u2022) Full screen")) << Screen();
    EXPECT_FALSE(Shown("Window size")) << Screen();
    EXPECT_TRUE(SizeRows().empty()) << Screen();

    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(IntVariable("fullscreen"), 0);
    EXPECT_TRUE(Shown("( ) Full screen")) << Screen();
    EXPECT_TRUE(Shown("Window size")) << Screen();
    EXPECT_EQ(SizeRows().size(), 3u) << Screen();

    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(IntVariable("fullscreen"), 1);
    EXPECT_TRUE(SizeRows().empty()) << Screen();
}

// The list follows the correction setting; exactly the button of the configured size
// is marked, and a size the list does not offer gets a button of its own after it.
TEST_F(DisplayTest, OfferedSizesAndTheMarkedOne) {
    struct Case {
        const char *what;
        int aspect, width, height;
        std::vector<std::string> expected;
    };
    auto list = [](const auto &sizes, const std::string &marked, const char *extra = nullptr) {
        std::vector<std::string> labels;
        for (const char *label : sizes) {
            labels.push_back(std::string(label == marked ? "*" : "") + label);
        }
        if (extra != nullptr) {
            labels.push_back(std::string("*") + extra);
        }
        return labels;
    };
    const Case cases[] = {
        {"default", 1, 800, 600, list(CORRECTED, "800x600")},
        {"1024x800", 1, 1024, 800, list(CORRECTED, "1024x800")},
        {"uncorrected 1280x800", 0, 1280, 800, list(UNCORRECTED, "1280x800")},
        {"a size of its own", 1, 1000, 700, list(CORRECTED, "", "1000x700")},
        // An offered width with another height is a size of its own.
        {"1024x768 is not 1024x800", 1, 1024, 768, list(CORRECTED, "", "1024x768")},
        {"640x480 is not 640x400 uncorrected", 0, 640, 480, list(UNCORRECTED, "", "640x480")},
        {"an uncorrected size when corrected", 1, 960, 600, list(CORRECTED, "", "960x600")},
        {"a corrected size when uncorrected", 0, 800, 600, list(UNCORRECTED, "", "800x600")},
        {"1600x1200 when uncorrected", 0, 1600, 1200, list(UNCORRECTED, "", "1600x1200")},
        {"correction other than 1 counts as off", 2, 1600, 1000, list(UNCORRECTED, "1600x1000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                Start(ZARN, "fullscreen 0\naspect_ratio_correct " + std::to_string(c.aspect) +
                                "\nwindow_width " + std::to_string(c.width) + "\nwindow_height " +
                                std::to_string(c.height) + "\n");
                Open();
                const bool ok = SizeRows() == InRowsOfThree(c.expected) && Shown("Window size");
                tamber_test::ExitWithScreen(ok);
            },
            testing::ExitedWithCode(0), "");
    }
}

// A button sets both dimensions, also through a click, and the saved file has them.
TEST_F(DisplayTest, ChoosingASizeSetsWidthAndHeight) {
    struct Case {
        int aspect;
        const char *label;
        int width, height;
        bool click;
    };
    const Case cases[] = {
        {0, "640x400", 640, 400, false},
        {0, "3200x2000", 3200, 2000, true},
        {1, "1024x800", 1024, 800, false},
        {1, "640x480", 640, 480, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EXIT(
            {
                Start(ZARN, "fullscreen 0\naspect_ratio_correct " + std::to_string(c.aspect) +
                                "\nwindow_width 1280\nwindow_height 960\n");
                Open();
                TS_RadioButton *button = FindSizeButton(window_, c.label);
                if (button == nullptr) {
                    std::exit(2);
                }
                if (c.click) {
                    tamber_test::Click(button->x + 1, button->y);
                } else {
                    if (!MoveFocusTo(button)) {
                        std::exit(3);
                    }
                    Press(SDL_SCANCODE_RETURN);
                }
                testing::internal::CaptureStdout();
                M_SaveConfigFiles();
                testing::internal::GetCapturedStdout();
                const std::string saved = ReadFile(TestDir() / ZARN.extra_config);
                const bool ok = IntVariable("window_width") == c.width &&
                                IntVariable("window_height") == c.height &&
                                SavedValue(saved, "window_width") == std::to_string(c.width) &&
                                SavedValue(saved, "window_height") == std::to_string(c.height);
                TearDown();
                std::exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Choosing the configured size's own button after others keeps it choosable: its record
// holds the size as it was when the list was built.
TEST_F(DisplayTest, TheConfiguredSizeStaysChoosable) {
    Start(ZARN, "fullscreen 0\nwindow_width 1000\nwindow_height 700\n");
    Open();
    ASSERT_TRUE(MoveFocusTo(FindSizeButton(window_, "640x480")));
    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(IntVariable("window_height"), 480);
    // The list is not rebuilt, so the configured size still has its button.
    TS_RadioButton *own = FindSizeButton(window_, "1000x700");
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(MoveFocusTo(own));
    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(IntVariable("window_width"), 1000);
    EXPECT_EQ(IntVariable("window_height"), 700);
}

// The correction box in the advanced window switches the list of the window below at
// once; the configured size joins the list it is not part of.
TEST_F(DisplayTest, CorrectionSwitchesTheListAtOnce) {
    Start(ZARN, "fullscreen 0\nwindow_width 1024\nwindow_height 800\n");
    Open();
    EXPECT_EQ(SizeRows(), InRowsOfThree({"640x480", "800x600", "960x720", "*1024x800", "1280x960",
                                         "1600x1200", "1920x1440", "2560x1920", "3200x2400"}))
        << Screen();

    Press(SDL_SCANCODE_A);
    ASSERT_NE(TS_GetActiveWindow(), window_);
    EXPECT_EQ(TS_GetActiveWindow()->title, "Advanced display options");
    Press(SDL_SCANCODE_SPACE);  // the first box: "Force correct aspect ratio"
    EXPECT_EQ(IntVariable("aspect_ratio_correct"), 0);
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TS_GetActiveWindow(), window_);
    EXPECT_EQ(SizeRows(), InRowsOfThree({"640x400", "960x600", "1280x800", "1600x1000", "1920x1200",
                                         "2560x1600", "3200x2000", "*1024x800"}))
        << Screen();

    // Back on: the size is offered again, so it has no button of its own.
    Press(SDL_SCANCODE_A);
    Press(SDL_SCANCODE_SPACE);
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(IntVariable("aspect_ratio_correct"), 1);
    EXPECT_EQ(SizeRows(), InRowsOfThree({"640x480", "800x600", "960x720", "*1024x800", "1280x960",
                                         "1600x1200", "1920x1440", "2560x1920", "3200x2400"}))
        << Screen();
}

// A size chosen and then left out of the list by the correction box keeps its mark on a
// button of its own, not on the offered size of the same width.
TEST_F(DisplayTest, TheChosenSizeStaysMarkedWhenCorrectionChanges) {
    Start(ZARN, "fullscreen 0\n");
    Open();
    ASSERT_TRUE(MoveFocusTo(FindSizeButton(window_, "1600x1200")));
    Press(SDL_SCANCODE_SPACE);
    Press(SDL_SCANCODE_A);
    Press(SDL_SCANCODE_SPACE);  // "Force correct aspect ratio" off
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TS_GetActiveWindow(), window_);
    EXPECT_EQ(SizeRows(), InRowsOfThree({"640x400", "960x600", "1280x800", "1600x1000", "1920x1200",
                                         "2560x1600", "3200x2000", "*1600x1200"}))
        << Screen();
    EXPECT_EQ(IntVariable("window_width"), 1600);
    EXPECT_EQ(IntVariable("window_height"), 1200);

    // Choosing the offered size of the same width moves the mark there.
    TS_RadioButton *same_width = FindSizeButton(window_, "1600x1000");
    ASSERT_NE(same_width, nullptr);
    tamber_test::Click(same_width->x + 1, same_width->y);
    TS_DrawDesktop();
    EXPECT_EQ(SizeRows(), InRowsOfThree({"640x400", "960x600", "1280x800", "*1600x1000", "1920x1200",
                                         "2560x1600", "3200x2000", "1600x1200"}))
        << Screen();
    EXPECT_EQ(IntVariable("window_height"), 1000);
}

// Each game's advanced options, in order, and what it binds and saves; the options
// edit their variables.
TEST_F(DisplayTest, AdvancedOptionsPerGame) {
    struct Case {
        const MissionConfig *game;
        std::vector<std::string> boxes;
        bool graphical_startup, show_enzarn, show_diskicon;
    };
    const std::string aspect = "(\u2022) Force correct aspect ratio";
    const std::string graphical = "( ) Graphical startup";
    const std::string enzarn = "( ) Show ENZARN screen on exit";
    const std::string png = "(\u2022) Save screenshots in PNG format";
    const Case cases[] = {
        {&mission_configs[0], {aspect, enzarn, png}, false, true, true},
        {&mission_configs[1], {aspect, graphical, enzarn, png}, true, true, false},
        {&mission_configs[2], {aspect, graphical, png}, true, false, false},
        {&mission_configs[3], {aspect, graphical, enzarn, png}, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.game->name);
        EXPECT_EXIT(
            {
                Start(*c.game);
                Open();
                Press(SDL_SCANCODE_A);
                TS_Window *advanced = TS_GetActiveWindow();
                std::vector<std::string> boxes;
                const int bottom = advanced->window_y + static_cast<int>(advanced->window_h);
                for (int y = advanced->window_y; y < bottom; ++y) {
                    const std::string row =
                        tamber_test::ScreenText(advanced->window_x, y, static_cast<int>(advanced->window_w));
                    const std::size_t at = row.find("(");
                    if (at != std::string::npos) {
                        boxes.push_back(row.substr(at, row.find("  ", at) - at));
                    }
                }
                bool ok = boxes == c.boxes && advanced->title == "Advanced display options" &&
                          advanced->help_url == M_HelpPageURL("setup-display");
                ok = ok && M_FindConfigVariable("graphical_startup")->is_bound == c.graphical_startup &&
                     M_FindConfigVariable("show_enzarn")->is_bound == c.show_enzarn &&
                     M_FindConfigVariable("show_diskicon")->is_bound == c.show_diskicon;
                // Down to the last box (PNG) and untick it.
                for (std::size_t i = 1; i < c.boxes.size(); ++i) {
                    Press(SDL_SCANCODE_DOWN);
                }
                Press(SDL_SCANCODE_SPACE);
                ok = ok && IntVariable("png_screenshots") == 0;
                tamber_test::ExitWithScreen(ok);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Every display variable with its default, as saved for each game without a file.
TEST(DisplayBindingTest, DefaultsAsSaved) {
    const char *A = "<absent>";
    const tamber_test::GameDefault expected[] = {
        {"video_display", "0", "0", "0", "0"},
        {"aspect_ratio_correct", "1", "1", "1", "1"},
        {"integer_scaling", "0", "0", "0", "0"},
        {"fullscreen", "1", "1", "1", "1"},
        {"fullscreen_width", "0", "0", "0", "0"},
        {"fullscreen_height", "0", "0", "0", "0"},
        {"window_width", "800", "800", "800", "800"},
        {"window_height", "600", "600", "600", "600"},
        {"startup_delay", "1000", "1000", "1000", "1000"},
        {"video_driver", "\"\"", "\"\"", "\"\"", "\"\""},
        {"window_position", "\"\"", "\"\"", "\"\"", "\"\""},
        {"usegamma", "0", "0", "0", "0"},
        {"png_screenshots", "1", "1", "1", "1"},
        {"vga_porch_flash", "0", "0", "0", "0"},
        {"force_software_renderer", "0", "0", "0", "0"},
        {"max_scaling_buffer_pixels", "16000000", "16000000", "16000000", "16000000"},
        {"show_enzarn", "0", "0", A, "0"},
        {"show_diskicon", "1", A, A, "1"},
        {"graphical_startup", A, "0", "0", "0"},
    };
    tamber_test::ExpectDefaultsAsSaved(BindDisplayVariables, expected);
}

// Values read from the file reach the window, and what the window does not edit is
// written back unchanged.
TEST_F(DisplayTest, UneditedValuesRoundTrip) {
    const std::string file =
        "video_driver                  \"x11\"\n"
        "window_position               \"center\"\n"
        "fullscreen                    0\n"
        "video_display                 2\n"
        "integer_scaling               1\n"
        "window_width                  1600\n"
        "window_height                 1200\n"
        "max_scaling_buffer_pixels     8000000\n"
        "startup_delay                 250\n";
    Start(ZARN, file);
    Open();
    EXPECT_EQ(SizeRows()[1][2], "*1600x1200") << Screen();
    testing::internal::CaptureStdout();
    M_SaveConfigFiles();
    testing::internal::GetCapturedStdout();
    const std::string saved = ReadFile(TestDir() / ZARN.extra_config);
    const char *const expected[][2] = {
        {"video_driver", "\"x11\""}, {"window_position", "\"center\""},
        {"fullscreen", "0"},         {"video_display", "2"},
        {"integer_scaling", "1"},    {"window_width", "1600"},
        {"window_height", "1200"},   {"max_scaling_buffer_pixels", "8000000"},
        {"startup_delay", "250"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e[0]);
        EXPECT_EQ(SavedValue(saved, e[0]), e[1]);
    }
}

// The driver named in the extra file is the one the text screen will use, unless the
// user's environment names one.
TEST_F(DisplayTest, ConfiguredVideoDriverReachesTheEnvironment) {
    unsetenv("SDL_VIDEODRIVER");
    Start(ZARN, "video_driver \"offscreen\"\n");
    ApplyVideoDriver();
    EXPECT_STREQ(getenv("SDL_VIDEODRIVER"), "offscreen");
}

}  // namespace
