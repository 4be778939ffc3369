// Rebinding keys in the keyboard windows: which other controls lose a key that is
// assigned, Shift to keep them, and the "Always run" box that mirrors joyb_speed.
#include <gtest/gtest.h>

#include <string>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "keyboard.h"
#include "keyboard_support.h"
#include "m_controls.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_input.h"
#include "ts_keys.h"
#include "ts_window.h"

namespace {

using keyboard_test::Assign;
using keyboard_test::EXTRA;
using keyboard_test::FindCheckBox;
using keyboard_test::FindKey;
using keyboard_test::MAIN;
using keyboard_test::Open;
using keyboard_test::OTHER;
using keyboard_test::Press;
using keyboard_test::UseGame;
using keyboard_test::Window;

// Checks what happens to the other controls when a key is assigned, at two levels. The plain tests
// call ClearDuplicateKeys directly with the address of a changed variable and need no screen. The
// fixture tests pick a game, open a keyboard window, find a control by its label and send it key
// presses. Both levels work on the same global key variables, joyb_speed and
// vanilla_keyboard_mapping, so a test sets the globals it depends on before acting and compares
// them afterwards. The fields and boxes point at variables, which lets a test read a result
// through the widget or through the global.
class KeyboardTest : public keyboard_test::KeyboardWindowsTest {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no window is opened without
    // a working screen.
    void SetUp() override { ASSERT_TRUE(screen_.ok()); }

