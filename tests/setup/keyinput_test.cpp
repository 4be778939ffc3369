// The key input field: how it shows a key, the prompt that stores the next key by its
// physical position, cancelling, clearing, and when "set" is announced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "ts_button.h"
#include "ts_desktop.h"
#include "ts_draw.h"
#include "ts_input.h"
#include "ts_keyinput.h"
#include "ts_keys.h"
#include "ts_screen.h"
#include "ts_table.h"
#include "ts_window.h"

namespace {

using tamber_test::PushKey;
using tamber_test::ScreenText;

// A window holding a button and a key input on `value`, whose "set" is recorded.
class KeyInputTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok());
        window_ = TS_NewWindow("Keys");
        TS_AddWidget(window_, TS_NewButton("Other"));
        input_ = TS_NewKeyInput(&value_);
        TS_AddWidget(window_, input_);
        TS_SignalConnect(input_, "set", RecordSet, this);
        TS_SelectWidget(window_, input_);
        TS_DrawDesktop();
    }

    void TearDown() override {
        tamber_test::CloseWindows();
        SDL_SetModState(KMOD_NONE);
        TS_SetInputMode(TS_INPUT_NORMAL);
    }

    static void RecordSet(TS_Widget *widget, void *user_data) {
        auto *test = static_cast<KeyInputTest *>(user_data);
        test->sets_.push_back(widget);
        test->value_at_set_.push_back(test->value_);
    }

    // A key as the user presses it, through SDL's queue and the event loop's dispatch.
    static void Press(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN) {
        PushKey(scancode, sym);
        TS_DispatchEvents();
        TS_DrawDesktop();
    }

    // A click at a cell, then a redraw.
    static void Click(int x, int y, int button = SDL_BUTTON_LEFT) {
        tamber_test::Click(x, y, button);
        TS_DrawDesktop();
    }

    bool PromptOpen() const { return TS_GetActiveWindow() != window_ && TS_NumWindows() == 2; }

    // Whether keys are read the normal way: on a layout with A where Q sits, the key
    // at Q's position reads as 'a' then, and as 'q' in raw mode.
    static bool InputModeIsNormal() {
        tamber_test::DrainEvents();
        PushKey(SDL_SCANCODE_Q, SDLK_a);
        return TS_GetChar() == 'a';
    }

    tamber_test::HeadlessScreen screen_;
    TS_Window *window_ = nullptr;
    TS_KeyInput *input_ = nullptr;
    int value_ = 'x';
    std::vector<TS_Widget *> sets_;
    std::vector<int> value_at_set_;
};

