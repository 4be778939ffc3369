/*
 * Checks how a TS_ScrollPane sizes itself, draws, scrolls, and passes keys, clicks and focus to
 * the widget inside it, using a headless screen. Most tests build a table of rows, put it in a
 * pane through the fixture's Open(), send keys, wheel turns or clicks, and redraw before comparing
 * the offsets or the screen text. The fixture's window and pane pointers are shared by its
 * helpers, so Open() must run before Keys() or SelectedLabel(). Tests that loop over cases open a
 * fresh window for each case and close it at the end of the pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::Click;
using tamber_test::HeadlessScreen;
using tamber_test::MoveMouseToCell;
using tamber_test::PushClick;
using tamber_test::PushWheel;
using tamber_test::ScreenText;

// A one-column table of the given rows, each a button (or a label) "row N", at least
// width columns wide.
TS_Table *RowsTable(int rows, int width, bool buttons = true) {
    TS_Table *table = TS_NewTable(1);
    TS_SetColumnWidths(table, width);
    for (int i = 0; i < rows; ++i) {
        std::string name = "row " + std::to_string(i);
        // The casts give both branches the same type, which the conditional operator needs because
        // the two constructors return different pointer types.
        TS_AddWidget(table, buttons ? static_cast<TS_Widget *>(TS_NewButton(name.c_str()))
                                    : static_cast<TS_Widget *>(TS_NewLabel(name.c_str())));
    }
    return table;
}

// A window at the top left, without actions, holding only the pane.
class ScrollPaneTest : public tamber_test::ScreenTest {
  protected:
    // w and h are the size of the viewport; bars are added outside it. The draw at the end lets a
    // test read the pane's position and size as soon as this returns.
    void Open(int w, int h, TS_Widget *child) {
        window = tamber_test::NewBareWindow("Scroll");
        pane = TS_NewScrollPane(w, h, child);
        TS_AddWidget(window, pane);
        TS_DrawDesktop();
    }

    // Each key, then a refresh as the event loop makes.
    void Keys(const std::vector<KeyCode> &keys) {
        for (KeyCode key : keys) {
            TS_WindowKeyPress(window, key);
            TS_DrawDesktop();
        }
    }

    // Works only when the pane's child is a table whose selected widget is a button, because both
    // casts are unchecked. Tables of labels must not be used with it.
    std::string SelectedLabel() {
        TS_Widget *selected = TS_GetSelectedWidget(static_cast<TS_Table *>(pane->child));
        return selected != nullptr ? static_cast<TS_Button *>(selected)->label : "(none)";
    }

    // Both are replaced by every Open(), so in a loop they refer to the window of the current
    // case.
    TS_Window *window = nullptr;
    TS_ScrollPane *pane = nullptr;
};

// Sizes panes directly, without a window. A vertical bar adds one column and a horizontal bar one
// row: 70 by 10 around a 60 by 25 child becomes 71 by 10. The child is also stretched to at least
// the viewport, here from 60 to 70 columns. A pane size of zero or less takes the child's size, so
// width 0 around 30 columns gives 30, plus 1 for the bar.
TEST_F(ScrollPaneTest, SizeAndBars) {
    struct Case {
        const char *name;
        int pane_w, pane_h, child_w, child_h;
        unsigned int w, h;
        unsigned int child_final_w, child_final_h;
    };
    const Case cases[] = {
        {"taller child: vertical bar only", 70, 10, 60, 25, 71, 10, 70, 25},
        {"wider child: horizontal bar only", 20, 5, 30, 3, 20, 6, 30, 5},
        {"larger child: both bars", 20, 5, 30, 10, 21, 6, 30, 10},
        {"smaller child fills the viewport", 20, 5, 10, 3, 20, 5, 20, 5},
        {"width follows the child", 0, 5, 30, 10, 31, 5, 30, 10},
        {"both follow the child", -1, 0, 30, 10, 30, 10, 30, 10},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TS_Strut *child = TS_NewStrut(test.child_w, test.child_h);
        TS_ScrollPane *p = TS_NewScrollPane(test.pane_w, test.pane_h, child);
        EXPECT_EQ(child->parent, p);
        TS_CalcWidgetSize(p);
        EXPECT_EQ(p->w, test.w);
        EXPECT_EQ(p->h, test.h);
        EXPECT_EQ(child->w, test.child_final_w);
        EXPECT_EQ(child->h, test.child_final_h);
        TS_DestroyWidget(p);
    }
}

// Six rows in a four-row viewport leave a range of 2. The bar has two track cells between its
// arrows, so the thumb is on the first at offset 0 and on the second at offset 2.
TEST_F(ScrollPaneTest, DrawsTheViewportAndTheBar) {
    Open(10, 4, RowsTable(6, 5, false));
    EXPECT_EQ(ScreenText(pane->x, pane->y, 11, 4),
              "row 0     ↑\n"
              "row 1     █\n"
              "row 2     ▒\n"
              "row 3     ↓");
    // Rows outside the viewport are clipped away.
    for (int y = 0; y < TS_SCREEN_H; ++y) {
        EXPECT_EQ(ScreenText(y).find("row 4"), std::string::npos) << "row " << y;
    }
    // Labels cannot be selected, so each key scrolls the pane by one row instead of moving a
    // selection.
    Keys({KC_DOWN, KC_DOWN});
    EXPECT_EQ(pane->y_offset, 2);
    EXPECT_EQ(ScreenText(pane->x, pane->y, 11, 4),
              "row 2     ↑\n"
              "row 3     ▒\n"
              "row 4     █\n"
              "row 5     ↓");
}

// A row of a long list that counts how often it is drawn.
struct CountedRow : TS_Widget {
    int draws = 0;
};

const TS_WidgetClass counted_row_class = {
    .selectable = nullptr,
    .size_calc =
        [](TS_Widget *widget) {
            // One line per row makes the scroll offset equal to the index of the first visible
            // row.
            widget->w = 5;
            widget->h = 1;
        },
    .draw = [](TS_Widget *widget) { ++static_cast<CountedRow *>(widget)->draws; },
    .key_press = nullptr,
    .destroy = nullptr,
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = nullptr,
};

// However long the table, a redraw draws only the rows the viewport shows.
TEST_F(ScrollPaneTest, DrawsOnlyTheRowsInView) {
    TS_Table *table = TS_NewTable(1);
    std::vector<CountedRow *> rows;
    for (int i = 0; i < 1000; ++i) {
        rows.push_back(new CountedRow);
        TS_InitWidget(rows.back(), &counted_row_class);
        TS_AddWidget(table, rows.back());
    }
    Open(10, 4, table);
    // Set directly rather than by keys; 500 is within the range of 1000 - 4 = 996, so the redraw
    // keeps it.
    pane->y_offset = 500;
    // Open() has already drawn once, so the counts are cleared to leave only the draw at offset
    // 500.
    for (CountedRow *row : rows) {
        row->draws = 0;
    }
    TS_DrawDesktop();
    std::vector<int> drawn;
    for (int i = 0; i < 1000; ++i) {
        if (rows[i]->draws > 0) {
            drawn.push_back(i);
        }
    }
    EXPECT_EQ(drawn, (std::vector<int>{500, 501, 502, 503}));
}

// With selectable rows, keys move the selection and the pane scrolls just far enough to show it.
// Ten downs select row 10, which needs offset 1 in a ten-row viewport. Page up from row 18 at
// offset 9 selects row 9, already the top visible row, so the offset stays at 9.
TEST_F(ScrollPaneTest, KeepsTheSelectionInView) {
    struct Case {
        const char *name;
        std::vector<KeyCode> keys;
        const char *selected;
        int y_offset;
    };
    const std::vector<KeyCode> ten_down(10, KC_DOWN);
    const Case cases[] = {
        {"page down: about nine rows, still in view", {KC_PGDN}, "row 9", 0},
        {"page down twice scrolls it into view", {KC_PGDN, KC_PGDN}, "row 18", 9},
        {"page down at the end", {KC_PGDN, KC_PGDN, KC_PGDN, KC_PGDN}, "row 24", 15},
        {"page up returns", {KC_PGDN, KC_PGDN, KC_PGUP}, "row 9", 9},
        {"page up to the top", {KC_PGDN, KC_PGDN, KC_PGUP, KC_PGUP}, "row 0", 0},
        {"down past the bottom edge", ten_down, "row 10", 1},
        {"tab past the bottom edge", std::vector<KeyCode>(12, KC_TAB), "row 12", 3},
        {"up at the top", {KC_UP}, "row 0", 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Open(70, 10, RowsTable(25, 60));
        EXPECT_EQ(pane->w, 71u);
        EXPECT_EQ(pane->h, 10u);
        Keys(test.keys);
        EXPECT_EQ(SelectedLabel(), test.selected);
        EXPECT_EQ(pane->y_offset, test.y_offset);
        // The widget's y is its place on the screen after scrolling, so it can be compared with
        // the pane's own rows.
        TS_Widget *selected = TS_GetSelectedWidget(static_cast<TS_Table *>(pane->child));
        EXPECT_GE(selected->y, pane->y);
        EXPECT_LT(selected->y, pane->y + 10);
        EXPECT_TRUE(selected->focused);
        TS_CloseWindow(window);
    }
}

// Without a selection a page is the full ten rows, and offsets stop at 25 - 10 = 15. Two page
// downs therefore reach 15, not 20, and a page up from there gives 5.
TEST_F(ScrollPaneTest, ScrollsAReadOnlyChild) {
    struct Case {
        const char *name;
        std::vector<KeyCode> keys;
        int y_offset;
        // Result of the last key only: 1 if it scrolled the pane, 0 if the offset could not
        // change.
        int handled_last;
    };
    const Case cases[] = {
        {"down", {KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN}, 5, 1},
        {"up", {KC_DOWN, KC_DOWN, KC_UP}, 1, 1},
        {"up at the top", {KC_UP}, 0, 0},
        {"page down", {KC_PGDN}, 10, 1},
        {"page down to the end", {KC_PGDN, KC_PGDN}, 15, 1},
        {"page down at the end", {KC_PGDN, KC_PGDN, KC_PGDN}, 15, 0},
        {"page up", {KC_PGDN, KC_PGDN, KC_PGUP}, 5, 1},
        {"no horizontal bar", {KC_RIGHT}, 0, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Open(70, 10, RowsTable(25, 60, false));
        EXPECT_EQ(TS_SelectableWidget(pane), 1);  // labels only, but it can scroll
        int handled = 0;
        for (KeyCode key : test.keys) {
            // Sent straight to the pane because Keys() drops the result, which is checked below.
            handled = TS_WidgetKeyPress(pane, key);
            TS_DrawDesktop();
        }
        EXPECT_EQ(pane->y_offset, test.y_offset);
        EXPECT_EQ(handled, test.handled_last);
        TS_CloseWindow(window);
    }
}

TEST_F(ScrollPaneTest, ScrollsSideways) {
    Open(20, 3, RowsTable(2, 50, false));
    EXPECT_EQ(pane->h, 4u);  // a horizontal bar
    Keys({KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_LEFT});
    EXPECT_EQ(pane->x_offset, 2);
    EXPECT_EQ(pane->y_offset, 0);
}

// Each wheel step scrolls three cells, limited to the range: six steps down would be 18 but stop
// at 15. When only a horizontal bar exists, the wheel moves x_offset instead.
TEST_F(ScrollPaneTest, Wheel) {
    struct Case {
        const char *name;
        int pane_w, pane_h, rows, width;
        std::vector<int> wheel;  // > 0 up, < 0 down
        int x_offset, y_offset;
    };
    const Case cases[] = {
        {"child fits: nothing", 70, 10, 5, 20, {-1, -1}, 0, 0},
        {"down", 70, 10, 25, 60, {-1, -1}, 0, 6},
        {"down to the end", 70, 10, 25, 60, {-1, -1, -1, -1, -1, -1}, 0, 15},
        {"up again", 70, 10, 25, 60, {-1, -1, -1, 1}, 0, 6},
        {"up at the top", 70, 10, 25, 60, {1}, 0, 0},
        {"only a horizontal bar: sideways", 20, 3, 2, 50, {-1}, 3, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Open(test.pane_w, test.pane_h, RowsTable(test.rows, test.width, false));
        // The pointer must be over the viewport before the wheel turns, so the move is dispatched
        // first.
        MoveMouseToCell(pane->x + 1, pane->y + 1);
        TS_DispatchEvents();
        for (int amount : test.wheel) {
            PushWheel(amount);
            TS_DispatchEvents();
            TS_DrawDesktop();
        }
        EXPECT_EQ(pane->x_offset, test.x_offset);
        EXPECT_EQ(pane->y_offset, test.y_offset);
        TS_CloseWindow(window);
    }
}

TEST_F(ScrollPaneTest, ClicksOnTheBars) {
    struct Case {
        const char *name;
        bool vertical;
        int position;  // ry on the vertical bar, rx on the horizontal one
        // Offset before the click. The track case at position 1 starts from 7, so that reaching 0
        // shows a real change.
        int start;
        // Arrows move by one. On the track, the first cell means offset 0 and the last the full
        // range, with rounding between: position 5 gives (5 - 1) * 15 / 7 = 8.57, so 9, and
        // horizontal position 10 gives 9 * 30 / 17 = 15.9, so 16.
        int expected;
    };
    // A 10-row pane over 25 rows (range 15); a 20-column pane over 50 columns (range 30).
    const Case cases[] = {
        {"track at 5", true, 5, 0, 9},
        {"track at 1", true, 1, 7, 0},
        {"track at 8", true, 8, 0, 15},
        {"up arrow", true, 0, 5, 4},
        {"up arrow at the top", true, 0, 0, 0},
        {"down arrow", true, 9, 5, 6},
        {"down arrow at the end", true, 9, 15, 15},
        {"left arrow", false, 0, 5, 4},
        {"right arrow", false, 19, 5, 6},
        {"horizontal track at 10", false, 10, 0, 16},
        {"horizontal track at 18", false, 18, 0, 30},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        if (test.vertical) {
            Open(70, 10, RowsTable(25, 60, false));
            pane->y_offset = test.start;
            TS_DrawDesktop();
            // The viewport fills columns 0 to 69, so the bar is at column 70.
            Click(pane->x + 70, pane->y + test.position);
            TS_DrawDesktop();
            EXPECT_EQ(pane->y_offset, test.expected);
        } else {
            Open(20, 3, RowsTable(2, 50, false));
            pane->x_offset = test.start;
            TS_DrawDesktop();
            Click(pane->x + test.position, pane->y + 3);
            TS_DrawDesktop();
            EXPECT_EQ(pane->x_offset, test.expected);
        }
        TS_CloseWindow(window);
    }
}

TEST_F(ScrollPaneTest, ClicksInTheViewportReachTheChild) {
    Open(70, 10, RowsTable(25, 60));
    // The handler has no captures, so it writes through the pointer given at connection. The value
    // stays -1 until row 7 is pressed.
    int pressed = -1;
    TS_Table *table = static_cast<TS_Table *>(pane->child);
    // Row 7 is the ninth cell: the column-width row comes first.
    TS_SignalConnect(
        table->widgets[8], "pressed", [](TS_Widget *, void *p) { *static_cast<int *>(p) = 7; }, &pressed);
    Keys({KC_PGDN, KC_PGDN});  // offset 9: row 7 is hidden, row 16 shows on row 7
    Click(pane->x + 3, pane->y + 7);
    EXPECT_EQ(pressed, -1);
    EXPECT_EQ(SelectedLabel(), "row 16");
    // The click left row 16 selected, so two pages of nine go to row 7 and then row 0, which
    // brings the offset back to 0.
    Keys({KC_PGUP, KC_PGUP});
    Click(pane->x + 3, pane->y + 7);
    EXPECT_EQ(pressed, 7);
    EXPECT_EQ(SelectedLabel(), "row 7");
}

// A tiny bar has arrows but no track; clicks between them do nothing.
TEST_F(ScrollPaneTest, ThreeRowBarHasNoTrack) {
    Open(70, 3, RowsTable(25, 60, false));
    Click(pane->x + 70, pane->y + 1);
    TS_DrawDesktop();
    EXPECT_EQ(pane->y_offset, 0);
    // Row 2 of the bar is the down arrow, which scrolls by one.
    Click(pane->x + 70, pane->y + 2);
    TS_DrawDesktop();
    EXPECT_EQ(pane->y_offset, 1);
}

// The table has a selected row from the start, but that row is focused only once the pane is.
// Moving down from the button gives focus to the pane and its selected row together.
TEST_F(ScrollPaneTest, FocusReachesTheChild) {
    window = TS_NewWindow("Scroll");
    TS_Button *above = TS_NewButton("above");
    TS_Table *table = RowsTable(3, 10);
    pane = TS_NewScrollPane(20, 2, table);
    TS_AddWidgets(window, above, pane);
    TS_SelectWidget(window, above);
    TS_DrawDesktop();
    TS_Widget *first = TS_GetSelectedWidget(table);
    // Stops the test here on null, since the next lines dereference the pointer.
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->focused);
    TS_WindowKeyPress(window, KC_DOWN);
    EXPECT_TRUE(pane->focused);
    EXPECT_TRUE(first->focused);
    EXPECT_FALSE(above->focused);
}

}  // namespace
