// The control catalogue: which names each game's groups bind, the defaults as they are
// written, the variables bound under two names, and the chat keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "config_values.h"
#include "d_mode.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_controls.h"

using tamber_test::ReadFile;
using tamber_test::TestDir;
using tamber_test::WriteFile;

namespace {

enum class Game { first, second, third, fourth };

// The control groups of the game, as the setup sequence binds them.
void BindGroups(Game game) {
    constexpr GameMission missions[] = {GameMission::zarn, GameMission::gravane, GameMission::varka,
                                        GameMission::kestel};
    M_BindGameControls(missions[static_cast<int>(game)]);
}

// Each line of a saved file as its name and the text from column 31 on.
std::vector<std::pair<std::string, std::string>> SavedLines(const std::string &text) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        const std::size_t blank = line.find(' ');
        EXPECT_GE(line.size(), 31u) << line;
        EXPECT_EQ(line.find_first_not_of(' ', blank), 30u) << line;
        lines.emplace_back(line.substr(0, blank), line.substr(30));
    }
    return lines;
}

// Saves both files and returns every written line, main file first.
std::vector<std::pair<std::string, std::string>> SaveAndRead() {
    const std::string main_path = (TestDir() / "main.cfg").string();
    const std::string extra_path = (TestDir() / "extra.cfg").string();
    M_SaveConfigFilesAs(main_path, extra_path);
    std::vector<std::pair<std::string, std::string>> lines = SavedLines(ReadFile(main_path));
    for (auto &line : SavedLines(ReadFile(extra_path))) {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string ValueOf(const std::vector<std::pair<std::string, std::string>> &lines, const std::string &name) {
    std::string found = "<absent>";
    for (const auto &[line_name, value] : lines) {
        if (line_name == name) {
            found = value;
        }
    }
    return found;
}

// Loads a main file holding the given text through the normal loading path.
void LoadMainFile(const std::string &text) {
    WriteFile("main.cfg", text);
    WriteFile("extra.cfg", "");
    M_UseConfigFileNames("main.cfg", "extra.cfg");
    // "-config" points the main file at the test's file; the extra file is empty.
    static std::string args[] = {"tamber-setup", "-config", "main.cfg", "-extraconfig", "extra.cfg"};
    static char *argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data()};
    M_InitArgs(5, argv);
    tamber_test::LoadConfigFilesQuietly();
}

std::string GameName(const testing::TestParamInfo<Game> &info) {
    static const char *const names[] = {"first", "second", "third", "fourth"};
    return names[static_cast<int>(info.param)];
}

bool ChatKeysBindAsExpected(int count, const char *last_bound, const char *first_unbound) {
    M_BindChatKeys(count);
    const auto lines = SaveAndRead();
    return ValueOf(lines, "key_multi_msg") == "20" && ValueOf(lines, last_bound) != "<absent>" &&
           (first_unbound == nullptr || ValueOf(lines, first_unbound) == "<absent>");
}

}  // namespace

// Names that only some games bind: absent, or the written value (scan code for keys).
class ControlsGameTest : public testing::TestWithParam<Game> {};

