#pragma once

// Shared by the main-menu tests: runs the setup sequence's game choice for one game and
// compares saved files with the hand-checked files in tests/data/setup/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "d_mode.h"
#include "isolation.h"
#include "m_argv.h"
#include "mainmenu.h"
#include "multiplayer.h"
#include "ts_desktop.h"
#include "ts_window.h"

namespace mainmenu_test {

struct GameFiles {
    const char *game;   // as in the executable's name
    const char *main;   // main configuration file
    const char *extra;  // extra configuration file
};

inline constexpr GameFiles GAMES[] = {
    {"zarn", "default.cfg", "tamber-zarn.cfg"},
    {"gravane", "gravane.cfg", "tamber-gravane.cfg"},
    {"varka", "varka.cfg", "tamber-varka.cfg"},
    {"kestel", "kestel.cfg", "tamber-kestel.cfg"},
};

inline std::string GameName(const testing::TestParamInfo<GameFiles> &info) {
    return info.param.game;
}

inline std::string Golden(const GameFiles &game, const char *file) {
    return tamber_test::ReadFile(std::filesystem::path(TAMBER_SOURCE_DIR) / "tests" / "data" / "setup" /
                                 game.game / file);
}

// The saved file with the value of its player_name line (a random name, unless a file
// gave one) replaced by the placeholder of the expected files, after checking that it is
// an adjective, a blank and a noun of the name lists. A file without the line is
// returned as it is.
inline std::string SavedWithNamePlaceholder(const std::filesystem::path &path) {
    std::string text = tamber_test::ReadFile(path);
    const std::string start = "player_name                   \"";
    const std::size_t line = text.find("\n" + start);
    if (line == std::string::npos) {
        return text;
    }
    const std::size_t value = line + 1 + start.size();
    const std::size_t end = text.find("\"\n", value);
    const std::string name = text.substr(value, end - value);
    bool known = false;
    for (const char *adjective : player_name_adjectives) {
        for (const char *noun : player_name_nouns) {
            known = known || name == std::string(adjective) + " " + noun;
        }
    }
    EXPECT_TRUE(known) << "player name \"" << name << "\"";
    return text.replace(value, end - value, "<random name>");
}

// The program as installed in the test directory under the game's name, with extra
// arguments; the game is chosen from that name and BeginSetup runs.
inline void StartGame(const GameFiles &game, std::vector<std::string> extra_args = {}) {
    std::vector<std::string> args = {
        (tamber_test::TestDir() / (std::string("tamber-") + game.game + "-setup")).string()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    M_SetArgs(args);
    M_FindExecutableDir();
    testing::internal::CaptureStdout();
    ChooseGame(BeginSetup);
    testing::internal::GetCapturedStdout();
}

// Closes every window, as the program does before it ends.
inline void CloseWindows() {
    while (TS_Window *window = TS_GetActiveWindow()) {
        TS_CloseWindow(window);
    }
}

// Closes the windows a test leaves open.
class MainMenuFixture : public testing::Test {
  protected:
    void TearDown() override { CloseWindows(); }
};

}  // namespace mainmenu_test
