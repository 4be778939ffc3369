// The player name, the chat macros and the message keys each game keeps in its files,
// their defaults, the random name, and the "Multiplayer Configuration" window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config_values.h"
#include "d_mode.h"
#include "dialog_steps.h"
#include "headless_screen.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_dirs.h"
#include "multiplayer.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_inputbox.h"
#include "ts_screen.h"
#include "ts_table.h"
#include "ts_window.h"

using tamber_test::ParseConfig;
using tamber_test::Press;
using tamber_test::ReadFile;
using tamber_test::RowOf;
using tamber_test::StringVariable;
using tamber_test::Type;
using tamber_test::WriteFile;

namespace {

using Entries = tamber_test::ConfigEntries;

std::time_t fixed_seconds = 0;
std::time_t FixedClock() {
    return fixed_seconds;
}

// The name the generator gives for a seed: the adjective is drawn first.
std::string NameForSeed(unsigned int seed) {
    std::srand(seed);
    const int adjective = std::rand() % 41;
    const int noun = std::rand() % 25;
    return std::string(player_name_adjectives[adjective]) + " " + player_name_nouns[noun];
}

// The game chosen, the bindings and defaults made and both files loaded from the test
// directory (when present), in the setup sequence's order.
void BindAndLoad(int row) {
    M_SetArgs({"tamber-setup", "-config", "main.cfg", "-extraconfig", "extra.cfg"});
    ApplyMissionConfig(mission_configs[row]);
    BindMultiplayerVariables();
    SetChatMacroDefaults();
    SetPlayerNameDefault();
    tamber_test::LoadConfigFilesQuietly();
}

struct SavedFiles {
    Entries main;
    Entries extra;
};

SavedFiles Save() {
    M_SaveConfigFilesAs("saved-main.cfg", "saved-extra.cfg");
    SavedFiles files{ParseConfig(ReadFile("saved-main.cfg")), ParseConfig(ReadFile("saved-extra.cfg"))};
    std::erase_if(files.extra, [](const auto &entry) { return entry.first == "autoload_path"; });
    return files;
}

std::string Quoted(const std::string &text) {
    return "\"" + text + "\"";
}

// The macros' defaults as saved, chatmacro0 first.
Entries DefaultMacros() {
    Entries macros;
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        macros.emplace_back("chatmacro" + std::to_string(i), Quoted(chat_macro_defaults[i]));
    }
    return macros;
}

// Keys are saved as keyboard scan codes: t 20, g 34, i 23, b 48, r 19, y 21, j 36,
// w 17, h 35, p 25.
struct GameCase {
    int row;
    Entries keys;
};

void PrintTo(const GameCase &game, std::ostream *os) {
    *os << mission_configs[game.row].name;
}

const GameCase GAME_CASES[] = {
    {0,
     {{"key_multi_msg", "20"},
      {"key_multi_msgplayer1", "34"},
      {"key_multi_msgplayer2", "23"},
      {"key_multi_msgplayer3", "48"},
      {"key_multi_msgplayer4", "19"}}},
    {1,
     {{"key_multi_msg", "20"},
      {"key_multi_msgplayer1", "34"},
      {"key_multi_msgplayer2", "21"},
      {"key_multi_msgplayer3", "19"},
      {"key_multi_msgplayer4", "48"}}},
    {2,
     {{"key_multi_msg", "20"},
      {"key_multi_msgplayer1", "48"},
      {"key_multi_msgplayer2", "19"},
      {"key_multi_msgplayer3", "21"},
      {"key_multi_msgplayer4", "34"},
      {"key_multi_msgplayer5", "36"},
      {"key_multi_msgplayer6", "17"},
      {"key_multi_msgplayer7", "35"},
      {"key_multi_msgplayer8", "25"}}},
    {3, {}},
};

class MultiplayerGameTest : public testing::TestWithParam<GameCase> {
  protected:
    void TearDown() override { SetPlayerNameClock(nullptr); }
};