TEST_P(ControlsGameTest, GameSpecificNamesAndDefaults) {
    struct Case {
        Game game;
        const char *name;
        const char *written;
    };
    const Case cases[] = {
        // The first game has no flight, inventory, artifact or fourth-game controls.
        {Game::first, "key_flyup", "<absent>"},
        {Game::first, "key_invleft", "<absent>"},
        {Game::first, "mouseb_invleft", "<absent>"},
        {Game::first, "key_arti_tome", "<absent>"},
        {Game::first, "key_arti_all", "<absent>"},
        {Game::first, "key_useHealth", "<absent>"},
        {Game::first, "key_lookUp", "<absent>"},
        {Game::first, "key_lookup", "81"},  // PGDN
        {Game::first, "key_lookdown", "83"},
        {Game::first, "key_lookcenter", "79"},
        {Game::first, "key_alt_up", "17"},
        {Game::first, "key_jump", "53"},
        {Game::first, "key_message_refresh", "28"},
        {Game::first, "key_speed", "54"},  // shift is always the second of its two codes
        {Game::first, "key_fire", "29"},
        {Game::first, "key_pause", "69"},
        {Game::first, "key_menu_gamma", "87"},
        {Game::first, "key_spy", "88"},
        {Game::first, "key_map_zoomout", "12"},  // '-' is written as the first of its two codes
        {Game::first, "key_menu_decscreen", "12"},
        {Game::first, "mouseb_prevweapon", "4"},
        {Game::first, "joyb_menu_activate", "-1"},
        {Game::first, "dclick_use", "1"},
        // Second game: flight and inventory, no third-game artifacts, single look names.
        {Game::second, "key_lookup", "81"},
        {Game::second, "key_lookUp", "<absent>"},
        {Game::second, "key_flyup", "73"},
        {Game::second, "key_flydown", "82"},
        {Game::second, "key_flycenter", "71"},
        {Game::second, "key_invleft", "26"},
        {Game::second, "key_invright", "27"},
        {Game::second, "key_useartifact", "28"},
        {Game::second, "key_arti_tome", "14"},
        {Game::second, "key_arti_all", "<absent>"},
        {Game::second, "joyb_flycenter", "-1"},
        // Third game: its artifact keys too.
        {Game::third, "key_arti_all", "14"},
        {Game::third, "key_arti_health", "43"},
        {Game::third, "key_arti_poisonbag", "11"},
        {Game::third, "key_arti_invulnerability", "6"},
        {Game::third, "key_useHealth", "<absent>"},
        // Fourth game: changed defaults, both names of the look and inventory keys.
        {Game::fourth, "key_alt_up", "0"},
        {Game::fourth, "key_alt_down", "0"},
        {Game::fourth, "key_alt_strafeleft", "0"},
        {Game::fourth, "key_alt_straferight", "0"},
        {Game::fourth, "key_lookcenter", "0"},
        {Game::fourth, "key_jump", "30"},
        {Game::fourth, "key_message_refresh", "53"},
        {Game::fourth, "key_lookup", "73"},
        {Game::fourth, "key_lookUp", "73"},
        {Game::fourth, "key_lookdown", "81"},
        {Game::fourth, "key_lookDown", "81"},
        {Game::fourth, "key_invleft", "<absent>"},
        {Game::fourth, "key_invLeft", "82"},
        {Game::fourth, "key_invRight", "83"},
        {Game::fourth, "key_invHome", "71"},
        {Game::fourth, "key_invEnd", "79"},
        {Game::fourth, "key_invDrop", "14"},
        {Game::fourth, "key_mission", "17"},
        {Game::fourth, "mouseb_invuse", "-1"},
        {Game::fourth, "key_flyup", "<absent>"},
        {Game::fourth, "key_arti_tome", "<absent>"},
    };
    const Game game = GetParam();
    BindGroups(game);
    const auto lines = SaveAndRead();
    for (const Case &c : cases) {
        if (c.game == game) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(ValueOf(lines, c.name), c.written);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachGame, ControlsGameTest,
                         testing::Values(Game::first, Game::second, Game::third, Game::fourth), GameName);

// A name bound twice by different groups is one variable and is written once.
TEST(ControlsTest, RepeatedBindingIsOneLine) {
    BindGroups(Game::fourth);
    int jump_lines = 0, invleft_lines = 0;
    for (const auto &[name, value] : SaveAndRead()) {
        jump_lines += name == "key_jump";
        invleft_lines += name == "mouseb_invleft";
    }
    EXPECT_EQ(jump_lines, 1);
    EXPECT_EQ(invleft_lines, 1);
}

// Both names of a fourth-game look key share one program variable: the later line wins.
TEST(ControlsTest, TwoNamesLaterLineWins) {
    BindGroups(Game::fourth);
    LoadMainFile(
        "key_lookup                    71\n"
        "key_lookUp                    16\n"
        "key_invRight                  44\n"
        "key_invright                  45\n");
    EXPECT_EQ(key_lookup, 'q');
    // key_invright is not bound for this game, so its line is skipped.
    EXPECT_EQ(key_invright, 'z');
    const auto lines = SaveAndRead();
    EXPECT_EQ(ValueOf(lines, "key_lookup"), "16");
    EXPECT_EQ(ValueOf(lines, "key_lookUp"), "16");
}

// What a dialog stores in a program variable is what is written.
TEST(ControlsTest, EditedProgramVariablesAreSaved) {
    BindGroups(Game::third);
    key_up = 'a';
    key_arti_egg = 0;
    mouseb_fire = 7;
    joyb_flyup = 12;
    const auto lines = SaveAndRead();
    EXPECT_EQ(ValueOf(lines, "key_up"), "30");
    EXPECT_EQ(ValueOf(lines, "key_arti_egg"), "0");
    EXPECT_EQ(ValueOf(lines, "mouseb_fire"), "7");
    EXPECT_EQ(ValueOf(lines, "joyb_flyup"), "12");
}

TEST(ControlsTest, ChatKeysBindTheFirstCountPlayers) {
    struct Case {
        int count;
        const char *last_bound;
        const char *first_unbound;
    };
    const Case cases[] = {
        {0, "key_multi_msg", "key_multi_msgplayer1"},
        {4, "key_multi_msgplayer4", "key_multi_msgplayer5"},
        {8, "key_multi_msgplayer8", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        // Each count in a process of its own, since bindings cannot be undone.
        EXPECT_EXIT(std::exit(ChatKeysBindAsExpected(c.count, c.last_bound, c.first_unbound) ? 0 : 1),
                    testing::ExitedWithCode(0), "");
    }
}

TEST(ControlsTest, ChatPlayerKeysLoadIntoTheirVariables) {
    M_BindChatKeys(8);
    LoadMainFile("");
    WriteFile("extra.cfg",
              "key_multi_msg                 34\n"
              "key_multi_msgplayer1          48\n"
              "key_multi_msgplayer8          25\n");
    tamber_test::LoadConfigFilesQuietly();
    EXPECT_EQ(key_multi_msg, 'g');
    EXPECT_EQ(key_multi_msgplayer[0], 'b');
    EXPECT_EQ(key_multi_msgplayer[1], 0);
    EXPECT_EQ(key_multi_msgplayer[7], 'p');
}

TEST(ControlsDeathTest, MoreThanEightPlayerKeysIsAProgrammingError) {
    EXPECT_DEATH(M_BindChatKeys(9), "Assertion failed");
}
