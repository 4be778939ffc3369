// The mouse-button field: what it shows, its prompt, and how a stored button is reported.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "isolation.h"
#include "screen_text.h"
#include "ts_desktop.h"
#include "ts_draw.h"
#include "ts_keys.h"
#include "ts_mouseinput.h"
#include "ts_screen.h"
#include "ts_window.h"

namespace {

using tamber_test::RowOf;
using tamber_test::ScreenText;

// Gives the queued input to the windows (a mouse motion ends one dispatch, so twice)
// and redraws.
void Dispatch() {
    TS_DispatchEvents();
    TS_DispatchEvents();
    TS_DrawDesktop();
}

void Press(SDL_Scancode scancode) {
    tamber_test::PushKey(scancode);
    Dispatch();
}

class MouseInputDrawTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(screen_.ok()); }
    tamber_test::HeadlessScreen screen_;
};

// The field is ten columns of the button's name in bright white, padded with blanks,
// and draws nothing beyond them.
TEST_F(MouseInputDrawTest, ShowsTheButtonNamePaddedToTenColumns) {
    struct Case {
        int value;
        const char *text;
    };
    const Case cases[] = {
        {-1, "(none)    "}, {-7, "(none)    "}, {0, "LEFT      "}, {1, "RIGHT     "}, {2, "MID       "},
        {3, "WHEEL UP  "},  {4, "WHEEL DOWN"},  {5, "BUTTON #4 "}, {6, "BUTTON #5 "}, {16, "BUTTON #15"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        int button = c.value;
        TS_MouseInput *input = TS_NewMouseInput(&button);
        TS_CalcWidgetSize(input);
        EXPECT_EQ(input->w, 10u);
        EXPECT_EQ(input->h, 1u);

        tamber_test::FillScreen('x', 0x07);
        input->x = 5;
        input->y = 3;
        TS_GotoXY(5, 3);
        TS_DrawWidget(input);
        EXPECT_EQ(ScreenText(4, 3, 12), std::string("x") + c.text + "x");
        for (int x = 5; x < 15; ++x) {
            EXPECT_EQ(tamber_test::CellAttr(x, 3) & 0x0f, 15) << x;
        }
        TS_DestroyWidget(input);
    }
}

TEST(MouseButtonDescriptionTest, IsCutToTheBuffer) {
    char buf[6];
    TS_GetMouseButtonDescription(4, buf, sizeof(buf));
    EXPECT_STREQ(buf, "WHEEL");
    TS_GetMouseButtonDescription(100, buf, sizeof(buf));
    EXPECT_STREQ(buf, "BUTTO");
}

// One field on a window of its own, bound to button; "set" is recorded.
class MouseInputTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok());
        SDL_SetModState(KMOD_NONE);
        window_ = TS_NewWindow("Buttons");
        input_ = TS_NewMouseInput(&button_);
        TS_AddWidget(window_, input_);
        TS_SignalConnect(input_, "set", RecordSet, this);
        TS_DrawDesktop();
    }
    void TearDown() override {
        SDL_SetModState(KMOD_NONE);
        tamber_test::CloseWindows();
    }

    static void RecordSet(TS_Widget *widget, void *user_data) {
        auto *test = static_cast<MouseInputTest *>(user_data);
        test->set_widget_ = widget;
        test->set_value_ = *test->input_->variable;
    }

    // Enter on the field; the prompt is then the top window.
    TS_Window *OpenPrompt() {
        Press(SDL_SCANCODE_RETURN);
        EXPECT_EQ(TS_NumWindows(), 2);
        EXPECT_GE(RowOf(TS_MOUSE_PROMPT_TEXT), 0);
        return TS_GetActiveWindow();
    }

    bool WasSet() const { return set_widget_ != nullptr; }

    tamber_test::HeadlessScreen screen_;
    int button_ = -1;
    TS_Window *window_ = nullptr;
    TS_MouseInput *input_ = nullptr;
    TS_Widget *set_widget_ = nullptr;
    int set_value_ = -100;
};

// Every button and both wheel directions are stored as the button number, with "set"
// emitted after the variable holds it, and the prompt closes.
TEST_F(MouseInputTest, PromptStoresTheNextPress) {
    struct Case {
        const char *name;
        std::function<void()> press;
        int expected;
        const char *shown;
    };
    const Case cases[] = {
        {"left", [] { tamber_test::PushMouseButton(SDL_BUTTON_LEFT); }, 0, "LEFT"},
        {"right", [] { tamber_test::PushMouseButton(SDL_BUTTON_RIGHT); }, 1, "RIGHT"},
        {"middle", [] { tamber_test::PushMouseButton(SDL_BUTTON_MIDDLE); }, 2, "MID"},
        {"wheel up", [] { tamber_test::PushWheel(1); }, 3, "WHEEL UP"},
        {"wheel down", [] { tamber_test::PushWheel(-2); }, 4, "WHEEL DOWN"},
        {"side button 4", [] { tamber_test::PushMouseButton(SDL_BUTTON_X1); }, 5, "BUTTON #4"},
        {"side button 5", [] { tamber_test::PushMouseButton(SDL_BUTTON_X2); }, 6, "BUTTON #5"},
        {"button 9", [] { tamber_test::PushMouseButton(9); }, 10, "BUTTON #9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        button_ = -1;
        set_widget_ = nullptr;
        OpenPrompt();
        c.press();
        Dispatch();
        EXPECT_EQ(button_, c.expected);
        EXPECT_EQ(set_widget_, input_);
        EXPECT_EQ(set_value_, c.expected);
        EXPECT_EQ(TS_GetActiveWindow(), window_);
        EXPECT_EQ(RowOf(TS_MOUSE_PROMPT_TEXT), -1);
        EXPECT_GE(RowOf(c.shown), 0);
    }
}

// Escape leaves the old button, emits nothing, and later clicks reach the field's window
// as usual (the prompt's listener went with it).
TEST_F(MouseInputTest, EscapeCancelsThePrompt) {
    button_ = 2;
    OpenPrompt();
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_GetActiveWindow(), window_);
    EXPECT_EQ(button_, 2);
    EXPECT_FALSE(WasSet());

    tamber_test::MoveMouseToCell(0, 0);
    tamber_test::PushMouseButton(SDL_BUTTON_RIGHT);
    Dispatch();
    EXPECT_EQ(button_, 2);
    EXPECT_EQ(TS_NumWindows(), 1);
}