// With no files: the macros' defaults in the main file; the drawn name and the game's
// message keys (none for the fourth game) in the extra file.
TEST_P(MultiplayerGameTest, SavesNameMacrosAndTheGamesKeys) {
    const GameCase &game = GetParam();
    fixed_seconds = 1766300000;
    SetPlayerNameClock(FixedClock);
    BindAndLoad(game.row);

    const SavedFiles saved = Save();
    EXPECT_EQ(saved.main, DefaultMacros());
    Entries expected = {{"player_name", Quoted(NameForSeed(1766300000))}};
    expected.insert(expected.end(), game.keys.begin(), game.keys.end());
    EXPECT_EQ(saved.extra, expected);
}

INSTANTIATE_TEST_SUITE_P(Games, MultiplayerGameTest, testing::ValuesIn(GAME_CASES),
                         [](const auto &info) { return std::string(mission_configs[info.param.row].name); });

// What the files hold replaces every default: the name, a single macro (the others
// keep their phrases, and an empty one stays empty) and the keys.
TEST(MultiplayerLoadTest, FileValuesReplaceTheDefaults) {
    WriteFile("main.cfg",
              "chatmacro3                    \"Meet at the gate\"\n"
              "chatmacro7                    \"\"\n");
    WriteFile("extra.cfg",
              "player_name                   \"Ada Quill\"\n"
              "key_multi_msgplayer8          30\n"    // a
              "key_multi_msg                 44\n");  // z
    SetPlayerNameClock(FixedClock);
    BindAndLoad(2);
    SetPlayerNameClock(nullptr);

    const SavedFiles saved = Save();
    Entries macros = DefaultMacros();
    macros[3].second = "\"Meet at the gate\"";
    macros[7].second = "\"\"";
    EXPECT_EQ(saved.main, macros);
    ASSERT_FALSE(saved.extra.empty());
    EXPECT_EQ(saved.extra.front(), (Entries::value_type{"player_name", "\"Ada Quill\""}));
    EXPECT_NE(std::find(saved.extra.begin(), saved.extra.end(), Entries::value_type{"key_multi_msg", "44"}),
              saved.extra.end());
    EXPECT_NE(
        std::find(saved.extra.begin(), saved.extra.end(), Entries::value_type{"key_multi_msgplayer8", "30"}),
        saved.extra.end());
}

// A name or macro that already has text keeps it; only empty ones get defaults.
TEST(MultiplayerDefaultsTest, OnlyEmptyTextGetsADefault) {
    M_SetArgs({"tamber-setup"});
    ApplyMissionConfig(mission_configs[0]);
    BindMultiplayerVariables();
    ASSERT_TRUE(M_SetByName("player_name", "Already Named"));
    ASSERT_TRUE(M_SetByName("chatmacro5", "Mine"));

    // A clock that would change the name if it were drawn.
    fixed_seconds = 7;
    SetPlayerNameClock(FixedClock);
    EXPECT_EQ(SetPlayerNameDefault(), "Already Named");
    SetChatMacroDefaults();
    SetPlayerNameClock(nullptr);

    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "chatmacro" + std::to_string(i);
        const auto *text = static_cast<const std::string *>(M_FindConfigVariable(name.c_str())->target);
        EXPECT_EQ(*text, i == 5 ? "Mine" : chat_macro_defaults[i]);
    }

    // The returned name is the bound variable itself.
    const std::string &name = SetPlayerNameDefault();
    EXPECT_EQ(&name, M_FindConfigVariable("player_name")->target);
}

// The generator is seeded from the clock's seconds and the adjective drawn first, so
// one second always gives one name and names are an adjective, a blank and a noun.
TEST(RandomPlayerNameTest, NameFollowsTheSeededDraws) {
    const std::time_t seconds[] = {0, 1, 2, 41, 1766300000, 1766300001, 2147483647};
    for (std::time_t second : seconds) {
        SCOPED_TRACE(second);
        fixed_seconds = second;
        SetPlayerNameClock(FixedClock);
        EXPECT_EQ(RandomPlayerName(), NameForSeed(static_cast<unsigned int>(second)));
        EXPECT_EQ(RandomPlayerName(), RandomPlayerName());
    }
    SetPlayerNameClock(nullptr);
}

