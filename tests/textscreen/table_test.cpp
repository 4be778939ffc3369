/*
 * Checks how a table stores its cells, sizes and places them, moves its selection and passes on
 * keys, clicks and focus. The cells lie row by row in one vector whose first row holds a strut per
 * column for the column widths, so added widgets start at row 1 in both indices and selections.
 * Probe widgets with a fixed natural size stand in the cells where a test needs exact rectangles
 * or a log of calls. Sizes must be calculated before a layout, and a layout before reading
 * positions. The table owns the widgets added to it, so a test destroys the table and, besides it,
 * only widgets that were never added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_steps.h"
#include "headless_screen.h"
#include "screen_text.h"
#include "textscreen.h"

namespace {

using tamber_test::HeadlessScreen;
using tamber_test::ScreenText;

// A widget of a fixed size that records what the table does to it.
struct Probe : TS_Widget {
    // The size the probe asks for. The table may stretch w and h beyond it, so the wish is kept
    // apart from the result.
    unsigned int natural_w = 1, natural_h = 1;
    int selectable = 1;
    std::vector<std::string> *log = nullptr;
    std::string name;
    // Counts the size requests, so a test can tell a reused size from a fresh calculation.
    int size_calcs = 0;
};

// Writes the natural size over whatever the last layout left in w and h, so stretching does not
// build up from one layout to the next.
void ProbeSizeCalc(TS_Widget *widget) {
    auto *probe = static_cast<Probe *>(widget);
    ++probe->size_calcs;
    probe->w = probe->natural_w;
    probe->h = probe->natural_h;
}

void ProbeDraw(TS_Widget *) {}

int ProbeSelectable(TS_Widget *widget) {
    return static_cast<Probe *>(widget)->selectable;
}

// Logs the coordinates as received, which shows whether the table changes them on the way, and
// returns 1 to report the press as taken.
int ProbeMousePress(TS_Widget *widget, int x, int y, KeyCode button) {
    auto *probe = static_cast<Probe *>(widget);
    if (probe->log != nullptr) {
        probe->log->push_back("click " + probe->name + " " + std::to_string(x) + "," + std::to_string(y) +
                              " " + std::to_string(button));
    }
    return 1;
}

void ProbeFocus(TS_Widget *widget, int focused) {
    auto *probe = static_cast<Probe *>(widget);
    if (probe->log != nullptr) {
        probe->log->push_back((focused ? "focus " : "blur ") + probe->name);
    }
}

// There is no key handler, so arrows and Tab sent to a table with a probe selected are left to the
// table.
const TS_WidgetClass probe_class = {
    .selectable = ProbeSelectable,
    .size_calc = ProbeSizeCalc,
    .draw = ProbeDraw,
    .key_press = nullptr,
    .destroy = nullptr,
    .mouse_press = ProbeMousePress,
    .layout = nullptr,
    .focus_change = ProbeFocus,
};

// With no log given, the probe records no clicks or focus changes. The caller owns the result
// until it is added to a table.
Probe *NewProbe(unsigned int w, unsigned int h, int selectable = 1, const std::string &name = "",
                std::vector<std::string> *log = nullptr) {
    auto *probe = new Probe;
    TS_InitWidget(probe, &probe_class);
    probe->natural_w = w;
    probe->natural_h = h;
    probe->selectable = selectable;
    probe->name = name;
    probe->log = log;
    return probe;
}

// Sizes and places the table at (x, y) as a parent would.
void Place(TS_Table *table, int x, int y) {
    // The layout hands out the space that this call works out, so it has to run first. Tests that
    // imitate a wider parent set w between the two calls and therefore do not use this helper.
    TS_CalcWidgetSize(table);
    table->x = x;
    table->y = y;
    TS_LayoutWidget(table);
}

struct Rect {
    int x, y;
    unsigned int w, h;
};

void ExpectRect(const TS_Widget *widget, Rect expected) {
    EXPECT_EQ(widget->x, expected.x);
    EXPECT_EQ(widget->y, expected.y);
    EXPECT_EQ(widget->w, expected.w);
    EXPECT_EQ(widget->h, expected.h);
}

// Destroys the table and the widgets in it when the test ends, also when a failed ASSERT returns
// early.
struct TableGuard {
    TS_Table *table;
    ~TableGuard() { TS_DestroyWidget(table); }
};

// The struts keep the row of column widths from being empty, but with no width or height of their
// own they add nothing to the size.
TEST(TableBuildTest, NewTableHoldsOneZeroStrutPerColumn) {
    TS_Table *table = TS_NewTable(3);
    TableGuard guard{table};
    ASSERT_EQ(table->widgets.size(), 3u);
    for (TS_Widget *cell : table->widgets) {
        ASSERT_TRUE(TS_TableCellIsWidget(cell));
        EXPECT_EQ(cell->widget_class, &ts_strut_class);
        EXPECT_EQ(cell->parent, table);
    }
    TS_CalcWidgetSize(table);
    EXPECT_EQ(table->w, 0u);
    EXPECT_EQ(table->h, 0u);
}

// The markers share the cell vector with real pointers, so code must ask TS_TableCellIsWidget
// before it dereferences a cell. A null cell is no widget either.
TEST(TableBuildTest, MarkersAreDistinctAndNeverWidgets) {
    TS_Widget *markers[] = {TS_TABLE_OVERFLOW_RIGHT, TS_TABLE_OVERFLOW_DOWN, TS_TABLE_EMPTY, TS_TABLE_EOL};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(TS_TableCellIsWidget(markers[i]));
        for (int j = i + 1; j < 4; ++j) {
            EXPECT_NE(markers[i], markers[j]);
        }
    }
    EXPECT_FALSE(TS_TableCellIsWidget(nullptr));
}

// The end-of-line marker fills the rest of the row with overflow cells, so "a" spans both columns.
// The empty marker is stored as a null cell; it needs a value of its own in the call because a
// plain null ends the argument list.
TEST(TableBuildTest, EmptyAndEndOfLine) {
    TS_Table *table = TS_NewTable(2);
    TableGuard guard{table};
    TS_AddWidget(table, TS_TABLE_EOL);  // at a row start: nothing
    EXPECT_EQ(table->widgets.size(), 2u);
    TS_Label *a = TS_NewLabel("a");
    TS_AddWidgets(table, a, TS_TABLE_EOL, TS_TABLE_EMPTY, TS_NewLabel("b"), nullptr);
    ASSERT_EQ(table->widgets.size(), 6u);
    EXPECT_EQ(table->widgets[2], a);
    EXPECT_EQ(a->parent, table);
    EXPECT_EQ(table->widgets[3], TS_TABLE_OVERFLOW_RIGHT);
    EXPECT_EQ(table->widgets[4], nullptr);
    EXPECT_EQ(table->widgets[5]->widget_class, &ts_label_class);
}

// The size 2 is one strut plus "x". The label behind the null never gets an owner, so the test
// destroys it itself.
TEST(TableBuildTest, AddWidgetsStopsAtTheFirstNull) {
    TS_Label *after = TS_NewLabel("never added");
    TS_Table *table = TS_MakeTable(1, TS_NewLabel("x"), nullptr, after);
    TableGuard guard{table};
    EXPECT_EQ(table->widgets.size(), 2u);
    TS_DestroyWidget(after);
}

// The second separator takes over the row of the first instead of starting another: 2 struts, 2
// cells for the label's row and 2 for the separator's make 6 cells, where two separator rows would
// make 8.
TEST(TableBuildTest, ConsecutiveSeparatorsCollapseIntoTheLast) {
    TS_Table *table = TS_NewTable(2);
    TableGuard guard{table};
    TS_Label *label = TS_NewLabel("x");
    TS_Separator *first = TS_NewSeparator("First");
    TS_Separator *second = TS_NewSeparator("Second");
    TS_AddWidgets(table, label, first, second);
    // Row 1: the label padded; row 2: the second separator alone.
    std::vector<TS_Widget *> expected = {
        table->widgets[0],      table->widgets[1], label, TS_TABLE_OVERFLOW_RIGHT, second,
        TS_TABLE_OVERFLOW_RIGHT};
    EXPECT_EQ(table->widgets, expected);
    EXPECT_EQ(second->parent, table);
}

// The row with "a" and an empty cell is one short, so index 5 is padded before the separator
// starts at index 6 and spans the three columns.
TEST(TableBuildTest, SeparatorAfterOtherContentTakesItsOwnRow) {
    TS_Table *table = TS_NewTable(3);
    TableGuard guard{table};
    TS_Separator *separator = TS_NewSeparator(nullptr);
    TS_Label *a = TS_NewLabel("a");
    TS_AddWidgets(table, a, TS_TABLE_EMPTY, separator);
    ASSERT_EQ(table->widgets.size(), 9u);
    EXPECT_EQ(table->widgets[5], TS_TABLE_OVERFLOW_RIGHT);
    EXPECT_EQ(table->widgets[6], separator);
    EXPECT_EQ(table->widgets[7], TS_TABLE_OVERFLOW_RIGHT);
    EXPECT_EQ(table->widgets[8], TS_TABLE_OVERFLOW_RIGHT);
    // An empty cell stops the collapsing scan: a second separator gets another row.
    TS_AddWidgets(table, TS_TABLE_EMPTY, TS_NewSeparator("b"));
    EXPECT_EQ(table->widgets[6], separator);
    // The empty cell lands at index 9, padding fills 10 and 11, and the new separator takes 12 to
    // 14, which makes 15 cells.
    EXPECT_EQ(table->widgets.size(), 15u);
}

// Three widgets give three columns, so there are 3 struts and 3 labels. Index 4 is "cde", which
// starts at 4 + 2 = 6, right behind "ab".
TEST(TableBuildTest, HorizBoxHasOneColumnPerWidget) {
    TS_Table *box = TS_NewHorizBox(TS_NewLabel("ab"), TS_NewLabel("cde"), TS_NewLabel("f"), nullptr);
    TableGuard guard{box};
    EXPECT_EQ(box->columns, 3);
    EXPECT_EQ(box->widgets.size(), 6u);
    Place(box, 4, 2);
    ExpectRect(box->widgets[4], {6, 2, 3, 1});
    EXPECT_EQ(box->w, 6u);
}

TEST(TableSizeTest, SpanAcrossColumnsWidensTheFirstColumn) {
    // A spans both columns of row 1; B and C are the single cells of row 2.
    TS_Table *table = TS_NewTable(2);
    TableGuard guard{table};
    Probe *a = NewProbe(10, 1), *b = NewProbe(3, 1), *c = NewProbe(4, 2);
    TS_AddWidgets(table, a, TS_TABLE_OVERFLOW_RIGHT, b, c);
    Place(table, 1, 1);
    // Columns of 3 and 4 give 7, and the 3 cells that the spanning widget still lacks all go to
    // column 0. That puts c at 1 + 6 = 7. Row 2 is as high as c, so b is stretched to 6 by 2.
    EXPECT_EQ(table->w, 10u);  // column 0 grew from 3 to 6
    EXPECT_EQ(table->h, 3u);
    ExpectRect(a, {1, 1, 10, 1});
    ExpectRect(b, {1, 2, 6, 2});
    ExpectRect(c, {7, 2, 4, 2});
}

// A span is a rectangle: a widget in any of its rows limits the columns for the whole span. Column
// 1 then only has to hold c, so the widths are 2, 1 and 5, and the table is 8 wide.
TEST(TableSizeTest, SpanDownAndNarrowing) {
    // A covers two rows and two columns, except where row 2 holds a widget of its own.
    TS_Table *table = TS_NewTable(3);
    TableGuard guard{table};
    Probe *a = NewProbe(2, 2), *b = NewProbe(5, 1), *c = NewProbe(1, 1), *d = NewProbe(3, 1);
    TS_AddWidgets(table, a, TS_TABLE_OVERFLOW_RIGHT, b, TS_TABLE_OVERFLOW_DOWN, c, d);
    Place(table, 0, 0);
    // Row 2's c narrows a to column 0 alone; a's height 2 is split over rows 1 and 2.
    ExpectRect(a, {0, 0, 2, 2});
    ExpectRect(c, {2, 1, 1, 1});
    ExpectRect(b, {3, 0, 5, 1});
    ExpectRect(d, {3, 1, 5, 1});
    EXPECT_EQ(table->w, 8u);
    EXPECT_EQ(table->h, 2u);
}

// The two rows need 1 each, and the 3 lines that a still lacks go to the first row. It becomes 4
// high, b fills it, and c starts at y 4.
TEST(TableSizeTest, TallSpanningWidgetGrowsItsFirstRow) {
    TS_Table *table = TS_NewTable(2);
    TableGuard guard{table};
    Probe *a = NewProbe(1, 5), *b = NewProbe(1, 1), *c = NewProbe(1, 1);
    TS_AddWidgets(table, a, b, TS_TABLE_OVERFLOW_DOWN, c);
    Place(table, 0, 0);
    EXPECT_EQ(table->h, 5u);
    ExpectRect(a, {0, 0, 1, 5});
    ExpectRect(b, {1, 0, 1, 4});
    ExpectRect(c, {1, 4, 1, 1});
}

TEST(TableSizeTest, SetColumnWidthsSetsMinimumWidths) {
    TS_Table *table = TS_NewTable(2);
    TableGuard guard{table};
    Probe *a = NewProbe(3, 1), *b = NewProbe(2, 1), *c = NewProbe(8, 1);
    TS_AddWidgets(table, a, b);
    TS_SetColumnWidths(table, 20, 5);
    Place(table, 0, 0);
    EXPECT_EQ(table->w, 25u);
    ExpectRect(a, {0, 0, 20, 1});  // the column-width row has no height
    ExpectRect(b, {20, 0, 5, 1});
    // A wider widget still wins over the minimum.
    TS_AddWidgets(table, TS_TABLE_EMPTY, c);
    Place(table, 0, 0);
    EXPECT_EQ(table->w, 28u);
}

// A single column takes the full width given by the parent. The button fills all 30 cells, while
// centred and right-aligned labels keep their natural width and are shifted.
TEST(TableLayoutTest, SingleColumnStretchesAndAligns) {
    TS_Table *table = TS_NewTable(1);
    TableGuard guard{table};
    TS_Button *button = TS_NewButton("OK");
    TS_Label *centred = TS_NewLabel("Hello");
    TS_Label *right = TS_NewLabel("End");
    TS_Separator *separator = TS_NewSeparator("Sep");
    TS_SetWidgetAlign(centred, TS_ALIGN_CENTER);
    TS_SetWidgetAlign(right, TS_ALIGN_RIGHT);
    TS_SetWidgetAlign(separator, TS_ALIGN_RIGHT);
    TS_AddWidgets(table, button, centred, right, separator);
    TS_CalcWidgetSize(table);
    table->x = 10;
    table->y = 3;
    table->w = 30;  // the parent's width
    TS_LayoutWidget(table);
    ExpectRect(button, {10, 3, 30, 1});
    // The spare width is 30 - 5 = 25, and half of it is rounded down to 12.
    ExpectRect(centred, {10 + 12, 4, 5, 1});
    ExpectRect(right, {10 + 27, 5, 3, 1});
    ExpectRect(separator, {10, 6, 30, 1});  // alignment does not move a separator
}

// The buttons keep their natural widths 1 and 2 although the table is given 40; the rest stays
// unused.
TEST(TableLayoutTest, SeveralColumnsNeverStretch) {
    TS_Table *table = TS_NewTable(2);
    TableGuard guard{table};
    TS_Button *a = TS_NewButton("A"), *b = TS_NewButton("BB");
    TS_AddWidgets(table, a, b);
    TS_CalcWidgetSize(table);
    table->w = 40;
    TS_LayoutWidget(table);
    EXPECT_EQ(a->w, 1u);
    EXPECT_EQ(b->w, 2u);
}

// A window's layout asks a nested table for its size once per level above it; within one
// layout the cells are sized once, and the next layout sees what changed since.
TEST(TableLayoutTest, OneLayoutSizesTheCellsOnceAndTheNextSeesChanges) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    Probe *probe = NewProbe(2, 1);
    TS_Window *window = TS_NewWindow("Nested");
    TS_AddWidget(window, TS_NewHorizBox(TS_NewScrollPane(20, 3, TS_NewHorizBox(probe, TS_NewButton("B")))));
    TS_LayoutWindow(window);
    EXPECT_EQ(probe->size_calcs, 1);
    EXPECT_EQ(probe->w, 2u);
    // No table is told of this change. A size remembered from the first layout must therefore not
    // outlive it, or the probe would stay 2 wide.
    probe->natural_w = 5;
    TS_LayoutWindow(window);
    EXPECT_EQ(probe->size_calcs, 2);
    EXPECT_EQ(probe->w, 5u);
    TS_CloseWindow(window);
}

TEST(TableLayoutTest, CentredMultiLineLabel) {
    // The table centres the label in its cell; the label centres its short line.
    TS_Table *table = TS_NewTable(1);
    TableGuard guard{table};
    TS_Label *label = TS_NewLabel("Line one\nsecond");
    TS_SetWidgetAlign(label, TS_ALIGN_CENTER);
    TS_AddWidget(table, label);
    // The comma operator calculates the size before w is read. The width is that of the longer
    // line, 8.
    EXPECT_EQ((TS_CalcWidgetSize(label), label->w), 8u);
    EXPECT_EQ(label->h, 2u);

    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    TS_CalcWidgetSize(table);
    table->x = 0;
    table->y = 0;
    table->w = 20;
    TS_LayoutWidget(table);
    TS_DrawWidget(table);
    // The cell offset is (20 - 8) / 2 = 6. Within the label's 8 columns, "second" moves in by (8 -
    // 6) / 2 = 1 more, so it starts at column 7.
    EXPECT_EQ(ScreenText(0, 0, 20, 2), "      Line one      \n       second       ");
    EXPECT_EQ(label->x, 6);
}

class TableNavigationTest : public testing::Test {
  protected:
    // Shift+Tab is told from Tab by SDL's global modifier state, so it is reset around each test
    // to keep a held shift from leaking into the next one.
    void SetUp() override { SDL_SetModState(KMOD_NONE); }
    void TearDown() override {
        SDL_SetModState(KMOD_NONE);
        TS_DestroyWidget(table);
    }

    // A grid from rows of text: 'B' a selectable cell, 'L' a non-selectable one, '.'
    // empty. Grid row i is table row i + 1, below the column-width row.
    void Build(const std::vector<std::string> &rows) {
        // The first string sets the number of columns, so the others must have the same length or
        // their cells would slip into the wrong column. A table built earlier has to be destroyed
        // by the caller, since the pointer is overwritten.
        table = TS_NewTable(static_cast<int>(rows[0].size()));
        for (const std::string &row : rows) {
            for (char c : row) {
                if (c == '.') {
                    TS_AddWidget(table, TS_TABLE_EMPTY);
                } else {
                    // Any letter other than 'B' gives a probe that cannot be selected.
                    TS_AddWidget(table, NewProbe(1, 1, c == 'B'));
                }
            }
        }
    }

    // Sets the position directly, with no focus change and no check, so tests can also start on a
    // label or outside the table.
    void Select(int c, int r) {
        table->selected_x = c;
        table->selected_y = r;
    }

    std::pair<int, int> Selected() const { return {table->selected_x, table->selected_y}; }

    TS_Table *table = nullptr;
};

// Pairs are column, then table row. Up and Down take the nearest row with a choice and only then
// the nearest column: from (0, 3) Up goes to (1, 2), although (0, 1) lies straight above. With
// equal distances, as columns 0 and 2 from column 1, the right one wins. A result of 0 means the
// key was not used and the selection stayed.
TEST_F(TableNavigationTest, ArrowsAndTab) {
    struct Case {
        const char *name;
        std::vector<std::string> grid;
        std::pair<int, int> from;
        KeyCode key;
        bool shift;
        int result;
        std::pair<int, int> to;
    };
    const Case cases[] = {
        {"down to the far left", {"...B.", "B...."}, {3, 1}, KC_DOWN, false, 1, {0, 2}},
        {"down, tie goes right", {".B.", "B.B"}, {1, 1}, KC_DOWN, false, 1, {2, 2}},
        {"down skips rows without choice", {"B", "L", "B"}, {0, 1}, KC_DOWN, false, 1, {0, 3}},
        {"down at the bottom", {"B", "L"}, {0, 1}, KC_DOWN, false, 0, {0, 1}},
        {"up to the nearest row", {"B.", ".B", "B."}, {0, 3}, KC_UP, false, 1, {1, 2}},
        {"left skips labels", {"BLB"}, {2, 1}, KC_LEFT, false, 1, {0, 1}},
        {"left at the edge", {"BB"}, {0, 1}, KC_LEFT, false, 0, {0, 1}},
        {"right", {"BLLB"}, {0, 1}, KC_RIGHT, false, 1, {3, 1}},
        {"tab crosses rows", {"BL", "LB"}, {0, 1}, KC_TAB, false, 1, {1, 2}},
        {"tab on the last", {"BL", "LB"}, {1, 2}, KC_TAB, false, 0, {1, 2}},
        {"shift tab back", {"BL", "LB"}, {1, 2}, KC_TAB, true, 1, {0, 1}},
        {"shift tab on the first", {"BL", "LB"}, {0, 1}, KC_TAB, true, 0, {0, 1}},
        {"other keys", {"BB"}, {0, 1}, 'x', false, 0, {0, 1}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Build(test.grid);
        Select(test.from.first, test.from.second);
        SDL_SetModState(test.shift ? KMOD_LSHIFT : KMOD_NONE);
        EXPECT_EQ(TS_WidgetKeyPress(table, test.key), test.result);
        EXPECT_EQ(Selected(), test.to);
        TS_DestroyWidget(table);
        table = nullptr;
    }
    // Each pass has destroyed its own table, so this one is here for TearDown to destroy.
    table = TS_NewTable(1);
}

// Enter is used up by the button and must not reach the table's navigation. Down is not taken by
// the button, so the table moves the selection to the next row.
TEST_F(TableNavigationTest, SelectedWidgetSeesKeysFirst) {
    table = TS_NewTable(1);
    TS_Button *button = TS_NewButton("Go");
    int presses = 0;
    TS_SignalConnect(button, "pressed", tamber_test::Count, &presses);
    TS_AddWidgets(table, button, TS_NewButton("Other"));
    Select(0, 1);
    EXPECT_EQ(TS_WidgetKeyPress(table, KC_ENTER), 1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(TS_WidgetKeyPress(table, KC_DOWN), 1);
    EXPECT_EQ(Selected(), std::make_pair(0, 2));
}

// A new table selects (0, 0), which is a strut. Asking whether the table is selectable also moves
// the selection to the first choice, here (1, 2), and leaves it alone if there is none.
TEST_F(TableNavigationTest, SelectableMovesTheSelectionToTheFirstChoice) {
    Build({"L.", "LB"});
    EXPECT_EQ(TS_SelectableWidget(table), 1);
    EXPECT_EQ(Selected(), std::make_pair(1, 2));
    // TearDown only destroys the table held last, so the first one goes here.
    TS_DestroyWidget(table);
    Build({"LL"});
    EXPECT_EQ(TS_SelectableWidget(table), 0);
    EXPECT_EQ(Selected(), std::make_pair(0, 0));
}

TEST_F(TableNavigationTest, DrawRepairsTheSelectionDownwards) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    Build({"LLL", "LLB", "B.."});
    Select(1, 1);  // a label: the nearest choice at or below is (2, 2)
    Place(table, 0, 0);
    TS_DrawWidget(table);
    EXPECT_EQ(Selected(), std::make_pair(2, 2));
    TS_DestroyWidget(table);
    Build({"B", "L"});
    // The choice in row 1 lies above and is not searched for, because the repair only looks from
    // the selected row downwards.
    Select(0, 2);  // nothing at or below: the selection stays
    TS_DrawWidget(table);
    EXPECT_EQ(Selected(), std::make_pair(0, 2));
}

// The old widget is blurred before the new one is focused, so two cells are not focused at the
// same time. The order of the log entries checks this.
TEST_F(TableNavigationTest, FocusFollowsTheSelection) {
    std::vector<std::string> log;
    table = TS_NewTable(2);
    Probe *a = NewProbe(1, 1, 1, "a", &log), *b = NewProbe(1, 1, 1, "b", &log);
    TS_AddWidgets(table, a, b);
    Select(0, 1);
    TS_SetWidgetFocus(table, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"focus a"}));
    TS_WidgetKeyPress(table, KC_RIGHT);
    EXPECT_EQ(log, (std::vector<std::string>{"focus a", "blur a", "focus b"}));
    TS_SetWidgetFocus(table, 0);
    EXPECT_EQ(log.back(), "blur b");
    EXPECT_EQ(a->focused + b->focused, 0);
    // An unfocused table moves the selection without touching focus.
    log.clear();
    TS_WidgetKeyPress(table, KC_LEFT);
    EXPECT_TRUE(log.empty());
}

// Clearing keeps the table's focus and its selection (0, 1), although that row is gone for now.
// The next widget added lands in exactly that cell and must be focused at once, without a
// selection change to trigger it.
TEST_F(TableNavigationTest, WidgetAddedIntoTheFocusedSelectionGetsFocus) {
    table = TS_NewTable(1);
    TS_AddWidget(table, TS_NewButton("old"));
    Select(0, 1);
    TS_SetWidgetFocus(table, 1);
    TS_ClearTable(table);
    TS_Button *fresh = TS_NewButton("new");
    TS_AddWidget(table, fresh);
    EXPECT_EQ(fresh->focused, 1);
}

TEST_F(TableNavigationTest, MouseSelectsAndPasses) {
    std::vector<std::string> log;
    table = TS_NewTable(2);
    Probe *label = NewProbe(4, 1, 0, "label", &log);
    Probe *button = NewProbe(4, 2, 1, "button", &log);
    TS_AddWidgets(table, label, button);
    Place(table, 10, 5);
    Select(0, 0);
    // A click on a label passes the press but leaves the selection.
    EXPECT_EQ(TS_WidgetMousePress(table, 12, 5, KC_MOUSE_LEFT), 1);
    EXPECT_EQ(Selected(), std::make_pair(0, 0));
    EXPECT_EQ(TS_WidgetMousePress(table, 15, 6, KC_MOUSE_RIGHT), 1);
    EXPECT_EQ(Selected(), std::make_pair(1, 1));
    EXPECT_EQ(TS_WidgetMousePress(table, 30, 6, KC_MOUSE_LEFT), 0);  // on no widget
    EXPECT_EQ(log, (std::vector<std::string>{"click label 12,5 256", "click button 15,6 257"}));
}

TEST_F(TableNavigationTest, SelectAndGetSelectedThroughNestedTables) {
    table = TS_NewTable(2);
    TS_Button *outer = TS_NewButton("outer");
    TS_Button *inner = TS_NewButton("inner");
    TS_Table *nested = TS_MakeTable(1, TS_NewButton("first"), inner, nullptr);
    TS_AddWidgets(table, outer, nested);
    EXPECT_EQ(TS_GetSelectedWidget(table), table->widgets[0]);  // the strut
    // The search goes down into the nested table and sets the selection on both levels: the outer
    // table selects the nested one at (1, 1), and the nested one selects the button.
    // TS_GetSelectedWidget follows the same path down.
    EXPECT_EQ(TS_SelectWidget(table, inner), 1);
    EXPECT_EQ(Selected(), std::make_pair(1, 1));
    EXPECT_EQ(TS_GetSelectedWidget(table), inner);
    EXPECT_EQ(TS_SelectWidget(table, outer), 1);
    EXPECT_EQ(TS_GetSelectedWidget(table), outer);
    TS_Button *stranger = TS_NewButton("not here");
    EXPECT_EQ(TS_SelectWidget(table, stranger), 0);
    TS_DestroyWidget(stranger);
    // Lies outside the 2 columns and 2 rows; the lookup has to notice this rather than index the
    // cell vector.
    Select(5, 9);
    EXPECT_EQ(TS_GetSelectedWidget(table), nullptr);
}

// The target is the selected row plus the amount, limited to the table's rows. If the target row
// has no choice, the search goes on in the same direction: from row 1, an amount of 1 passes two
// label rows and ends in row 4. The result is 1 only if the selection moved.
TEST_F(TableNavigationTest, PageTable) {
    struct Case {
        const char *name;
        std::vector<std::string> grid;
        std::pair<int, int> from;
        int amount;
        int result;
        std::pair<int, int> to;
    };
    const Case cases[] = {
        {"three rows down", {"B", "B", "B", "B", "B", "B"}, {0, 1}, 3, 1, {0, 4}},
        {"three rows up", {"B", "B", "B", "B", "B", "B"}, {0, 5}, -3, 1, {0, 2}},
        {"stops at the end", {"B", "B", "B"}, {0, 2}, 10, 1, {0, 3}},
        {"passes label rows", {"B", "L", "L", "B"}, {0, 1}, 1, 1, {0, 4}},
        {"nothing to select", {"B", "L", "L"}, {0, 1}, 1, 0, {0, 1}},
        {"already at the end", {"B", "B"}, {0, 2}, 5, 0, {0, 2}},
        {"amount zero", {"B", "B"}, {0, 1}, 0, 0, {0, 1}},
        {"selection outside", {"B", "B"}, {0, 7}, 1, 0, {0, 7}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Build(test.grid);
        Select(test.from.first, test.from.second);
        EXPECT_EQ(TS_PageTable(table, test.amount), test.result);
        EXPECT_EQ(Selected(), test.to);
        TS_DestroyWidget(table);
        table = nullptr;
    }
    table = TS_NewTable(1);
}

// Only the width row gets a new strut. The other rows are filled with overflow cells, so their
// last widget grows into the new column instead of leaving a gap.
TEST(TableColumnsTest, GrowingAddsStrutsAndSpans) {
    TS_Table *table = TS_NewTable(2);
    TableGuard guard{table};
    Probe *a = NewProbe(2, 1), *b = NewProbe(3, 1), *c = NewProbe(4, 1), *d = NewProbe(1, 1);
    TS_AddWidgets(table, a, b, c, d);
    TS_SetTableColumns(table, 3);
    ASSERT_EQ(table->columns, 3);
    ASSERT_EQ(table->widgets.size(), 9u);
    EXPECT_EQ(table->widgets[2]->widget_class, &ts_strut_class);
    EXPECT_EQ(table->widgets[2]->parent, table);
    std::vector<TS_Widget *> rest(table->widgets.begin() + 3, table->widgets.end());
    EXPECT_EQ(rest, (std::vector<TS_Widget *>{a, b, TS_TABLE_OVERFLOW_RIGHT, c, d, TS_TABLE_OVERFLOW_RIGHT}));
    TS_SetColumnWidths(table, 0, 0, 6);
    Place(table, 0, 0);
    // Column 1 has a minimum of 0 and no widget that lies in it alone, and column 2 is 6 wide, so
    // the span gets 0 + 6 cells, enough for b's 3.
    EXPECT_EQ(b->w, 6u);  // the last widget spans the new column
    EXPECT_EQ(d->w, 6u);
}

// The fourth probe starts row 2, so it is in column 0 and survives with a, while the second and
// third go with their columns. The row need not be full for this: 3 struts and 4 cells shrink to 1
// and 2.
TEST(TableColumnsTest, ShrinkingDestroysRemovedColumns) {
    TS_Table *table = TS_NewTable(3);
    TableGuard guard{table};
    Probe *a = NewProbe(1, 1);
    TS_AddWidgets(table, a, NewProbe(1, 1), NewProbe(1, 1), NewProbe(1, 1));
    TS_SetTableColumns(table, 1);
    ASSERT_EQ(table->widgets.size(), 3u);
    EXPECT_EQ(table->widgets[1], a);
    EXPECT_EQ(table->widgets[2]->widget_class, &probe_class);
}

// Clearing removes the widget rows but keeps the struts, so the width is still 7 + 3 = 10. The
// selection is kept as well, so a table that is refilled stays on the same row.
TEST(TableColumnsTest, ClearKeepsTheColumnWidths) {
    TS_Table *table = TS_NewTable(2);
    TableGuard guard{table};
    TS_SetColumnWidths(table, 7, 3);
    TS_AddWidgets(table, TS_NewButton("a"), TS_NewButton("b"), TS_NewLabel("c"));
    table->selected_y = 2;
    TS_ClearTable(table);
    EXPECT_EQ(table->widgets.size(), 2u);
    EXPECT_EQ(table->selected_y, 2);
    TS_CalcWidgetSize(table);
    EXPECT_EQ(table->w, 10u);
}

TEST(TableDrawTest, DrawsEveryWidgetInPlace) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.ok());
    // The dots mark cells that the table must leave alone.
    tamber_test::FillScreen('.', 0x07);
    TS_Table *table = TS_NewTable(2);
    TableGuard guard{table};
    TS_AddWidgets(table, TS_NewLabel("Name"), TS_NewButton("Alice"), TS_NewLabel("Age"), TS_NewButton("7"));
    Place(table, 2, 1);
    TS_DrawWidget(table);
    // The columns are 4 and 5 wide, from "Name" and "Alice". "Age" and "7" are padded with blanks
    // to these widths, and the dots at both sides show that nothing is painted beyond the 9
    // columns.
    EXPECT_EQ(ScreenText(0, 1, 14, 2), "..NameAlice...\n..Age 7    ...");
}

}  // namespace