    // As a member it exists before SetUp runs and is destroyed only after TearDown, so the screen
    // outlasts the whole test body.
    tamber_test::HeadlessScreen screen_;
};

// The handler alone: only the changed variable's group is searched for its key.
TEST(ClearDuplicateKeysTest, ClearsTheKeyOnlyWithinTheChangedVariablesGroup) {
    // Both variables start out holding the same key; cleared tells whether the other one must drop
    // to 0 once the changed one is announced.
    struct Case {
        const char *what;
        int *changed;
        int *other;
        int key;
        bool cleared;
    };
    // Several rows come in contrasting pairs that pin down one group. Pause takes 'w' away from
    // key_alt_up but leaves F2 with key_menu_save, so it counts as a game control and not as a
    // shortcut. Likewise key_multi_msgplayer[0] clears key_menu_help, while key_multi_msgplayer[4]
    // does not.
    const Case cases[] = {
        {"fire and use: game controls", &key_fire, &key_use, ' ', true},
        {"weapons: game controls", &key_weapon8, &key_weapon1, '1', true},
        {"fast-forward is a game control", &key_demospeed, &key_invquery, 'q', true},
        {"pause is a game control", &key_pause, &key_alt_up, 'w', true},
        {"pause is not a shortcut key", &key_pause, &key_menu_save, KC_F2, false},
        {"map and game controls", &key_map_toggle, &key_fire, KC_CTRL, false},
        {"map keys", &key_map_rotate, &key_map_north, 'r', true},
        {"menu navigation", &key_menu_del, &key_menu_up, KC_DEL, true},
        {"menu navigation and game controls", &key_menu_del, &key_lookdown, KC_DEL, false},
        {"shortcuts and menu navigation", &key_message_refresh, &key_menu_forward, KC_ENTER, false},
        {"shortcut keys", &key_message_refresh, &key_multi_msg, KC_ENTER, true},
        {"player 1 is a shortcut key", &key_multi_msgplayer[0], &key_menu_help, KC_F1, true},
        {"player 5 is in no group", &key_multi_msgplayer[4], &key_menu_help, KC_F1, false},
        {"a shortcut never clears player 5", &key_menu_help, &key_multi_msgplayer[4], KC_F1, false},
        {"confirm is in no group", &key_menu_confirm, &key_menu_abort, 'n', false},
        {"confirm is never cleared", &key_menu_activate, &key_menu_confirm, 'y', false},
        {"abort is never cleared", &key_menu_back, &key_menu_abort, 'n', false},
        {"demo quit is in no group", &key_demo_quit, &key_invquery, 'q', false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        *c.changed = c.key;
        *c.other = c.key;
        // No row uses KC_ALT, so this value has to survive each call; losing it would mean that
        // controls are cleared without comparing their keys.
        key_strafe = KC_ALT;  // a game control without the key
        // The widget argument is null, so the handler has only the variable's address from which
        // to find both the group and the new key.
        ClearDuplicateKeys(nullptr, c.changed);
        // The changed variable holds the searched key too, so the search has to pass over it.
        EXPECT_EQ(*c.changed, c.key);
        EXPECT_EQ(*c.other, c.cleared ? 0 : c.key);
        EXPECT_EQ(key_strafe, KC_ALT);
    }
}

// The table above has one duplicate per row; here two controls share the key, so a search that
// stopped at the first match would fail.
TEST(ClearDuplicateKeysTest, ClearsEveryDuplicateOfTheGroupButNoKeylessOne) {
    key_up = 'e';
    key_jump = 'e';
    key_weapon3 = 'e';
    key_lookcenter = 0;
    key_reverse = 0;
    ClearDuplicateKeys(nullptr, &key_up);
    EXPECT_EQ(key_up, 'e');
    EXPECT_EQ(key_jump, 0);
    EXPECT_EQ(key_weapon3, 0);

    // A control cleared to "no key" leaves other keyless controls alone (they are 0).
    key_up = 0;
    key_reverse = 0;
    ClearDuplicateKeys(nullptr, &key_up);
    EXPECT_EQ(key_reverse, 0);
    EXPECT_EQ(key_up, 0);
}

// Through the windows: the field's prompt, then the key.
TEST_F(KeyboardTest, AssigningAKeyClearsItsDuplicatesInTheSameGroup) {
    struct Case {
        const char *game;
        Window window;
        const char *label;
        SDL_Scancode scancode;
        // The value the scancode must be stored as, for example KC_CTRL for SDL_SCANCODE_LCTRL.
        // The other variable is given the same value beforehand.
        int key;
        int *other;
        bool cleared;
    };
    // Labels differ between games, so each row names a game whose window has the wanted field. The
    // rows repeat group rules of the handler test through the real prompt: "Run" set to 'w'
    // empties key_alt_up, while "Toggle map" set to Ctrl leaves key_fire alone.
    const Case cases[] = {
        {"zarn", MAIN, "Fire/Attack", SDL_SCANCODE_SPACE, ' ', &key_use, true},
        {"zarn", MAIN, "Run", SDL_SCANCODE_W, 'w', &key_alt_up, true},
        {"zarn", OTHER, "Toggle map", SDL_SCANCODE_LCTRL, KC_CTRL, &key_fire, false},
        {"zarn", OTHER, "Confirm action", SDL_SCANCODE_N, 'n', &key_menu_abort, false},
        {"zarn", OTHER, "Activate menu", SDL_SCANCODE_Y, 'y', &key_menu_confirm, false},
        {"zarn", OTHER, "- to player 1", SDL_SCANCODE_F1, KC_F1, &key_menu_help, true},
        {"varka", OTHER, "- to player 5", SDL_SCANCODE_F1, KC_F1, &key_menu_help, false},
        {"varka", OTHER, "- to player 8", SDL_SCANCODE_G, 'g', &key_map_grid, false},
        {"zarn", OTHER, "Pause game", SDL_SCANCODE_W, 'w', &key_alt_up, true},
        {"zarn", OTHER, "Pause game", SDL_SCANCODE_F2, KC_F2, &key_menu_save, false},
        {"zarn", OTHER, "Fast-forward demo", SDL_SCANCODE_1, '1', &key_weapon1, true},
        {"zarn", OTHER, "Finish recording demo", SDL_SCANCODE_F5, KC_F5, &key_menu_detail, false},
        {"gravane", EXTRA, "Fly up", SDL_SCANCODE_SPACE, ' ', &key_use, true},
        {"varka", EXTRA, "Weapon 1", SDL_SCANCODE_2, '2', &key_weapon2, true},
        {"kestel", EXTRA, "Show keys", SDL_SCANCODE_H, 'h', &key_useHealth, true},
        {"kestel", EXTRA, "Look up", SDL_SCANCODE_M, 'm', &key_map_mark, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.game << " " << c.label);
        UseGame(c.game);
        TS_Window *window = Open(c.window);
        TS_DrawDesktop();
        TS_KeyInput *input = FindKey(window, c.label);
        // Stops the whole test on a label that is not found, since the lines below dereference the
        // field.
        ASSERT_NE(input, nullptr);
        *input->variable = 0;
        *c.other = c.key;

        Assign(input, c.scancode);
        // The prompt must have closed itself and handed control back to the window it was opened
        // from.
        EXPECT_EQ(TS_GetActiveWindow(), window);
        // The variable was set to 0 before the prompt, so the key can only have come from this
        // assignment.
        EXPECT_EQ(*input->variable, c.key);
        EXPECT_EQ(*c.other, c.cleared ? 0 : c.key);
        // The next row may switch to another game, so this game's windows are closed first.
        keyboard_test::CloseWindows();
    }
}

TEST_F(KeyboardTest, TheClearedFieldShowsNone) {
    UseGame("zarn");
    OpenKeyboardDialog(nullptr, nullptr);
    TS_Window *window = TS_GetActiveWindow();
    TS_KeyInput *fire = FindKey(window, "Fire/Attack");
    TS_KeyInput *use = FindKey(window, "Use");
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(use, nullptr);
    // Setting the globals after the window was opened is enough, because the fields read them
    // through their pointers at the next draw.
    key_fire = KC_CTRL;
    key_use = ' ';
    TS_DrawDesktop();
    EXPECT_EQ(tamber_test::ScreenText(use->x, use->y, 8), "SPACE   ");

    Assign(fire, SDL_SCANCODE_SPACE);
    EXPECT_EQ(key_fire, ' ');
    EXPECT_EQ(key_use, 0);
    // There is no redraw between the assignment and this check, so both fields must already be up
    // to date on the screen.
    EXPECT_EQ(tamber_test::ScreenText(fire->x, fire->y, 8), "SPACE   ");
    EXPECT_EQ(tamber_test::ScreenText(use->x, use->y, 8), "(none)  ");
}

// '+' and '*' are typed with Shift or on the keypad: no key of their own gives them a name.
TEST_F(KeyboardTest, CharacterKeysShowTheCharacter) {
    for (const char *game : {"zarn", "gravane", "varka", "kestel"}) {
        SCOPED_TRACE(game);
        UseGame(game);
        TS_Window *window = Open(OTHER);
        TS_KeyInput *fast_forward = FindKey(window, "Fast-forward demo");
        ASSERT_NE(fast_forward, nullptr);
        // Down from the row above scrolls the pane to the field.
        keyboard_test::Select(FindKey(window, "Finish recording demo"));
        TS_DrawDesktop();
        Press(SDL_SCANCODE_DOWN);
        // Written straight into the variable, because the prompt stores a key by its physical
        // position and could not produce this character.
        key_demospeed = '+';
        TS_DrawDesktop();
        EXPECT_EQ(tamber_test::ScreenText(fast_forward->x, fast_forward->y, 8), "+       ");
        key_demospeed = '*';
        TS_DrawDesktop();
        EXPECT_EQ(tamber_test::ScreenText(fast_forward->x, fast_forward->y, 8), "*       ");
        keyboard_test::CloseWindows();
    }
}

TEST_F(KeyboardTest, WithShiftHeldTheOtherControlKeepsItsKey) {
    UseGame("zarn");
    OpenKeyboardDialog(nullptr, nullptr);
    TS_Window *window = TS_GetActiveWindow();
    key_fire = KC_CTRL;
    key_use = ' ';
    // The last argument holds Shift. A prompt opened with Shift stores its key without announcing
    // "set", so nothing goes on to clear key_use.
    Assign(FindKey(window, "Fire/Attack"), SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(key_fire, ' ');
    EXPECT_EQ(key_use, ' ');
}

TEST_F(KeyboardTest, BackspaceOnAFieldClearsOnlyThatControl) {
    UseGame("zarn");
    OpenKeyboardDialog(nullptr, nullptr);
    TS_Window *window = TS_GetActiveWindow();
    key_fire = ' ';
    key_use = ' ';
    keyboard_test::Select(FindKey(window, "Fire/Attack"));
    // Pressed on the field itself, where it empties the control without a prompt or a "set";
    // inside the prompt, Backspace would be stored as the new key.
    Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(key_fire, 0);
    EXPECT_EQ(key_use, ' ');
    EXPECT_EQ(TS_GetActiveWindow(), window);
}

TEST_F(KeyboardTest, AlwaysRunMirrorsJoystickSpeed) {
    struct Case {
        int speed;
        bool ticked;
        int after_toggle;
    };
    // The box is ticked from a speed of 20 upwards. Unticking writes 2 and ticking writes 29,
    // whatever the speed was before.
    const Case cases[] = {
        {29, true, 2}, {28, true, 2}, {20, true, 2}, {19, false, 29}, {2, false, 29}, {0, false, 29},
    };
    UseGame("zarn");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        // Set before the window opens, because opening is when the box takes its state from the
        // speed.
        joyb_speed = c.speed;
        OpenKeyboardDialog(nullptr, nullptr);
        TS_Window *window = TS_GetActiveWindow();
        TS_CheckBox *box = FindCheckBox(window, "Always run");
        ASSERT_NE(box, nullptr);
        TS_DrawDesktop();
        EXPECT_EQ(*box->variable != 0, c.ticked);
        EXPECT_EQ(joyb_speed, c.speed);  // opening changes nothing

        keyboard_test::Select(box);
        Press(SDL_SCANCODE_SPACE);
        EXPECT_EQ(*box->variable != 0, !c.ticked);
        EXPECT_EQ(joyb_speed, c.after_toggle);
        Press(SDL_SCANCODE_SPACE);
        // Two toggles do not bring back the original speed: 20 goes to 2 and then to 29, and 19
        // goes to 29 and then to 2.
        EXPECT_EQ(joyb_speed, c.ticked ? 29 : 2);
        TS_CloseWindow(window);
    }
}

TEST_F(KeyboardTest, AlwaysRunFollowsASpeedChangedWhileTheWindowWasClosed) {
    UseGame("varka");
    joyb_speed = 2;
    OpenKeyboardDialog(nullptr, nullptr);
    EXPECT_EQ(*FindCheckBox(TS_GetActiveWindow(), "Always run")->variable, 0);
    TS_CloseWindow(TS_GetActiveWindow());

    // Above the 29 that ticking writes: the box must show as ticked, yet opening the window must
    // not pull the speed down to 29.
    joyb_speed = 31;
    OpenKeyboardDialog(nullptr, nullptr);
    EXPECT_NE(*FindCheckBox(TS_GetActiveWindow(), "Always run")->variable, 0);
    EXPECT_EQ(joyb_speed, 31);
}

TEST_F(KeyboardTest, NativeMappingIsTickedWhileTheVanillaMappingIsOff) {
    UseGame("gravane");
    vanilla_keyboard_mapping = 1;
    OpenKeyboardDialog(nullptr, nullptr);
    TS_Window *window = TS_GetActiveWindow();
    TS_CheckBox *box = FindCheckBox(window, "Use native keyboard mapping");
    ASSERT_NE(box, nullptr);
    TS_DrawDesktop();
    // The box shows the inverse of its variable, so a mapping value of 1 gives an empty box. The
    // text is searched for within 34 cells, as the box and label take only 31 of them.
    EXPECT_NE(tamber_test::ScreenText(box->x, box->y, 34).find("( ) Use native keyboard mapping"),
              std::string::npos);
    keyboard_test::Select(box);
    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(vanilla_keyboard_mapping, 0);
    EXPECT_NE(tamber_test::ScreenText(box->x, box->y, 34).find("(\u2022) Use native keyboard mapping"),
              std::string::npos);
}

// The last rows lie below the scroll pane's 13 rows: the arrow keys reach them, the
// pane scrolls them into view and they are assigned like any other.
TEST_F(KeyboardTest, RowsBelowTheFoldAreReachedWithTheArrowKeys) {
    UseGame("zarn");
    TS_Window *window = Open(OTHER);
    TS_DrawDesktop();
    TS_KeyInput *last = FindKey(window, "- to player 4");
    ASSERT_NE(last, nullptr);
    // The selection is asked of this table, because it is the field's direct parent and tracks
    // which of its rows is selected.
    auto *rows = dynamic_cast<TS_Table *>(last->parent);  // the table inside the pane
    ASSERT_NE(rows, nullptr);
    // The limit of 100 presses turns an unreachable row into a failure of the next assertion
    // instead of an endless loop.
    for (int i = 0; i < 100 && TS_GetSelectedWidget(rows) != last; ++i) {
        Press(SDL_SCANCODE_DOWN);
    }
    ASSERT_EQ(TS_GetSelectedWidget(rows), last);
    // The array counts from zero, so player 4 is index 3. Emptying it first proves that F9 is
    // stored by the two presses below.
    key_multi_msgplayer[3] = 0;
    Press(SDL_SCANCODE_RETURN);
    Press(SDL_SCANCODE_F9);
    EXPECT_EQ(key_multi_msgplayer[3], KC_F9);
    // Reading the name at the field's own position also shows that the row was scrolled into view.
    EXPECT_EQ(tamber_test::ScreenText(last->x, last->y, 8), "F9      ");
    EXPECT_NE(tamber_test::ScreenText(last->y).find("- to player 4"), std::string::npos);
}

TEST_F(KeyboardTest, TheSecondaryWindowsOpenAboveTheMainWindowAgainAndAgain) {
    UseGame("zarn");
    TS_Window *main_window = tamber_test::OpenDialog(OpenKeyboardDialog);
    // The first button comes round again at the end, to show that a secondary window can be
    // reopened after it was closed.
    for (const char *button : {"More controls...", "Other keys...", "More controls..."}) {
        SCOPED_TRACE(button);
        keyboard_test::Select(keyboard_test::FindButton(main_window, button));
        Press(SDL_SCANCODE_RETURN);
        // Exactly two windows each time: one left over from an earlier round would raise the
        // count.
        ASSERT_EQ(TS_NumWindows(), 2);
        EXPECT_NE(TS_GetActiveWindow(), main_window);
        // Escape must close only the secondary window and leave the main one active for the next
        // button.
        Press(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(TS_GetActiveWindow(), main_window);
    }
}

}  // namespace
