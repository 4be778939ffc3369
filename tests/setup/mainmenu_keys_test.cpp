// Keys on the main menu: the quit confirmation and its answers, and the hidden key
// sequence with what it sets.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config_values.h"
#include "dialog_steps.h"
#include "headless_screen.h"
#include "m_config.h"
#include "m_controls.h"
#include "mainmenu_support.h"
#include "screen_text.h"
#include "ts_button.h"
#include "ts_desktop.h"
#include "ts_keys.h"
#include "ts_screen.h"
#include "ts_table.h"
#include "ts_window.h"

using mainmenu_test::GameFiles;
using mainmenu_test::GAMES;
using mainmenu_test::Golden;
using mainmenu_test::StartGame;
using tamber_test::Press;
using tamber_test::ReadFile;
using tamber_test::Shown;
using tamber_test::TestDir;
using tamber_test::WriteFile;

namespace {

constexpr KeyCode SEQUENCE[] = {KC_UP,   KC_UP,    KC_DOWN, KC_DOWN, KC_LEFT, KC_RIGHT,
                                KC_LEFT, KC_RIGHT, 'b',     'a',     KC_ENTER};

// The screen open and the game's menu on it.
class MenuKeysTest : public mainmenu_test::MainMenuFixture {
  protected:
    void Open(const GameFiles &game) {
        ASSERT_TRUE(screen_.ok());
        StartGame(game);
        menu_ = TS_GetActiveWindow();
        ASSERT_NE(menu_, nullptr);
        TS_DrawDesktop();
    }

    void TearDown() override {
        MainMenuFixture::TearDown();
        TS_Shutdown();
    }

    tamber_test::HeadlessScreen screen_;
    TS_Window *menu_ = nullptr;
};

// Escape asks; Escape on the question goes back to the menu, with nothing written.
TEST_F(MenuKeysTest, EscapeOnTheConfirmationReturnsToTheMenu) {
    Open(GAMES[0]);
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TS_NumWindows(), 2);
    EXPECT_TRUE(Shown("Exiting setup."));
    EXPECT_TRUE(Shown("Save settings?"));
    EXPECT_TRUE(Shown("  Yes  "));
    EXPECT_TRUE(Shown("  No   "));
    EXPECT_TRUE(Shown("ESC=Abort"));
    // Abort in the centre, nothing at the sides.
    TS_Window *question = TS_GetActiveWindow();
    EXPECT_FALSE(question->title.has_value());
    EXPECT_EQ(question->actions[TS_WINDOW_LEFT], nullptr);
    EXPECT_NE(question->actions[TS_WINDOW_CENTER], nullptr);
    EXPECT_EQ(question->actions[TS_WINDOW_RIGHT], nullptr);

    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(TS_GetActiveWindow(), menu_);
    EXPECT_FALSE(std::filesystem::exists(TestDir() / "default.cfg"));
    EXPECT_FALSE(std::filesystem::exists(TestDir() / "tamber-zarn.cfg"));
}

// "Yes" (selected first) writes both files; "No" (one row down) writes nothing. Either
// way the program ends with status 0.
TEST_F(MenuKeysTest, QuitAnswers) {
    struct Case {
        const char *answer;
        std::vector<SDL_Scancode> keys;
        bool saves;
    };
    const Case cases[] = {
        {"yes", {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN}, true},
        {"no", {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, false},
    };
    for (const GameFiles &game : GAMES) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(game.game) + " " + c.answer);
            EXPECT_EXIT(
                {
                    Open(game);
                    for (SDL_Scancode key : c.keys) {
                        Press(key);
                    }
                    std::exit(1);  // not reached when the answer ends the program
                },
                testing::ExitedWithCode(0), "");
            if (c.saves) {
                EXPECT_EQ(mainmenu_test::SavedWithPlaceholders(TestDir() / game.main),
                          Golden(game, game.main));
                EXPECT_EQ(mainmenu_test::SavedWithPlaceholders(TestDir() / game.extra),
                          Golden(game, game.extra));
            } else {
                EXPECT_FALSE(std::filesystem::exists(TestDir() / game.main));
                EXPECT_FALSE(std::filesystem::exists(TestDir() / game.extra));
            }
            std::filesystem::remove(TestDir() / game.main);
            std::filesystem::remove(TestDir() / game.extra);
        }
    }
}

