// The setup sequence up to the main menu: what each game binds and saves, loading of
// damaged files, the game-specific defaults, the menu's entries, the video driver and
// the icon.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "config_values.h"
#include "dialog_steps.h"
#include "display.h"
#include "headless_screen.h"
#include "icon.h"
#include "m_config.h"
#include "m_dirs.h"
#include "mainmenu_support.h"
#include "screen_text.h"
#include "setup.h"
#include "ts_desktop.h"
#include "ts_screen.h"
#include "ts_window.h"

using mainmenu_test::GameFiles;
using mainmenu_test::GAMES;
using mainmenu_test::Golden;
using mainmenu_test::StartGame;
using tamber_test::ReadFile;
using tamber_test::TestDir;
using tamber_test::WriteFile;

namespace {

class MainMenuGameTest : public testing::TestWithParam<GameFiles> {
  protected:
    void TearDown() override { mainmenu_test::CloseWindows(); }
};

using MainMenuTest = mainmenu_test::MainMenuFixture;

// Without configuration files every bound variable is written with its default.
TEST_P(MainMenuGameTest, SavesEveryBoundVariableInTableOrder) {
    const GameFiles &game = GetParam();
    StartGame(game);
    EXPECT_EQ(TS_NumWindows(), 1);
    M_SaveConfigFiles();
    EXPECT_EQ(mainmenu_test::SavedWithPlaceholders(TestDir() / game.main), Golden(game, game.main));
    EXPECT_EQ(mainmenu_test::SavedWithPlaceholders(TestDir() / game.extra), Golden(game, game.extra));
}

// Unknown, foreign (the other file's), unbound, malformed and repeated lines load
// without complaint; the values that survive are the defaults, so the files saved
// afterwards are the clean default files.
TEST_P(MainMenuGameTest, DamagedFilesLoadQuietlyAndSaveClean) {
    const GameFiles &game = GetParam();
    WriteFile(game.main,
              "no_such_variable              5\n"
              "fullscreen                    1\n"  // belongs to the extra file
              "key_arti_wings                30\n"
              "key_right                     30\n"
              "key_right                     77\n"  // the later line wins
              "key_left\n"                          // takes the next line as its value
              "75\n"
              "joyb_fire                     none\n"  // no digits: the default stays
              "\x01\x02\xff garbage \"\n"
              "key_up");  // a name without a value at the end
    WriteFile(game.extra,
              "key_right                     30\n"  // belongs to the main file
              "\r\n"
              "key_map_grid                  34\r\n"
              "tamber_vsync                  0\n"
              "tamber_vsync                  1\n"
              "dclick_use                    0\n"
              "dclick_use                    1\n");
    testing::internal::CaptureStderr();
    StartGame(game);
    M_SaveConfigFiles();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(mainmenu_test::SavedWithPlaceholders(TestDir() / game.main), Golden(game, game.main));
    EXPECT_EQ(mainmenu_test::SavedWithPlaceholders(TestDir() / game.extra), Golden(game, game.extra));
}

TEST_P(MainMenuGameTest, MenuEntriesAndTitle) {
    const GameFiles &game = GetParam();
    tamber_test::HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    StartGame(game);
    TS_DrawDesktop();

    const std::string shown = tamber_test::Screen();
    const std::string label = GetGameLabel();
    EXPECT_EQ(tamber_test::ScreenText(0).find("Tamber " + label + " Setup ver 7.0.0"), 1u) << shown;

    const char *launch = nullptr;
    switch (GetCurrentMission()) {
        case GameMission::zarn:
            launch = "Save parameters and launch ZARN";
            break;
        case GameMission::gravane:
            launch = "Save parameters and launch Gravane";
            break;
        case GameMission::varka:
            launch = "Save parameters and launch Varka";
            break;
        default:
            launch = "Save parameters and launch KESTEL!";
            break;
    }
    // The entries from top to bottom, the blank row included.
    std::vector<std::string> entries = {"Main Menu",       "Configure Display",
                                        "Configure Sound", "Configure Keyboard",
                                        "Configure Mouse", "Configure Gamepad/Joystick"};
    if (GetCurrentMission() == GameMission::zarn) {
        entries.push_back("Accessibility");
    }
    entries.insert(entries.end(),
                   {launch, "", "Start a Network Game", "Join a Network Game", "Multiplayer Configuration"});

    TS_Window *menu = TS_GetActiveWindow();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->title, "Main Menu");
    int y = 0;
    while (y < 25 && tamber_test::ScreenText(y).find("Main Menu") == std::string::npos) {
        ++y;
    }
    const int x = menu->window_x + 2;
    // The title row, the separator row below it, then one row per entry.
    EXPECT_NE(tamber_test::ScreenText(y).find(entries[0]), std::string::npos) << shown;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const std::string row =
            tamber_test::ScreenText(x, y + 1 + static_cast<int>(i), static_cast<int>(menu->window_w) - 4);
        SCOPED_TRACE(entries[i]);
        EXPECT_EQ(row.substr(0, entries[i].size()), entries[i]) << shown;
        EXPECT_EQ(row.find_first_not_of(' ', entries[i].size()), std::string::npos) << shown;
    }
    // The action bar: Quit on Escape, Warp on F2, Select on Enter.
    const std::string bar = tamber_test::ScreenText(y + static_cast<int>(entries.size()) + 2);
    EXPECT_NE(bar.find("ESC=Quit"), std::string::npos) << shown;
    EXPECT_NE(bar.find("F2=Warp"), std::string::npos) << shown;
    EXPECT_NE(bar.find("ENTER=Select"), std::string::npos) << shown;
    EXPECT_EQ(menu->help_url, M_HelpPageURL("setup"));

    TS_CloseWindow(menu);
    TS_Shutdown();
}

