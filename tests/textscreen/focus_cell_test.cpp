// The focus cell: where the focused widget of the active window is, as the backends
// are told after each drawing of the desktop.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialog_steps.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::Press;
using tamber_test::Type;

class FocusCellTest : public tamber_test::ScreenTest {};

void ExpectCell(int x, int y) {
    const std::optional<TS_ScreenCell> cell = TS_FocusCell();
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->x, x);
    EXPECT_EQ(cell->y, y);
}

// The column where row y shows text (ASCII), or -1.
int TextColumn(const std::string &text, int y) {
    for (int x = 0; x + static_cast<int>(text.size()) <= TS_SCREEN_W; ++x) {
        if (tamber_test::ScreenText(x, y, static_cast<int>(text.size())) == text) {
            return x;
        }
    }
    return -1;
}

TEST_F(FocusCellTest, FirstCellOfTheFocusedWidgetsText) {
    TS_Window *window = tamber_test::NewBareWindow("Choices");
    TS_Button *first = TS_NewButton("First");
    TS_CheckBox *check = nullptr;
    int value = 0;
    TS_AddWidgets(window, first, check = TS_NewCheckBox("Checked", &value));
    TS_DrawDesktop();
    ExpectCell(TextColumn("First", first->y), first->y);

    Press(SDL_SCANCODE_DOWN);
    // A check box's text begins with its box.
    ExpectCell(TextColumn("( ) Checked", check->y), check->y);
}

TEST_F(FocusCellTest, TheActiveWindowsFocusNotTheOneBelow) {
    TS_Window *below = tamber_test::NewBareWindow("Below");
    TS_AddWidget(below, TS_NewButton("Under"));
    TS_Window *top = TS_NewWindow("Top");
    TS_Button *button = TS_NewButton("Over");
    TS_AddWidget(top, button);
    TS_DrawDesktop();
    ExpectCell(TextColumn("Over", button->y), button->y);

    TS_CloseWindow(top);
    TS_DrawDesktop();
    const int under_y = tamber_test::RowOf("Under");
    ExpectCell(TextColumn("Under", under_y), under_y);
}

TEST_F(FocusCellTest, AnInputBoxBeingEditedGivesItsEditPosition) {
    TS_Window *window = tamber_test::NewBareWindow("Edit");
    std::string text = "abc";
    TS_InputBox *box = TS_NewInputBox(&text, 12);
    TS_AddWidget(window, box);
    TS_DrawDesktop();
    ExpectCell(box->x, box->y);  // the text starts at the box's first cell

    Press(SDL_SCANCODE_RETURN);  // editing starts from the value
    ExpectCell(box->x + 3, box->y);
    Type("de");
    ExpectCell(box->x + 5, box->y);
    Press(SDL_SCANCODE_BACKSPACE);
    ExpectCell(box->x + 4, box->y);
    Press(SDL_SCANCODE_RETURN);
    ExpectCell(box->x, box->y);
}

// A spin control's number is right-aligned: typing goes on just after it.
TEST_F(FocusCellTest, ASpinControlBeingEditedGivesTheCellAfterItsNumber) {
    TS_Window *window = tamber_test::NewBareWindow("Spin");
    int value = 5;
    TS_SpinControl *spin = TS_NewSpinControl(&value, 0, 100);
    TS_AddWidget(window, spin);
    TS_DrawDesktop();
    ExpectCell(spin->x, spin->y);  // its left arrow
    Press(SDL_SCANCODE_RETURN);
    Press(SDL_SCANCODE_4);
    ExpectCell(spin->x + static_cast<int>(spin->w) - 2, spin->y);
    EXPECT_EQ(tamber_test::ScreenText(spin->x + static_cast<int>(spin->w) - 3, spin->y, 1), "4");
    tamber_test::CloseWindows();  // while the value it confirms into lives
}

TEST_F(FocusCellTest, AnEmptyInputBoxGivesItsFirstCell) {
    TS_Window *window = tamber_test::NewBareWindow("Edit");
    std::string text;
    TS_InputBox *box = TS_NewInputBox(&text, 12);
    TS_AddWidget(window, box);
    TS_DrawDesktop();
    ExpectCell(box->x, box->y);
}

TEST_F(FocusCellTest, NoneOnceTheLastWindowHasClosed) {
    TS_Window *window = tamber_test::NewBareWindow("Gone");
    TS_AddWidget(window, TS_NewButton("Soon"));
    TS_DrawDesktop();
    ASSERT_TRUE(TS_FocusCell().has_value());
    TS_CloseWindow(window);
    TS_DrawDesktop();
    EXPECT_FALSE(TS_FocusCell().has_value());
}

}  // namespace