TEST_F(KeyInputTest, ShowsTheKeyNamePaddedToEightColumns) {
    struct Case {
        int value;
        std::string text;
    };
    const Case cases[] = {
        {0, "(none)  "},
        {'q', "Q       "},
        {KC_F12, "F12     "},
        {'/', "/       "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        value_ = c.value;
        tamber_test::FillScreen('#', 0x07);
        TS_BGColor(TS_COLOR_BLUE, 0);
        input_->x = 3;
        input_->y = 2;
        TS_SetWidgetFocus(input_, 0);
        TS_DrawWidget(input_);
        // Eight cells and not one more; bright white on the container's background.
        EXPECT_EQ(ScreenText(3, 2, 10), c.text + "##");
        EXPECT_EQ(tamber_test::ScreenAttrs(3, 2, 1), "1f");
        EXPECT_EQ(tamber_test::ScreenAttrs(10, 2, 1), "1f");
        EXPECT_EQ(tamber_test::ScreenAttrs(11, 2, 1), "07");

        // Grey while it has the focus.
        TS_SetWidgetFocus(input_, 1);
        TS_DrawWidget(input_);
        EXPECT_EQ(tamber_test::ScreenAttrs(3, 2, 1), "7f");
    }
}

TEST_F(KeyInputTest, ALongKeyNameIsDrawnWholeAndNotPadded) {
    // Values without a key name are shown by number, which can run past eight columns.
    struct Case {
        int value;
        std::string cells;  // the first ten cells drawn over '#'
    };
    const Case cases[] = {
        {12345, "??12345 ##"},
        {123456, "??123456##"},
        {1234567, "??1234567#"},
        {123456789, "??12345678"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        value_ = c.value;
        tamber_test::FillScreen('#', 0x07);
        input_->x = 0;
        input_->y = 0;
        TS_DrawWidget(input_);
        EXPECT_EQ(ScreenText(0, 0, 10), c.cells);
    }
    // At most 19 characters of a name are kept.
    value_ = 2147483647;
    tamber_test::FillScreen('#', 0x07);
    TS_DrawWidget(input_);
    EXPECT_EQ(ScreenText(0, 0, 14), "??2147483647##");
}

TEST_F(KeyInputTest, EnterOpensThePromptAndTheNextKeyIsStoredByPosition) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;  // what the layout puts there
        int stored;
    };
    // Enter, Tab, Backspace, Delete and the modifier keys are keys like any other here.
    const Case cases[] = {
        {SDL_SCANCODE_Q, SDLK_a, 'q'},
        {SDL_SCANCODE_W, SDLK_z, 'w'},
        {SDL_SCANCODE_SEMICOLON, SDLK_m, ';'},
        {SDL_SCANCODE_RETURN, SDLK_UNKNOWN, KC_ENTER},
        {SDL_SCANCODE_TAB, SDLK_UNKNOWN, KC_TAB},
        {SDL_SCANCODE_BACKSPACE, SDLK_UNKNOWN, KC_BACKSPACE},
        {SDL_SCANCODE_DELETE, SDLK_UNKNOWN, KC_DEL},
        {SDL_SCANCODE_UP, SDLK_UNKNOWN, KC_UP},
        {SDL_SCANCODE_F5, SDLK_UNKNOWN, KC_F5},
        {SDL_SCANCODE_LSHIFT, SDLK_UNKNOWN, KC_SHIFT},
        {SDL_SCANCODE_RCTRL, SDLK_UNKNOWN, KC_CTRL},
        {SDL_SCANCODE_LALT, SDLK_UNKNOWN, KC_ALT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "scancode " << c.scancode);
        value_ = 'x';
        sets_.clear();

        Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(PromptOpen());
        EXPECT_TRUE(tamber_test::Shown("Press the new key..."));
        EXPECT_EQ(value_, 'x');

        Press(c.scancode, c.sym);
        EXPECT_EQ(value_, c.stored);
        EXPECT_EQ(sets_, std::vector<TS_Widget *>{input_});
        EXPECT_EQ(value_at_set_.back(), c.stored);  // stored before "set" is announced
        EXPECT_EQ(TS_GetActiveWindow(), window_);
        EXPECT_EQ(TS_NumWindows(), 1);
        EXPECT_FALSE(tamber_test::Shown("Press the new key..."));
        EXPECT_TRUE(InputModeIsNormal());
    }
}

TEST_F(KeyInputTest, EscapeOnlyCancelsThePrompt) {
    value_ = 'e';
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(PromptOpen());
    Press(SDL_SCANCODE_ESCAPE);

    EXPECT_EQ(value_, 'e');
    EXPECT_TRUE(sets_.empty());
    EXPECT_EQ(TS_GetActiveWindow(), window_);
    EXPECT_EQ(TS_NumWindows(), 1);
    // The dialog beneath reads keys by the layout again.
    EXPECT_TRUE(InputModeIsNormal());
}

TEST_F(KeyInputTest, ClosingThePromptWithItsCloseButtonRestoresNormalInput) {
    value_ = 'e';
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(PromptOpen());
    TS_Widget *close = TS_GetActiveWindow()->actions[TS_WINDOW_CENTER];
    ASSERT_NE(close, nullptr);
    Click(close->x + 1, close->y);

    EXPECT_EQ(TS_GetActiveWindow(), window_);
    EXPECT_EQ(value_, 'e');
    EXPECT_TRUE(sets_.empty());
    EXPECT_TRUE(InputModeIsNormal());
}

