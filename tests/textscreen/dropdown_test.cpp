/*
 * Drives dropdown lists through real windows with simulated keys and clicks. The fixture builds a
 * dialog whose dropdown is tied to a plain int and lies at a chosen cell, so that popup positions
 * can be stated as screen coordinates. Tests open the popup, pick or dismiss an entry, then check
 * the int, the signal counts and the number of open windows. Tests that open a dialog for each
 * case call TearDown themselves after each one, so it must leave no windows behind and bear being
 * run again by gtest at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::Click;
using tamber_test::DispatchKey;
using tamber_test::HeadlessScreen;
using tamber_test::PushClick;
using tamber_test::PushKey;
using tamber_test::ScreenText;

const char *const numbers[] = {"one", "two",    "three",  "four", "five", "six",  "seven", "eight", "nine",
                               "ten", "eleven", "twelve", "13th", "14th", "15th", "16th",  "17th",  "18th"};

// A dialog holding a dropdown list (of the first n names above) with a button four
// columns to its right, placed so that the dropdown lies at (x, y).
class DropdownTest : public tamber_test::ScreenTest {
  protected:
    // Opens the dialog with its dropdown at (x, y). The place of the dropdown inside the frame is
    // known only after a layout, so the window is laid out twice: once at a trial position, then
    // moved by the distance still missing.
    void Open(int n, int x, int y) {
        dialog = TS_NewWindow("Choose");
        dropdown = TS_NewDropdownList(&choice, const_cast<const char **>(numbers), n);
        button = TS_NewButton("Other");
        TS_AddWidget(dialog, TS_NewHorizBox(dropdown, TS_NewStrut(4, 1), button));
        TS_SignalConnect(dropdown, "changed", tamber_test::Count, &changed);
        TS_SignalConnect(button, "pressed", tamber_test::Count, &pressed);
        TS_SelectWidget(dialog, dropdown);
        // Place the frame so that the dropdown's cell lands where asked.
        TS_SetWindowPosition(dialog, TS_HORIZ_LEFT, TS_VERT_TOP, 10, 1);
        TS_LayoutWindow(dialog);
        // If the trial layout put the dropdown at column 12 and 30 is wanted, the frame moves from
        // 10 to 10 + 30 - 12 = 28.
        TS_SetWindowPosition(dialog, TS_HORIZ_LEFT, TS_VERT_TOP, 10 + x - dropdown->x, 1 + y - dropdown->y);
        TS_LayoutWindow(dialog);
        ASSERT_EQ(dropdown->x, x);
        ASSERT_EQ(dropdown->y, y);
    }

    TS_Window *dialog = nullptr;
    TS_DropdownList *dropdown = nullptr;
    TS_Button *button = nullptr;
    // The dropdown holds a pointer to this int, so tests set it directly to change the current
    // entry and read it to see what was chosen.
    int choice = 0;
    int changed = 0;
    int pressed = 0;
};

// The int is read again at each draw, so changing it needs no call to the widget. Indexes outside
// 0 to 4 show question marks. The width comes from the longest of the five names, "three", and
// shorter values are padded to it.
TEST_F(DropdownTest, ShowsTheSelectedValueOrQuestionMarks) {
    struct Case {
        int choice;
        const char *field;
    };
    const Case cases[] = {{0, "one  "}, {2, "three"}, {4, "five "}, {5, "???  "}, {-1, "???  "}};
    Open(5, 30, 10);
    EXPECT_EQ(dropdown->w, 5u);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.choice);
        choice = test.choice;
        TS_DrawDesktop();
        EXPECT_EQ(ScreenText(30, 10, 5), test.field);
    }
}

// "Größe" is seven bytes in UTF-8 but five code points, and the width must be the number of cells
// it fills.
TEST_F(DropdownTest, WidthCountsCodePoints) {
    const char *values[] = {"Größe", "ab"};
    TS_Window *window = TS_NewWindow(nullptr);
    TS_DropdownList *list = TS_NewDropdownList(&choice, values, 2);
    TS_AddWidget(window, list);
    TS_CalcWidgetSize(list);
    EXPECT_EQ(list->w, 5u);
    EXPECT_EQ(list->h, 1u);
}

// The frame goes at field row - 1 - entry, so that the current entry covers the field: 10 - 1 - 2
// = 7. The result is then held so that the frame stays within rows 1 to 23. Entry 12 at row 10
// would give -3 and becomes 1; entry 0 at row 20 would give 19, but 7 rows must end at row 23, so
// it becomes 17.
TEST_F(DropdownTest, PopupPlacement) {
    struct Case {
        const char *name;
        int n, choice, y;
        int frame_y;
        int entry_on_field;  // the entry drawn over the field, -1 for none
    };
    const Case cases[] = {
        {"current entry over the field", 5, 2, 10, 7, 2},
        {"would start above the screen", 15, 12, 10, 1, -1},
        {"would reach the bottom line", 5, 0, 20, 17, -1},
        {"just fits at the bottom", 5, 4, 20, 15, 4},
        {"out of range: centred", 5, 7, 10, 7, 2},
        {"negative: centred", 5, -1, 10, 7, 2},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        choice = test.choice;
        Open(test.n, 30, test.y);
        DispatchKey(SDL_SCANCODE_RETURN);
        ASSERT_EQ(TS_NumWindows(), 2);
        TS_Window *popup = TS_GetActiveWindow();
        TS_DrawDesktop();
        // Two columns left of the field, for the border and one blank column, so that the entries
        // line up with the field's text.
        EXPECT_EQ(popup->window_x, 28);
        EXPECT_EQ(popup->window_y, test.frame_y);
        EXPECT_EQ(popup->window_h, static_cast<unsigned>(test.n + 2));
        EXPECT_FALSE(popup->title.has_value());
        for (TS_Widget *action : popup->actions) {
            EXPECT_EQ(action, nullptr);
        }
        // Five cells are read but names may be shorter, so the comparison is cut to the length of
        // the name. An entry of -1 skips it.
        if (test.entry_on_field >= 0) {
            EXPECT_EQ(ScreenText(30, test.y, 5).substr(0, strlen(numbers[test.entry_on_field])),
                      numbers[test.entry_on_field]);
        }
        // The current entry is preselected.
        TS_Widget *selected = TS_GetSelectedWidget(popup);
        ASSERT_NE(selected, nullptr);
        // An index out of range selects the first entry, although the popup is then placed as if
        // the middle one were current.
        const int expected = test.choice >= 0 && test.choice < test.n ? test.choice : 0;
        EXPECT_EQ(static_cast<TS_Button *>(selected)->label, numbers[expected]);
        TearDown();
    }
}

// All cases start from entry 1. Confirming the current entry still counts as a change, so the
// signal comes once even though the value stays 1; escape leaves both alone.
TEST_F(DropdownTest, ChoosingAnEntry) {
    struct Case {
        const char *name;
        std::vector<SDL_Scancode> keys;
        int expected;
        int changed;
    };
    const Case cases[] = {
        {"down and enter", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 2, 1},
        {"the current entry again", {SDL_SCANCODE_RETURN}, 1, 1},
        {"up twice stops at the top", {SDL_SCANCODE_UP, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, 0, 1},
        {"escape", {SDL_SCANCODE_DOWN, SDL_SCANCODE_ESCAPE}, 1, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        choice = 1;
        changed = 0;
        Open(5, 30, 10);
        DispatchKey(SDL_SCANCODE_RETURN);
        ASSERT_EQ(TS_NumWindows(), 2);
        for (SDL_Scancode key : test.keys) {
            DispatchKey(key);
        }
        EXPECT_EQ(TS_NumWindows(), 1);
        EXPECT_EQ(TS_GetActiveWindow(), dialog);
        EXPECT_EQ(choice, test.expected);
        EXPECT_EQ(changed, test.changed);
        TearDown();
    }
}

TEST_F(DropdownTest, ClicksWithThePopupOpen) {
    // The popup of 5 entries with entry 1 current, for a dropdown at (30, 10): frame
    // (28, 8), entries at x 30, rows 9-13, content 5 x 6 from (30, 8).
    struct Case {
        const char *name;
        int x, y;
        bool stays_open;
        int expected;
    };
    // Entry i lies in row 9 + i, so row 12 is entry 3. A position of -1 stands for the dialog's
    // button, whose place is known only after Open. Column 35 is 30 + 5 and row 14 is 8 + 6, the
    // first cells past the content: clicks there keep the popup open, while one on the left border
    // closes it.
    const Case cases[] = {
        {"an entry", 31, 12, false, 3},
        {"the first entry", 30, 9, false, 0},
        {"outside, on the dialog's button", -1, -1, false, 1},
        {"outside, far away", 70, 20, false, 1},
        {"left of the entries", 28, 11, false, 1},
        {"just right of the content", 35, 11, true, 1},
        {"just below the content", 31, 14, true, 1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        choice = 1;
        changed = 0;
        pressed = 0;
        Open(5, 30, 10);
        Click(dropdown->x, dropdown->y);
        ASSERT_EQ(TS_NumWindows(), 2);
        TS_Window *popup = TS_GetActiveWindow();
        // Layout sets the popup's position and size, so it has to run before they are compared.
        TS_LayoutWindow(popup);
        ASSERT_EQ(popup->x, 30);
        ASSERT_EQ(popup->y, 8);
        ASSERT_EQ(popup->w, 5u);
        ASSERT_EQ(popup->h, 6u);
        if (test.x < 0) {
            Click(button->x, button->y);
        } else {
            Click(test.x, test.y);
        }
        EXPECT_EQ(TS_NumWindows(), test.stays_open ? 2 : 1);
        EXPECT_EQ(choice, test.expected);
        // Starting from 1, any other expected value means that an entry was picked, which gives
        // exactly one signal.
        EXPECT_EQ(changed, test.expected != 1 ? 1 : 0);
        EXPECT_EQ(pressed, 0);  // nothing reaches the dialog below
        TearDown();
    }
}

TEST_F(DropdownTest, OnlyTheLeftButtonOpensThePopup) {
    Open(5, 30, 10);
    Click(dropdown->x, dropdown->y, SDL_BUTTON_RIGHT);
    EXPECT_EQ(TS_NumWindows(), 1);
    // The same cell with the left button shows that the first click failed because of its button,
    // not its position.
    Click(dropdown->x, dropdown->y);
    EXPECT_EQ(TS_NumWindows(), 2);
}

// A "changed" handler may close the dialog holding the dropdown.
TEST_F(DropdownTest, ChangedHandlerMayCloseTheDialog) {
    // The handler closes the dialog while the dropdown is still in the middle of its own signal,
    // so the dropdown's code must not rely on the dialog afterwards. The choice must still arrive:
    // down from entry 0 gives 1.
    Open(5, 30, 10);
    TS_SignalConnect(
        dropdown, "changed", [](TS_Widget *, void *w) { TS_CloseWindow(static_cast<TS_Window *>(w)); },
        dialog);
    DispatchKey(SDL_SCANCODE_RETURN);
    DispatchKey(SDL_SCANCODE_DOWN);
    DispatchKey(SDL_SCANCODE_RETURN);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(TS_NumWindows(), 0);
}

}  // namespace
