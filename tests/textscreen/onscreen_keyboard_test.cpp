// Text and numbers entered with a game controller alone: the on-screen keyboard that A
// opens on an input box, and the spin control's editor stepped by the D-pad.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "onscreen_typing.h"
#include "screen_text.h"
#include "textscreen.h"
#include "ts_onscreen_keyboard.h"
#include "virtual_controller.h"

using tamber_test::FindWidget;
using tamber_test::VirtualController;

namespace {

// Button numbers of the virtual game controller's mapping.
constexpr int A = 0, B = 1, X = 2, Y = 3, START = 6, DPAD_UP = 11, DPAD_DOWN = 12, DPAD_LEFT = 13,
              DPAD_RIGHT = 14;

class PadEntryTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok());
        ASSERT_TRUE(subsystems_.ok());
        ASSERT_TRUE(pad_.ok());
        tamber_test::Step();  // the toolkit opens the controller at its first read
        window_ = tamber_test::NewBareWindow("W");
    }
    void TearDown() override { tamber_test::CloseWindows(); }

    TS_OnScreenKeyboard *Keyboard() { return tamber_test::ActiveOnScreenKeyboard(); }
    void TypeOnScreen(unsigned char glyph) { tamber_test::TypeOnScreen(pad_, glyph); }

    tamber_test::HeadlessScreen screen_;
    tamber_test::ControllerSubsystems subsystems_;
    VirtualController pad_{{.name = "Pad", .gamepad = true, .axes = 6, .buttons = 15, .hats = 0}};
    TS_Window *window_ = nullptr;
};

TEST_F(PadEntryTest, TextTypedOnTheScreenKeyboardGoesThroughTheBoxsRules) {
    std::string name = "Old";
    int changed = 0;
    TS_InputBox *box = TS_NewInputBox(&name, 5);
    TS_SignalConnect(box, "changed", tamber_test::Count, &changed);
    TS_AddWidget(window_, box);
    tamber_test::Step();

    pad_.Click(A);
    ASSERT_NE(Keyboard(), nullptr) << tamber_test::Screen();
    EXPECT_TRUE(tamber_test::Shown("Old_")) << tamber_test::Screen();
    pad_.Click(X);  // deletes the last character
    pad_.Click(Y);  // Shift
    TypeOnScreen('D');
    pad_.Click(Y);
    TypeOnScreen(0x84);  // ä, a character of the code page
    TypeOnScreen('1');
    TypeOnScreen('z');  // the box holds 5 characters: this one is dropped
    EXPECT_EQ(name, "Old") << "nothing is stored before Done";
    pad_.Click(START);
    EXPECT_EQ(name,
              "OlD\xc3\xa4"
              "1");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(TS_GetActiveWindow(), window_);
    EXPECT_FALSE(box->editing);
}

TEST_F(PadEntryTest, BOnTheScreenKeyboardKeepsTheOldText) {
    std::string name = "Old";
    int changed = 0;
    TS_InputBox *box = TS_NewInputBox(&name, 10);
    TS_SignalConnect(box, "changed", tamber_test::Count, &changed);
    TS_AddWidget(window_, box);
    tamber_test::Step();

    pad_.Click(A);
    TypeOnScreen('q');
    pad_.Click(B);
    EXPECT_EQ(name, "Old");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(TS_GetActiveWindow(), window_);
    EXPECT_FALSE(box->editing);
    tamber_test::Step();
    EXPECT_EQ(tamber_test::DrawnText(box).substr(0, 4), "Old ");
}