// "Yes" with a file that cannot be written: the failure is shown with the file and the
// reason, the other file is still saved, and the program stays on the main menu.
TEST_F(MenuKeysTest, YesWithAFailedSaveStaysOnTheMenuAndSaysWhy) {
    std::filesystem::create_directory(TestDir() / "default.cfg");
    Open(GAMES[0]);
    const std::string path = (TestDir() / "default.cfg").string();
    Press(SDL_SCANCODE_ESCAPE);
    testing::internal::CaptureStderr();
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to save configuration file '" + path + "': " + strerror(EISDIR) + "\n");
    ASSERT_EQ(TS_NumWindows(), 2);
    TS_DrawDesktop();
    EXPECT_TRUE(Shown("Failed to save configuration file"));
    EXPECT_TRUE(Shown(path));
    EXPECT_TRUE(Shown(strerror(EISDIR)));
    EXPECT_FALSE(Shown("Save settings?"));
    EXPECT_TRUE(std::filesystem::is_regular_file(TestDir() / "tamber-zarn.cfg"));

    Press(SDL_SCANCODE_ESCAPE);  // closes the message
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(TS_GetActiveWindow(), menu_);
}

// "No" leaves files that were there exactly as they were.
TEST_F(MenuKeysTest, NoLeavesExistingFilesAlone) {
    WriteFile("default.cfg", "key_up                        17\nforeign line\n");
    EXPECT_EXIT(
        {
            Open(GAMES[0]);
            Press(SDL_SCANCODE_ESCAPE);
            Press(SDL_SCANCODE_DOWN);
            Press(SDL_SCANCODE_RETURN);
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(TestDir() / "default.cfg"), "key_up                        17\nforeign line\n");
    EXPECT_FALSE(std::filesystem::exists(TestDir() / "tamber-zarn.cfg"));
}

// Which key sequences complete: one wrong or extra key anywhere means starting again
// from the first key, and the key that broke the run does not count as a first key.
TEST_F(MenuKeysTest, OnlyTheWholeSequenceCompletes) {
    struct Case {
        const char *what;
        std::vector<KeyCode> keys;
        bool completes;
    };
    const std::vector<KeyCode> whole(std::begin(SEQUENCE), std::end(SEQUENCE));
    auto with = [&](std::vector<KeyCode> prefix, std::vector<KeyCode> rest) {
        prefix.insert(prefix.end(), rest.begin(), rest.end());
        return prefix;
    };
    const Case cases[] = {
        {"the sequence", whole, true},
        {"after a wrong key", with({'x'}, whole), true},
        {"wrong key in the middle",
         {KC_UP, KC_UP, KC_DOWN, KC_DOWN, KC_LEFT, 'x', KC_RIGHT, KC_LEFT, KC_RIGHT, 'b', 'a', KC_ENTER},
         false},
        {"wrong key, then the whole", with({KC_UP, KC_UP, KC_DOWN, 'q'}, whole), true},
        {"a third up first", with({KC_UP}, whole), false},
        {"upper-case letters",
         {KC_UP, KC_UP, KC_DOWN, KC_DOWN, KC_LEFT, KC_RIGHT, KC_LEFT, KC_RIGHT, 'B', 'A', KC_ENTER},
         false},
        {"twice", with(whole, whole), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                Open(GAMES[0]);
                int handled_last = 0;
                for (KeyCode key : c.keys) {
                    if (TS_GetActiveWindow() != menu_) {
                        // A message box from an earlier completion: close it as the user would.
                        TS_CloseWindow(TS_GetActiveWindow());
                    }
                    handled_last = KeySequenceListener(menu_, key, nullptr);
                }
                const bool completed = handled_last == 1 && key_up == 'w' && TS_NumWindows() == 2;
                mainmenu_test::CloseWindows();
                std::exit(completed ? 0 : 1);
            },
            testing::ExitedWithCode(c.completes ? 0 : 1), "");
    }
}

