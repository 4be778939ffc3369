#pragma once

// Shared by the main-menu tests: runs the setup sequence's game choice for one game and
// compares saved files with the hand-checked files in tests/data/setup/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "config_values.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "isolation.h"
#include "m_argv.h"
#include "mainmenu.h"
#include "multiplayer.h"
#include "test_files.h"
#include "ts_desktop.h"
#include "ts_window.h"

namespace mainmenu_test {

using tamber_test::CloseWindows;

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
    return tamber_test::ReadTestData(std::filesystem::path("setup") / game.game / file);
}

// Puts placeholder in place of the quoted value of the line for name (written in column
// 31) and returns the value that was there; nullopt when the text has no such line.
inline std::optional<std::string> ReplaceValue(std::string &text, const std::string &name,
                                               const std::string &placeholder) {
    const std::string start = name + std::string(30 - name.size(), ' ') + "\"";
    const std::size_t line = text.find("\n" + start);
    if (line == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t value = line + 1 + start.size();
    const std::size_t end = text.find("\"\n", value);
    const std::string old = text.substr(value, end - value);
    text.replace(value, end - value, placeholder);
    return old;
}

// The saved file with the two values that differ from run to run replaced by the
// placeholders of the expected files, after checking them: the random player name
// (an adjective, a blank and a noun of the name lists) and the music-pack directory
// (made below the per-user data directory). A line the file lacks stays missing.
inline std::string SavedWithPlaceholders(const std::filesystem::path &path) {
    std::string text = tamber_test::ReadFile(path);
    if (const std::optional<std::string> name = ReplaceValue(text, "player_name", "<random name>")) {
        bool known = false;
        for (const char *adjective : player_name_adjectives) {
            for (const char *noun : player_name_nouns) {
                known = known || *name == std::string(adjective) + " " + noun;
            }
        }
        EXPECT_TRUE(known) << "player name \"" << *name << "\"";
    }
    if (const std::optional<std::string> dir = ReplaceValue(text, "music_pack_path", "<music pack dir>")) {
        const char *data_home = std::getenv("XDG_DATA_HOME");
        EXPECT_EQ(*dir, std::string(data_home != nullptr ? data_home : "") + "/tamber-zarn/music-packs");
    }
    return text;
}

// The program as installed in the test directory under the game's name, with extra
// arguments; the game is chosen from that name and BeginSetup runs.
inline void StartGame(const GameFiles &game, std::vector<std::string> extra_args = {}) {
    tamber_test::StartProgramAs(std::string("tamber-") + game.game + "-setup", extra_args);
    testing::internal::CaptureStdout();
    ChooseGame(BeginSetup);
    testing::internal::GetCapturedStdout();
}

// Closes the windows a test leaves open.
class MainMenuFixture : public testing::Test {
  protected:
    void TearDown() override { CloseWindows(); }
};

}  // namespace mainmenu_test