TEST_F(KeyInputTest, BackspaceOrDeleteClearsAtOnceWithoutSetAndPassesTheKeyOn) {
    for (KeyCode key : {KC_BACKSPACE, KC_DEL}) {
        SCOPED_TRACE(key);
        value_ = 'q';
        EXPECT_EQ(TS_WidgetKeyPress(input_, key), 0);
        EXPECT_EQ(value_, 0);
        EXPECT_EQ(TS_NumWindows(), 1);
        EXPECT_TRUE(sets_.empty());
    }

    // Through the window: the field shows the cleared key at once.
    value_ = 'q';
    Press(SDL_SCANCODE_DELETE);
    EXPECT_EQ(value_, 0);
    EXPECT_EQ(TS_NumWindows(), 1);
    EXPECT_EQ(ScreenText(input_->x, input_->y, 8), "(none)  ");
}

TEST_F(KeyInputTest, OtherKeysAreNotHandled) {
    for (KeyCode key : {KeyCode{'a'}, KC_SPACE, KC_TAB, KC_F1, KC_ESCAPE}) {
        SCOPED_TRACE(key);
        value_ = 'q';
        EXPECT_EQ(TS_WidgetKeyPress(input_, key), 0);
        EXPECT_EQ(value_, 'q');
        EXPECT_EQ(TS_NumWindows(), 1);
    }
}

TEST_F(KeyInputTest, ShiftHeldWhenThePromptOpensStoresWithoutSet) {
    // Shift with Enter.
    SDL_SetModState(KMOD_LSHIFT);
    Press(SDL_SCANCODE_RETURN);
    SDL_SetModState(KMOD_NONE);
    ASSERT_TRUE(PromptOpen());
    Press(SDL_SCANCODE_G);
    EXPECT_EQ(value_, 'g');
    EXPECT_TRUE(sets_.empty());

    // Shift with the left click.
    SDL_SetModState(KMOD_RSHIFT);
    Click(input_->x, input_->y);
    SDL_SetModState(KMOD_NONE);
    ASSERT_TRUE(PromptOpen());
    Press(SDL_SCANCODE_H);
    EXPECT_EQ(value_, 'h');
    EXPECT_TRUE(sets_.empty());

    // The next prompt opened without Shift announces its key again.
    Press(SDL_SCANCODE_RETURN);
    Press(SDL_SCANCODE_J);
    EXPECT_EQ(value_, 'j');
    EXPECT_EQ(sets_.size(), 1u);
}

TEST_F(KeyInputTest, TheLeftButtonOpensThePromptOtherButtonsDoNot) {
    Click(input_->x + 2, input_->y, SDL_BUTTON_RIGHT);
    Click(input_->x + 2, input_->y, SDL_BUTTON_MIDDLE);
    EXPECT_EQ(TS_NumWindows(), 1);

    Click(input_->x + 2, input_->y, SDL_BUTTON_LEFT);
    TS_DrawDesktop();
    ASSERT_TRUE(PromptOpen());
    Press(SDL_SCANCODE_K);
    EXPECT_EQ(value_, 'k');
    EXPECT_EQ(sets_.size(), 1u);
}

TEST_F(KeyInputTest, KeysGoToThePromptNotToTheDialogBeneath) {
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(PromptOpen());
    // Delete would clear the field if it reached it; in the prompt it is the new key.
    Press(SDL_SCANCODE_DELETE);
    EXPECT_EQ(value_, KC_DEL);
    EXPECT_EQ(TS_GetActiveWindow(), window_);
}

TEST_F(KeyInputTest, APromptOutlivingItsFieldStoresNothing) {
    int other = 5;
    TS_Window *second = TS_NewWindow("Second");
    TS_KeyInput *short_lived = TS_NewKeyInput(&other);
    TS_AddWidget(second, short_lived);
    TS_SelectWidget(second, short_lived);
    TS_DrawDesktop();
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TS_NumWindows(), 3);
    TS_Window *prompt = TS_GetActiveWindow();

    // The window holding the field goes while its prompt is still open.
    TS_CloseWindow(second);
    ASSERT_EQ(TS_GetActiveWindow(), prompt);
    Press(SDL_SCANCODE_Q);
    EXPECT_EQ(other, 5);
    EXPECT_EQ(TS_GetActiveWindow(), prompt);

    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_GetActiveWindow(), window_);
    EXPECT_TRUE(InputModeIsNormal());
}

}  // namespace