// Typed on the menu: the arrows still move the selection, and the final Enter is taken
// by the sequence instead of pressing the selected entry; a message shows glyph 1.
TEST_F(MenuKeysTest, SequenceTypedOnTheMenu) {
    Open(GAMES[0]);
    bool pressed = false;
    // Up, Up, Down, Down from the first entry ends on the third: "Configure Keyboard".
    TS_Widget *keyboard_entry = nullptr;
    for (TS_Widget *cell : menu_->widgets) {
        if (TS_TableCellIsWidget(cell) && cell->widget_class == &ts_button_class &&
            static_cast<TS_Button *>(cell)->label == "Configure Keyboard") {
            keyboard_entry = cell;
        }
    }
    ASSERT_NE(keyboard_entry, nullptr);
    TS_SignalConnect(
        keyboard_entry, "pressed", [](TS_Widget *, void *flag) { *static_cast<bool *>(flag) = true; },
        &pressed);

    const SDL_Scancode keys[] = {SDL_SCANCODE_UP,   SDL_SCANCODE_UP,    SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN,
                                 SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                                 SDL_SCANCODE_B,    SDL_SCANCODE_A};
    for (SDL_Scancode key : keys) {
        Press(key);
    }
    EXPECT_EQ(TS_GetSelectedWidget(menu_), keyboard_entry);
    EXPECT_EQ(TS_NumWindows(), 1);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(pressed);
    ASSERT_EQ(TS_NumWindows(), 2);
    TS_Window *message = TS_GetActiveWindow();
    EXPECT_FALSE(message->title.has_value());
    // The message's one line: four blanks, glyph 1, four blanks.
    bool found = false;
    for (int y = 0; y < 25 && !found; ++y) {
        for (int x = 0; x + 8 < 80 && !found; ++x) {
            found = tamber_test::CellGlyph(x + 4, y) == 1 && tamber_test::ScreenText(x, y, 4) == "    " &&
                    tamber_test::ScreenText(x + 5, y, 4) == "    ";
        }
    }
    const std::string shown = tamber_test::Screen();
    EXPECT_TRUE(found) << shown;
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_GetActiveWindow(), menu_);
}

// What the sequence sets, as saved for each game: key values through the usual scan
// codes, other values as they are; names a game does not bind are not written.
class SequenceEffectsTest : public MenuKeysTest, public testing::WithParamInterface<GameFiles> {};