INSTANTIATE_TEST_SUITE_P(EachGame, MainMenuGameTest, testing::ValuesIn(GAMES), mainmenu_test::GameName);

std::string ValueOf(const std::string &file, const std::string &name) {
    const std::string text = ReadFile(TestDir() / file);
    const std::string start = name + " ";
    std::size_t pos = text.starts_with(start) ? 0 : text.find("\n" + start);
    if (pos == std::string::npos) {
        return "<absent>";
    }
    pos = text.find_first_not_of(' ', pos + (pos == 0 ? 0 : 1) + name.size());
    return text.substr(pos, text.find('\n', pos) - pos);
}

// The third game's save directory: "-savedir", else a directory of its own beside the
// configuration, unless the file names one.
TEST_F(MainMenuTest, ThirdGameSaveDirectory) {
    struct Case {
        std::vector<std::string> args;
        const char *file_line;
        const char *saved;
    };
    const Case cases[] = {
        {{}, "", "\"varkdata/\""},
        {{"-savedir", "games"}, "", "\"games/\""},
        {{"-savedir", "games"}, "savedir                       \"mine/\"\n", "\"mine/\""},
        {{}, "savedir                       \"\"\n", "\"\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        EXPECT_EXIT(
            {
                WriteFile("varka.cfg", c.file_line);
                StartGame(GAMES[2], c.args);
                M_SaveConfigFiles();
                mainmenu_test::CloseWindows();
                std::fprintf(stderr, "saved %s\n", ValueOf("varka.cfg", "savedir").c_str());
                std::exit(ValueOf("varka.cfg", "savedir") == c.saved ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// The fourth game writes its own names for the screen size and keeps its strings.
TEST_F(MainMenuTest, FourthGameStringsRoundTrip) {
    WriteFile("kestel.cfg",
              "screenblocks                  5\n"
              "screensize                    7\n"
              "nickname                      \"Quill Hand\"\n"
              "back_flat                     \"FLOOR7\"\n");
    StartGame(GAMES[3]);
    M_SaveConfigFiles();
    EXPECT_EQ(ValueOf("kestel.cfg", "screenblocks"), "<absent>");
    EXPECT_EQ(ValueOf("kestel.cfg", "screensize"), "7");
    EXPECT_EQ(ValueOf("kestel.cfg", "nickname"), "\"Quill Hand\"");
    EXPECT_EQ(ValueOf("kestel.cfg", "back_flat"), "\"FLOOR7\"");
}

// The first and third game keep one message switch under different names.
TEST_F(MainMenuTest, MessageSwitchNames) {
    WriteFile("default.cfg", "show_messages                 0\nmessageson                    0\n");
    StartGame(GAMES[0]);
    M_SaveConfigFiles();
    EXPECT_EQ(ValueOf("default.cfg", "show_messages"), "0");
    EXPECT_EQ(ValueOf("default.cfg", "messageson"), "<absent>");
}

TEST_F(MainMenuTest, VideoDriverFromConfigurationUnlessTheEnvironmentHasOne) {
    struct Case {
        const char *environment;  // null: unset
        const char *configured;   // null: not bound
        const char *expected;     // null: unset
    };
    const Case cases[] = {
        {"dummy", "x11", "dummy"}, {nullptr, "offscreen", "offscreen"},
        {nullptr, "", nullptr},    {nullptr, nullptr, nullptr},
        {"", "x11", ""},  // set, even if empty, is the user's choice
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.configured == nullptr ? "unbound" : c.configured);
        EXPECT_EXIT(
            {
                if (c.environment == nullptr) {
                    unsetenv("SDL_VIDEODRIVER");
                } else {
                    setenv("SDL_VIDEODRIVER", c.environment, 1);
                }
                static std::string video_driver;
                if (c.configured != nullptr) {
                    video_driver = c.configured;
                    M_BindString("video_driver", &video_driver);
                }
                ApplyVideoDriver();
                const char *now = getenv("SDL_VIDEODRIVER");
                const bool ok =
                    c.expected == nullptr ? now == nullptr : now != nullptr && std::string(now) == c.expected;
                std::exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// The environment is looked at once: a driver put there by the first call does not
// count as the user's on a later call.
TEST_F(MainMenuTest, VideoDriverEnvironmentIsCheckedOnce) {
    unsetenv("SDL_VIDEODRIVER");
    static std::string video_driver = "offscreen";
    M_BindString("video_driver", &video_driver);
    ApplyVideoDriver();
    video_driver = "x11";
    ApplyVideoDriver();
    EXPECT_STREQ(getenv("SDL_VIDEODRIVER"), "x11");
}

TEST(MainMenuDeathTest, NoScreenEndsWithStatusMinusOne) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    tamber_test::StartProgramAs("tamber-zarn-setup");
    EXPECT_EXIT(RunSetup(), testing::ExitedWithCode(255), "Failed to initialize GUI\n");
}

// Pixels are 0xRRGGBBAA: read with the masks SDL is given, a frame pixel is the
// frame's gold and the tile's corners are transparent.
TEST(SetupIconTest, PixelLayout) {
    ASSERT_EQ(sizeof(setup_icon_pixels), 128u * 128u * 4u);
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceFrom(const_cast<uint32_t *>(setup_icon_pixels.data()), ICON_SIZE, ICON_SIZE, 32,
                                 ICON_SIZE * 4, 0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff);
    ASSERT_NE(surface, nullptr);
    auto rgba = [&](int x, int y) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(setup_icon_pixels[static_cast<std::size_t>(y * ICON_SIZE + x)], surface->format, &r, &g,
                    &b, &a);
        return std::vector<int>{r, g, b, a};
    };
    EXPECT_EQ(rgba(0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(rgba(127, 127)[3], 0);
    EXPECT_EQ(rgba(64, 64 - 46)[3], 255);                                    // the frame, top
    EXPECT_EQ(rgba(64 - 45, 64 - 8), (std::vector<int>{220, 153, 0, 255}));  // the frame, left
    EXPECT_EQ(rgba(64, 2)[3], 255);                                          // the tile's top edge
    SDL_FreeSurface(surface);
}

}  // namespace