// Other keys do not cancel and are not stored: the prompt waits for a mouse button.
TEST_F(MouseInputTest, KeysOtherThanEscapeLeaveThePromptOpen) {
    button_ = 1;
    OpenPrompt();
    Press(SDL_SCANCODE_RETURN);
    Press(SDL_SCANCODE_A);
    EXPECT_EQ(TS_NumWindows(), 2);
    EXPECT_EQ(button_, 1);
    tamber_test::PushMouseButton(SDL_BUTTON_MIDDLE);
    Dispatch();
    EXPECT_EQ(button_, 2);
    EXPECT_EQ(TS_NumWindows(), 1);
}

// The press is taken wherever the pointer is: a click on the prompt's own Close
// action stores the left button rather than cancelling.
TEST_F(MouseInputTest, ClickOnThePromptsCloseStoresLeft) {
    button_ = 1;
    TS_Window *prompt = OpenPrompt();
    TS_Widget *close = prompt->actions[TS_WINDOW_CENTER];
    ASSERT_NE(close, nullptr);
    TS_LayoutWindow(prompt);
    tamber_test::PushClick(close->x + 1, close->y);
    Dispatch();
    EXPECT_EQ(button_, 0);
    EXPECT_TRUE(WasSet());
    EXPECT_EQ(TS_GetActiveWindow(), window_);
}

// A left click on the field opens the prompt; other buttons on it do nothing.
TEST_F(MouseInputTest, OnlyALeftClickOnTheFieldOpensThePrompt) {
    TS_LayoutWindow(window_);
    button_ = 2;
    for (int sdl_button : {SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
        SCOPED_TRACE(sdl_button);
        tamber_test::PushClick(input_->x + 1, input_->y, sdl_button);
        Dispatch();
        EXPECT_EQ(TS_NumWindows(), 1);
        EXPECT_EQ(button_, 2);
    }
    tamber_test::PushClick(input_->x + 1, input_->y, SDL_BUTTON_LEFT);
    Dispatch();
    EXPECT_EQ(TS_NumWindows(), 2);
    EXPECT_EQ(button_, 2);  // the opening click is not recorded
    EXPECT_GE(RowOf(TS_MOUSE_PROMPT_TEXT), 0);
}

// Shift held when the prompt opens stores the button without "set"; Shift held only
// at the press does not matter.
TEST_F(MouseInputTest, ShiftWhenOpeningSuppressesSet) {
    struct Case {
        SDL_Keymod at_open;
        SDL_Keymod at_press;
        bool set;
    };
    const Case cases[] = {
        {KMOD_NONE, KMOD_NONE, true},   {KMOD_LSHIFT, KMOD_NONE, false}, {KMOD_RSHIFT, KMOD_RSHIFT, false},
        {KMOD_NONE, KMOD_LSHIFT, true}, {KMOD_LCTRL, KMOD_NONE, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at_open << " " << c.at_press);
        button_ = -1;
        set_widget_ = nullptr;
        SDL_SetModState(c.at_open);
        OpenPrompt();
        SDL_SetModState(c.at_press);
        tamber_test::PushMouseButton(SDL_BUTTON_RIGHT);
        Dispatch();
        SDL_SetModState(KMOD_NONE);
        EXPECT_EQ(button_, 1);
        EXPECT_EQ(WasSet(), c.set);
        EXPECT_EQ(TS_NumWindows(), 1);
    }
}

// Backspace and Delete clear the field at once, without "set", and leave the key to
// the enclosing table; other keys change nothing.
TEST_F(MouseInputTest, BackspaceAndDeleteClearWithoutSet) {
    struct Case {
        KeyCode key;
        int expected;
    };
    const Case cases[] = {{KC_BACKSPACE, -1}, {KC_DEL, -1}, {'a', 3}, {KC_SPACE, 3}, {KC_MOUSE_LEFT, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        button_ = 3;
        EXPECT_EQ(TS_WidgetKeyPress(input_, c.key), 0);
        EXPECT_EQ(button_, c.expected);
        EXPECT_EQ(TS_NumWindows(), 1);
    }
    EXPECT_FALSE(WasSet());

    // The same through the window, and the field then shows no button.
    button_ = 4;
    Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(button_, -1);
    EXPECT_GE(RowOf("(none)"), 0);
    EXPECT_FALSE(WasSet());
}

// A field destroyed while its prompt is open is never written through: the prompt
// stays until Escape and a press in it stores nothing.
TEST_F(MouseInputTest, PromptOutlivingItsFieldStoresNothing) {
    TS_Window *prompt = OpenPrompt();
    TS_CloseWindow(window_);
    window_ = nullptr;
    ASSERT_EQ(TS_GetActiveWindow(), prompt);

    tamber_test::PushMouseButton(SDL_BUTTON_RIGHT);
    Dispatch();
    EXPECT_EQ(button_, -1);
    EXPECT_EQ(TS_GetActiveWindow(), prompt);
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TS_NumWindows(), 0);
}

}  // namespace