TEST_P(SequenceEffectsTest, SavedValues) {
    const char *A = "<absent>";
    const tamber_test::GameDefault expected[] = {
        {"key_up", "17", "17", "17", "17"},
        {"key_down", "31", "31", "31", "31"},
        {"key_strafeleft", "30", "30", "30", "30"},
        {"key_straferight", "32", "32", "32", "32"},
        {"key_demospeed", "78", "78", "78", "78"},
        {"key_jump", "53", "53", "53", "53"},
        {"key_lookup", "73", "73", "73", "73"},
        {"key_lookUp", A, A, A, "73"},
        {"key_lookdown", "81", "81", "81", "81"},
        {"key_lookDown", A, A, A, "81"},
        {"key_lookcenter", "71", "71", "71", "71"},
        {"key_flyup", A, "82", "82", A},
        {"key_flydown", A, "83", "83", A},
        {"key_flycenter", A, "79", "79", A},
        {"key_prevweapon", "51", "51", "51", "51"},
        {"key_nextweapon", "52", "52", "52", "52"},
        {"key_invleft", A, "26", "26", A},
        {"key_invLeft", A, A, A, "26"},
        {"key_invright", A, "27", "27", A},
        {"key_invRight", A, A, A, "27"},
        {"key_message_refresh", "40", "40", "40", "40"},
        {"key_mission", A, A, A, "23"},
        {"key_invPop", A, A, A, "24"},
        {"key_invKey", A, A, A, "25"},
        {"mouseb_prevweapon", "4", "4", "4", "4"},
        {"mouseb_nextweapon", "3", "3", "3", "3"},
        {"joyb_speed", "29", "29", "29", "29"},
        {"dclick_use", "0", "0", "0", "0"},
        {"key_multi_msgplayer1", "34", "34", "34", A},
        {"key_multi_msgplayer2", "35", "35", "35", A},
        {"key_multi_msgplayer4", "37", "37", "37", A},
        {"key_multi_msgplayer5", A, A, "47", A},
        {"key_multi_msgplayer8", A, A, "50", A},
        {"vanilla_savegame_limit", A, "0", "0", "0"},
        {"vanilla_keyboard_mapping", "0", "0", "0", "0"},
        {"runcentering", A, A, A, "0"},
        {"snd_dmxoption", "\"-opl3 -reverse\"", "\"-opl3 -reverse\"", "\"-opl3 -reverse\"",
         "\"-opl3 -reverse\""},
        {"snd_musicdevice", "3", "3", "3", "3"},
        {"novert", "1", "1", "1", "1"},
        // Unchanged neighbours.
        {"key_right", "77", "77", "77", "77"},
        {"key_useHealth", A, A, A, "35"},
    };
    const GameFiles &game = GetParam();
    EXPECT_EXIT(
        {
            Open(game);
            for (KeyCode key : SEQUENCE) {
                KeySequenceListener(menu_, key, nullptr);
            }
            TS_CloseWindow(TS_GetActiveWindow());  // the message
            Press(SDL_SCANCODE_ESCAPE);
            Press(SDL_SCANCODE_RETURN);  // "  Yes  "
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
    std::string saved = ReadFile(TestDir() / game.main) + ReadFile(TestDir() / game.extra);
    for (const tamber_test::GameDefault &e : expected) {
        SCOPED_TRACE(e.name);
        const std::string name = game.game;
        const char *want = name == "zarn"      ? e.zarn
                           : name == "gravane" ? e.gravane
                           : name == "varka"   ? e.varka
                                               : e.kestel;
        std::string found = A;
        std::size_t pos = 0;
        const std::string start = std::string(e.name) + " ";
        while ((pos = saved.find(start, pos)) != std::string::npos) {
            if (pos == 0 || saved[pos - 1] == '\n') {
                const std::size_t value = saved.find_first_not_of(' ', pos + start.size());
                found = saved.substr(value, saved.find('\n', value) - value);
            }
            pos += start.size();
        }
        EXPECT_EQ(found, want);
    }
}

INSTANTIATE_TEST_SUITE_P(EachGame, SequenceEffectsTest, testing::ValuesIn(GAMES), mainmenu_test::GameName);

// The effects go straight into the program variables: a key loaded from a file under a
// scan code of its own is replaced, and program variables of unbound names keep theirs.
TEST_F(MenuKeysTest, EffectsSetProgramVariables) {
    WriteFile("default.cfg", "key_lookcenter                42\n");  // the other shift code
    Open(GAMES[0]);
    ASSERT_EQ(key_lookcenter, KC_SHIFT);
    for (KeyCode key : SEQUENCE) {
        KeySequenceListener(menu_, key, nullptr);
    }
    EXPECT_EQ(key_lookcenter, KC_HOME);
    EXPECT_EQ(key_lookup, KC_PGUP);
    EXPECT_EQ(key_flyup, KC_PGUP);  // not bound for the first game: untouched
    EXPECT_EQ(key_invleft, '[');    // its default, also untouched
    EXPECT_EQ(key_multi_msgplayer[1], 'h');
    EXPECT_EQ(key_multi_msgplayer[4], 0);  // the first game has four player keys
    EXPECT_EQ(joyb_speed, 29);
    EXPECT_EQ(dclick_use, 0);
}

}  // namespace