TEST(RandomPlayerNameTest, RealClockGivesANameFromTheLists) {
    std::set<std::string> possible;
    for (const char *adjective : player_name_adjectives) {
        for (const char *noun : player_name_nouns) {
            possible.insert(std::string(adjective) + " " + noun);
        }
    }
    EXPECT_EQ(possible.size(), 41u * 25u);  // no two pairs give the same name
    EXPECT_TRUE(possible.count(RandomPlayerName())) << RandomPlayerName();
}

TEST(PlayerNameWordsTest, ListsHoldTheGivenAdjectivesAndShortNouns) {
    const std::vector<std::string> adjectives = {
        "Grumpy",    "Ecstatic",   "Surly",      "Prepared",      "Crafty",    "Alert",      "Sluggish",
        "Testy",     "Reluctant",  "Languid",    "Passive",       "Pacifist",  "Aggressive", "Hostile",
        "Bubbly",    "Giggly",     "Laughing",   "Crying",        "Frowning",  "Torpid",     "Lethargic",
        "Manic",     "Patient",    "Protective", "Philosophical", "Enquiring", "Debating",   "Furious",
        "Laid-Back", "Easy-Going", "Cromulent",  "Excitable",     "Tired",     "Exhausted",  "Ruminating",
        "Redundant", "Sporty",     "Ginger",     "Scary",         "Posh",      "Baby"};
    EXPECT_EQ(std::vector<std::string>(player_name_adjectives.begin(), player_name_adjectives.end()),
              adjectives);

    std::set<std::string> nouns;
    for (const char *noun : player_name_nouns) {
        SCOPED_TRACE(noun);
        const std::string text = noun;
        EXPECT_FALSE(text.empty());
        EXPECT_LE(text.size(), 11u);
        EXPECT_EQ(text.find(' '), std::string::npos);
        EXPECT_TRUE(nouns.insert(text).second) << "repeated";
    }
}

TEST(ChatMacroTest, DefaultsAreDistinctAndFitTheirFields) {
    std::set<std::string> seen;
    for (const char *macro : chat_macro_defaults) {
        SCOPED_TRACE(macro);
        const std::string text = macro;
        EXPECT_FALSE(text.empty());
        EXPECT_LE(text.size(), 40u);  // the window's fields are 40 wide
        EXPECT_EQ(text.find('"'), std::string::npos);
        EXPECT_TRUE(seen.insert(text).second) << "repeated";
    }
}

class MultiplayerDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok());
        WriteFile("extra.cfg", "player_name                   \"Test Pilot\"\n");
        BindAndLoad(0);
    }
    void TearDown() override {
        tamber_test::CloseWindows();
        TS_Shutdown();
    }

    TS_Window *Open() { return tamber_test::OpenDialog(OpenMultiplayerConfigDialog); }

    // The screen column where text starts in the row, or -1.
    static int ColumnOf(int row, const std::string &text) {
        const std::string shown = tamber_test::ScreenText(row);
        const std::size_t at = shown.find(text);
        if (at == std::string::npos) {
            return -1;
        }
        // Count code points, not bytes: the frame is drawn with multi-byte characters.
        return static_cast<int>(
            std::count_if(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(at),
                          [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
    }

    tamber_test::HeadlessScreen screen_;
};

TEST_F(MultiplayerDialogTest, ShowsTheNameThenTenNumberedMacros) {
    TS_Window *window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, "Multiplayer Configuration");
    EXPECT_EQ(window->help_url, M_HelpPageURL("setup-multi-config"));

    const int title = RowOf("Multiplayer Configuration");
    const int name = RowOf("Player name:  Test Pilot");
    const int separator = RowOf("Chat macros");
    ASSERT_GE(title, 0);
    // The window's rule, a blank row, the name, a blank row, the captioned rule.
    EXPECT_EQ(name, title + 3);
    EXPECT_EQ(separator, name + 2);

    // Rows #1 to #9 show chatmacro1 to chatmacro9; #10 shows chatmacro0. The labels
    // share one column, so the fields start in one column too.
    int field_column = -1;
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const int row = separator + i;
        const int label = ColumnOf(row, "#" + std::to_string(i) + " ");
        const int field = ColumnOf(row, chat_macro_defaults[i % 10]);
        ASSERT_GE(label, 0) << tamber_test::ScreenText(row);
        ASSERT_GT(field, label) << tamber_test::ScreenText(row);
        if (field_column < 0) {
            field_column = field;
        }
        EXPECT_EQ(field, field_column);
        EXPECT_EQ(tamber_test::CellAttr(label, row) & 0x0f, 11) << "label colour";
    }
}

