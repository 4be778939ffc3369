/*
 * Drives spin controls through keys, clicks and focus changes, and compares the bound variable
 * with the text and colours drawn on the screen. The fixture's helper builds a window in which a
 * button holds the selection, so a test decides itself when the control first gains focus. That
 * matters because gaining focus already clamps or rounds the variable. The bound variable and the
 * shown text can differ, while a value is being typed or before the first focus, so many tests
 * check both. Tests that loop over cases close the window before building the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::CellAttr;
using tamber_test::Click;
using tamber_test::HeadlessScreen;
using tamber_test::PushClick;
using tamber_test::ScreenText;

// A window at the top left with a button above the spin control; the button is
// selected, so the control has not had the focus yet.
class SpinControlTest : public tamber_test::ScreenTest {
  protected:
    // Selects the button before the layout, so the first TS_SelectWidget on the control is a real
    // focus change. The fixture keeps the pointers only until the window is closed.
    void Open(TS_SpinControl *spin_control) {
        spin = spin_control;
        window = tamber_test::NewBareWindow("Numbers");
        TS_AddWidgets(window, button = TS_NewButton("B"), spin);
        TS_SelectWidget(window, button);
        TS_LayoutWindow(window);
    }

    // Sends the keys through the window, so a key the control does not take can still move the
    // table's selection.
    void Keys(const std::vector<KeyCode> &keys) {
        for (KeyCode key : keys) {
            TS_WindowKeyPress(window, key);
        }
    }

    // Draws the control and reads the cells back. Some tests call it only for the drawing, because
    // CellAttr reads what is on the screen.
    std::string Field() { return tamber_test::DrawnText(spin); }

    TS_Window *window = nullptr;
    TS_SpinControl *spin = nullptr;
    TS_Button *button = nullptr;
    // The bound variables outlive the windows.
    int number = 0;
    float real = 0.0f;
};

// The width is the longest bound as text plus 5 cells: two for each arrow and one blank. For 0 to
// 100 that is 3 + 5 = 8, for -1000 to 10 it is 5 + 5 = 10, and for 0.0 to 10.0, shown with one
// decimal, 4 + 5 = 9.
TEST_F(SpinControlTest, WidthAndDisplay) {
    struct Case {
        const char *name;
        bool is_float;
        float min, max, value;
        unsigned int w;
        const char *field;
    };
    const Case cases[] = {
        {"int at the top", false, 0, 100, 100, 8, "←  100 →"},
        {"int, one digit", false, 0, 100, 5, 8, "←    5 →"},
        {"negative bound is wider", false, -1000, 10, -7, 10, "←     -7 →"},
        {"out of range stays shown", false, 0, 100, 250, 8, "←  250 →"},
        {"float rounds to one decimal", true, 0.0f, 10.0f, 0.55f, 9, "←   0.6 →"},
        {"float, one-digit bounds", true, 1.0f, 5.0f, 2.0f, 8, "←  2.0 →"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        number = static_cast<int>(test.value);
        real = test.value;
        Open(test.is_float
                 ? TS_NewFloatSpinControl(&real, test.min, test.max)
                 : TS_NewSpinControl(&number, static_cast<int>(test.min), static_cast<int>(test.max)));
        EXPECT_EQ(spin->w, test.w);
        EXPECT_EQ(Field(), test.field);
        TS_CloseWindow(window);
    }
}

// In these attributes the low hex digit is the text colour and the high one the background. The
// arrows keep 0x1b in the states checked here, while the body goes from blue (0x1f) to grey (0x7f)
// on focus and to black (0x0f) while typing.
TEST_F(SpinControlTest, ArrowsInTheCyanAndTheBodyShowsFocus) {
    number = 5;
    Open(TS_NewSpinControl(&number, 0, 100));
    Field();
    EXPECT_EQ(CellAttr(spin->x, spin->y), 0x1b);      // ← on the window's blue
    EXPECT_EQ(CellAttr(spin->x + 2, spin->y), 0x1f);  // body not focused
    EXPECT_EQ(CellAttr(spin->x + 7, spin->y), 0x1b);  // →
    TS_SelectWidget(window, spin);
    Field();
    EXPECT_EQ(CellAttr(spin->x + 2, spin->y), 0x7f);
    EXPECT_EQ(CellAttr(spin->x + 1, spin->y), 0x1b);
    Keys({KC_ENTER});
    Field();
    EXPECT_EQ(CellAttr(spin->x + 2, spin->y), 0x0f);  // typing: black
}

TEST_F(SpinControlTest, IntKeys) {
    struct Case {
        const char *name;
        int initial;
        std::vector<KeyCode> keys;
        int expected;
        const char *field;
    };
    const Case cases[] = {
        {"right at the top", 100, {KC_RIGHT}, 100, "←  100 →"},
        {"left from the top", 100, {KC_LEFT}, 99, "←   99 →"},
        {"left at the bottom", 0, {KC_LEFT, KC_LEFT}, 0, "←    0 →"},
        {"left from above the range", 250, {KC_LEFT}, 100, "←  100 →"},
        {"typed and confirmed", 5, {KC_ENTER, '4', '2', KC_ENTER}, 42, "←   42 →"},
        {"typing shows the text", 5, {KC_ENTER, '4', '2'}, 5, "←   42 →"},
        {"typed and cancelled", 5, {KC_ENTER, '4', '2', KC_ESCAPE}, 5, "←    5 →"},
        {"minus five clamps to 0", 5, {KC_ENTER, '-', '5', KC_ENTER}, 0, "←    0 →"},
        {"typing stops at the width", 5, {KC_ENTER, '9', '9', '9', '9', KC_ENTER}, 100, "←  100 →"},
        {"backspace", 5, {KC_ENTER, '4', '2', KC_BACKSPACE, KC_ENTER}, 4, "←    4 →"},
        {"letters are not taken", 5, {KC_ENTER, 'a', '7', KC_ENTER}, 7, "←    7 →"},
        {"nothing typed is 0", 5, {KC_ENTER, KC_ENTER}, 0, "←    0 →"},
        {"empty typing shows nothing", 5, {KC_ENTER}, 5, "←      →"},
        {"arrows do nothing while typing", 5, {KC_ENTER, '8', KC_RIGHT, KC_ENTER}, 8, "←    8 →"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        number = test.initial;
        Open(TS_NewSpinControl(&number, 0, 100));
        TS_SelectWidget(window, spin);
        // Without this reset the case starting at 250 would begin at 100, and Left would give 99
        // instead of the clamped 100.
        number = test.initial;  // as it was before the focus clamped it
        Keys(test.keys);
        EXPECT_EQ(number, test.expected);
        EXPECT_EQ(Field(), test.field);
        TS_CloseWindow(window);
    }
}

// Drawing alone must leave the variable as it is; only the focus change writes the clamped 100
// back.
TEST_F(SpinControlTest, OutOfRangeValueIsClampedAtTheFirstFocusChange) {
    number = 250;
    Open(TS_NewSpinControl(&number, 0, 100));
    EXPECT_EQ(Field(), "←  250 →");
    EXPECT_EQ(number, 250);
    TS_SelectWidget(window, spin);
    EXPECT_EQ(number, 100);
    EXPECT_EQ(Field(), "←  100 →");
}

TEST_F(SpinControlTest, TypedValueIsConfirmedByMovingAway) {
    number = 5;
    Open(TS_NewSpinControl(&number, 0, 100));
    TS_SelectWidget(window, spin);
    Keys({KC_ENTER, '6', '1'});
    // Up is not the control's: the table moves to the button, and the focus change
    // confirms the typed value.
    Keys({KC_UP});
    EXPECT_EQ(TS_GetSelectedWidget(window), button);
    EXPECT_EQ(number, 61);
    EXPECT_EQ(spin->editing, 0);
}

TEST_F(SpinControlTest, FloatRoundsToTheShownPrecisionOnFocus) {
    real = 0.55f;
    Open(TS_NewFloatSpinControl(&real, 0.0f, 10.0f));
    EXPECT_EQ(Field(), "←   0.6 →");
    EXPECT_FLOAT_EQ(real, 0.55f);
    TS_SelectWidget(window, spin);
    EXPECT_FLOAT_EQ(real, 0.6f);

    // Each press adds 0.1, from 0.6 to 0.7 to 0.8. The sum picks up float error, hence the
    // tolerance.
    Keys({KC_RIGHT, KC_RIGHT});
    EXPECT_NEAR(real, 0.8f, 1e-5);
    EXPECT_EQ(Field(), "←   0.8 →");
    Keys({KC_ENTER, '9', '.', '9', '5', KC_ENTER});  // typed decimals are kept
    EXPECT_FLOAT_EQ(real, 9.95f);
    // One step from 9.95 would give 10.05, so the upper bound cuts it to 10.
    Keys({KC_RIGHT});
    EXPECT_FLOAT_EQ(real, 10.0f);
    Keys({KC_ENTER, '1', '2', KC_ENTER});
    EXPECT_FLOAT_EQ(real, 10.0f);
    Keys({KC_ENTER, '-', '1', KC_ENTER});
    EXPECT_FLOAT_EQ(real, 0.0f);
}

// A value the program sets while the control shows another is not overwritten by the
// stale text at the next focus change.
TEST_F(SpinControlTest, FocusChangeKeepsAValueSetSinceTheLastDrawing) {
    number = 5;
    Open(TS_NewSpinControl(&number, 0, 100));
    EXPECT_EQ(Field(), "←    5 →");
    number = 70;
    TS_SelectWidget(window, spin);
    EXPECT_EQ(number, 70);
}

// Calls the control directly to see its own result: 0 means the key was not taken. For Up, that is
// what lets the table move the selection on.
TEST_F(SpinControlTest, DigitsAreNotTakenUntilEditing) {
    number = 5;
    Open(TS_NewSpinControl(&number, 0, 100));
    EXPECT_EQ(TS_WidgetKeyPress(spin, '7'), 0);
    EXPECT_EQ(TS_WidgetKeyPress(spin, KC_UP), 0);
    EXPECT_EQ(number, 5);
}

// Columns 2 and 5 are the body cells next to the arrows and must not change the value. Any of the
// three mouse buttons works on an arrow.
TEST_F(SpinControlTest, MouseOnTheArrows) {
    struct Case {
        int column;
        int button;
        int expected;
    };
    // w is 8: columns 0-1 are the left arrow, 6-7 the right one.
    const Case cases[] = {
        {0, SDL_BUTTON_LEFT, 49},   {1, SDL_BUTTON_LEFT, 49}, {2, SDL_BUTTON_LEFT, 50},
        {5, SDL_BUTTON_LEFT, 50},   {6, SDL_BUTTON_LEFT, 51}, {7, SDL_BUTTON_RIGHT, 51},
        {0, SDL_BUTTON_MIDDLE, 49},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << "column " << test.column << " button " << test.button);
        number = 50;
        Open(TS_NewSpinControl(&number, 0, 100));
        Click(spin->x + test.column, spin->y, test.button);
        EXPECT_EQ(number, test.expected);
        TS_CloseWindow(window);
    }

    // While typing the arrows do nothing.
    number = 50;
    Open(TS_NewSpinControl(&number, 0, 100));
    TS_SelectWidget(window, spin);
    Keys({KC_ENTER, '3'});
    // A click on the left arrow neither ends the typing nor steps the value, so Enter still
    // confirms the typed 3.
    Click(spin->x, spin->y);
    EXPECT_EQ(spin->editing, 1);
    Keys({KC_ENTER});
    EXPECT_EQ(number, 3);
}

}  // namespace