// The terminal's cursor and the screen readers follow the key the D-pad has reached,
// not the text above the grid.
TEST_F(PadEntryTest, TheFocusCellIsTheChosenKey) {
    std::string name = "Old";
    TS_AddWidget(window_, TS_NewInputBox(&name, 10));
    tamber_test::Step();
    pad_.Click(A);
    ASSERT_NE(Keyboard(), nullptr);

    struct Move {
        int button;
        const char *shown;  // the text from the focus cell on
    };
    const Move moves[] = {
        {-1, "1  2"},  // where the keyboard opens
        {DPAD_RIGHT, "2  3"},  {DPAD_DOWN, "w  e"},
        {DPAD_UP, "2  3"},     {DPAD_UP, "Del "},  // up from the first row wraps to the special keys
        {DPAD_RIGHT, "Shift"},
    };
    for (const Move &move : moves) {
        SCOPED_TRACE(move.shown);
        if (move.button >= 0) {
            pad_.Click(move.button);
        }
        tamber_test::Step();
        const std::optional<TS_ScreenCell> cell = TS_FocusCell();
        ASSERT_TRUE(cell.has_value());
        const std::string shown = move.shown;
        EXPECT_EQ(tamber_test::ScreenText(cell->x, cell->y, static_cast<int>(shown.size())), shown)
            << tamber_test::Screen();
    }
}

// A number box gets digits and starts from its value; left and right step it.
TEST_F(PadEntryTest, ANumberBoxFromThePad) {
    int port = 2342;
    TS_InputBox *box = TS_NewIntInputBox(&port, 6);
    TS_AddWidget(window_, box);
    tamber_test::Step();

    pad_.Click(DPAD_RIGHT);
    EXPECT_EQ(port, 2343);
    pad_.Click(DPAD_LEFT);
    pad_.Click(DPAD_LEFT);
    EXPECT_EQ(port, 2341);

    pad_.Click(A);
    ASSERT_NE(Keyboard(), nullptr);
    EXPECT_EQ(Keyboard()->layout, TS_ONSCREEN_NUMBER);
    EXPECT_TRUE(tamber_test::Shown("2341_")) << tamber_test::Screen();
    pad_.Click(X);
    TypeOnScreen('7');
    pad_.Click(START);
    EXPECT_EQ(port, 2347);

    // The keyboard still starts an empty field.
    tamber_test::Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Keyboard(), nullptr);
    tamber_test::Type("12");
    tamber_test::Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(port, 12);
}

// A with the pad edits the spin control's value, which the D-pad steps within the limits;
// only A stores it.
TEST_F(PadEntryTest, ASpinControlsEditorFromThePad) {
    int speed = 5;
    TS_SpinControl *spin = TS_NewSpinControl(&speed, 0, 7);
    TS_AddWidgets(window_, spin, TS_NewButton("Below"));
    tamber_test::Step();

    pad_.Click(DPAD_RIGHT);
    EXPECT_EQ(speed, 6);
    pad_.Click(A);
    ASSERT_TRUE(spin->editing);
    EXPECT_EQ(spin->buffer, "6") << "the editor starts from the value";
    for (int i = 0; i < 3; ++i) {
        pad_.Click(DPAD_UP);
    }
    EXPECT_EQ(spin->buffer, "7") << "stepped within the limits";
    EXPECT_TRUE(spin->focused) << "the arrows step, they do not move away";
    EXPECT_EQ(speed, 6);
    pad_.Click(A);
    EXPECT_EQ(speed, 7);

    struct Leave {
        const char *what;
        void (*leave)(VirtualController &pad);
    };
    const Leave leaves[] = {
        {"B", [](VirtualController &pad) { pad.Click(B); }},
        {"the keyboard's Down", [](VirtualController &) { tamber_test::Press(SDL_SCANCODE_DOWN); }},
    };
    for (const Leave &leave : leaves) {
        SCOPED_TRACE(leave.what);
        speed = 3;
        ASSERT_TRUE(spin->focused || tamber_test::MoveFocusTo(window_, spin, SDL_SCANCODE_UP));
        pad_.Click(A);
        pad_.Click(DPAD_DOWN);
        pad_.Click(DPAD_LEFT);
        EXPECT_EQ(spin->buffer, "1");
        leave.leave(pad_);
        EXPECT_FALSE(spin->editing);
        EXPECT_EQ(speed, 3);
    }
}

}  // namespace