// Moving down from the name visits #1 to #10, each field bound to its own variable.
TEST_F(MultiplayerDialogTest, FieldsAreBoundInRowOrder) {
    TS_Window *window = Open();
    const char *const order[] = {"player_name", "chatmacro1", "chatmacro2", "chatmacro3",
                                 "chatmacro4",  "chatmacro5", "chatmacro6", "chatmacro7",
                                 "chatmacro8",  "chatmacro9", "chatmacro0"};
    for (const char *name : order) {
        SCOPED_TRACE(name);
        TS_Widget *selected = TS_GetSelectedWidget(window);
        ASSERT_NE(selected, nullptr);
        ASSERT_EQ(selected->widget_class, &ts_inputbox_class);
        EXPECT_EQ(static_cast<TS_InputBox *>(selected)->string_variable, &StringVariable(name));
        Press(SDL_SCANCODE_DOWN);
    }
}

// Typed text is confirmed into the variable and saved; the tenth row edits chatmacro0.
TEST_F(MultiplayerDialogTest, EditedTextIsSaved) {
    Open();
    Press(SDL_SCANCODE_DELETE);  // clears the name
    Press(SDL_SCANCODE_RETURN);
    Type("Kestrel Nine");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(StringVariable("player_name"), "Kestrel Nine");

    Press(SDL_SCANCODE_DOWN, 10);
    Press(SDL_SCANCODE_RETURN);
    Type("!");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(StringVariable("chatmacro0"), std::string(chat_macro_defaults[0]) + "!");
    EXPECT_GE(RowOf("#10 " + std::string(chat_macro_defaults[0]) + "!"), 0);

    const SavedFiles saved = Save();
    EXPECT_EQ(saved.main.front(),
              (Entries::value_type{"chatmacro0", Quoted(std::string(chat_macro_defaults[0]) + "!")}));
    EXPECT_EQ(saved.extra.front(), (Entries::value_type{"player_name", "\"Kestrel Nine\""}));
}

// A macro holding bytes that are not UTF-8 (a file written elsewhere) comes back byte for
// byte after Enter, Enter in its field.
TEST_F(MultiplayerDialogTest, AMacroThatIsNotUtf8IsSavedUnchanged) {
    const std::string macro = "bad \xff\xfe middle \xc3 end";
    WriteFile("main.cfg", "chatmacro1                    \"" + macro + "\"\n");
    BindAndLoad(0);
    ASSERT_EQ(StringVariable("chatmacro1"), macro);
    Open();
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(StringVariable("chatmacro1"), macro);
    EXPECT_GE(RowOf("bad ¿¿ middle ¿ end"), 0);
    M_SaveConfigFilesAs("saved-main.cfg", "saved-extra.cfg");
    EXPECT_NE(ReadFile("saved-main.cfg").find("chatmacro1                    \"" + macro + "\"\n"),
              std::string::npos);
}

}  // namespace
