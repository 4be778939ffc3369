// Table layout. Call flow:
//   TS_AddWidget       - cells appended row-major; EOL pads the row, separators get a row
//   RowColSizes        - pass 1: single-cell widgets set column widths and row heights;
//                        pass 2: spanning widgets widen their first column / first row;
//                        once per table within a layout pass (TS_LayoutPass)
//   TableSizeCalc      - sums of the widths and heights
//   TableLayout        - places each widget in its span by alignment, then lays it out
//   TableDraw          - settles the selection, then draws every widget in rows the clip
//                        area shows (a long list in a scroll pane draws only its view)
//   TableKeyPress      - settles the selection; the selected widget first, then Tab and
//                        the arrows
#include "ts_table.h"

#include <algorithm>
#include <cstdlib>

#include "ts_desktop.h"
#include "ts_draw.h"
#include "ts_input.h"
#include "ts_separator.h"
#include "ts_strut.h"

namespace {

bool IsMarker(TS_Widget *cell) {
    return cell == TS_TABLE_OVERFLOW_RIGHT || cell == TS_TABLE_OVERFLOW_DOWN || cell == TS_TABLE_EMPTY ||
           cell == TS_TABLE_EOL;
}

bool IsWidget(TS_Widget *cell) {
    return cell != nullptr && !IsMarker(cell);
}

int CellCount(const TS_Table *table) {
    return static_cast<int>(table->widgets.size());
}

int RowCount(const TS_Table *table) {
    return (CellCount(table) + table->columns - 1) / table->columns;
}

// The cell value at (c, r); null outside the stored cells.
TS_Widget *CellAt(const TS_Table *table, int c, int r) {
    if (c < 0 || c >= table->columns || r < 0) {
        return nullptr;
    }
    int index = r * table->columns + c;
    return index < CellCount(table) ? table->widgets[index] : nullptr;
}

// A widget in the cell that can take the selection, or null.
TS_Widget *SelectableAt(const TS_Table *table, int c, int r) {
    TS_Widget *cell = CellAt(table, c, r);
    return IsWidget(cell) && TS_SelectableWidget(cell) ? cell : nullptr;
}

TS_Widget *SelectedCell(const TS_Table *table) {
    if (table->selected_x < 0 || table->selected_x >= table->columns) {
        return nullptr;
    }
    TS_Widget *cell = CellAt(table, table->selected_x, table->selected_y);
    return IsWidget(cell) ? cell : nullptr;
}

bool IsTable(TS_Widget *widget) {
    return widget->widget_class == &ts_table_class;
}

bool IsSeparator(TS_Widget *widget) {
    return widget->widget_class == &ts_separator_class;
}

// Columns and rows covered by the widget at (c, r).
void CellSpan(const TS_Table *table, int c, int r, int *span_w, int *span_h) {
    int w = 1;
    while (c + w < table->columns && CellAt(table, c + w, r) == TS_TABLE_OVERFLOW_RIGHT) {
        ++w;
    }
    int h = 1;
    int rows = RowCount(table);
    while (r + h < rows && CellAt(table, c, r + h) == TS_TABLE_OVERFLOW_DOWN) {
        // A lower row may hold something else inside the span: the span stops before it.
        for (int x = c + 1; x < c + w; ++x) {
            TS_Widget *cell = CellAt(table, x, r + h);
            if (cell != TS_TABLE_OVERFLOW_RIGHT && cell != TS_TABLE_OVERFLOW_DOWN) {
                w = x - c;
                break;
            }
        }
        ++h;
    }
    *span_w = w;
    *span_h = h;
}

// The layout pass running, or 0 outside one.
unsigned int current_pass = 0;
unsigned int passes_begun = 0;

// Works the sizes out from the cells, every time outside a layout pass and once within.
const TS_TableSizes &RowColSizes(TS_Table *table) {
    if (current_pass != 0 && table->sized_in_pass == current_pass) {
        return table->sizes;
    }
    table->sized_in_pass = current_pass;
    TS_TableSizes &sizes = table->sizes;
    const int count = CellCount(table);
    sizes.widths.assign(table->columns, 0);
    sizes.heights.assign(RowCount(table), 0);
    sizes.spans.assign(count, {1, 1});

    for (int i = 0; i < count; ++i) {
        TS_Widget *widget = table->widgets[i];
        if (!IsWidget(widget)) {
            continue;
        }
        int c = i % table->columns, r = i / table->columns;
        TS_CalcWidgetSize(widget);
        auto &[span_w, span_h] = sizes.spans[i];
        CellSpan(table, c, r, &span_w, &span_h);
        if (span_w == 1 && span_h == 1) {
            sizes.widths[c] = std::max(sizes.widths[c], widget->w);
            sizes.heights[r] = std::max(sizes.heights[r], widget->h);
        }
    }

    // Spanning widgets: any excess goes to the first column / row of the span.
    for (int i = 0; i < count; ++i) {
        TS_Widget *widget = table->widgets[i];
        if (!IsWidget(widget)) {
            continue;
        }
        int c = i % table->columns, r = i / table->columns;
        const auto [span_w, span_h] = sizes.spans[i];
        unsigned int sw = sizes.SpanWidth(c, span_w);
        unsigned int sh = sizes.SpanHeight(r, span_h);
        if (widget->w > sw) {
            sizes.widths[c] += widget->w - sw;
        }
        if (widget->h > sh) {
            sizes.heights[r] += widget->h - sh;
        }
    }
    return sizes;
}

// The column in row r nearest to c (right first on a tie) that holds a selectable
// widget; -1 when there is none.
int SelectableColumn(TS_Table *table, int c, int r) {
    for (int k = 0; k < table->columns; ++k) {
        if (SelectableAt(table, c + k, r) != nullptr) {
            return c + k;
        }
        if (SelectableAt(table, c - k, r) != nullptr) {
            return c - k;
        }
    }
    return -1;
}

// Moves the selection, handing focus from the old widget to the new one.
void SelectCell(TS_Table *table, int c, int r) {
    if (c == table->selected_x && r == table->selected_y) {
        return;
    }
    if (table->focused) {
        TS_SetWidgetFocus(SelectedCell(table), 0);
    }
    table->selected_x = c;
    table->selected_y = r;
    if (table->focused) {
        TS_SetWidgetFocus(SelectedCell(table), 1);
    }
}

void SelectIndex(TS_Table *table, int index) {
    SelectCell(table, index % table->columns, index / table->columns);
}

void PadRow(TS_Table *table) {
    while (CellCount(table) % table->columns != 0) {
        table->widgets.push_back(TS_TABLE_OVERFLOW_RIGHT);
    }
}

// Appends a widget or null; a widget landing in the selected cell of a focused table
// joins the focus path at once, so the selection always shows.
void AppendCell(TS_Table *table, TS_Widget *widget) {
    table->widgets.push_back(widget);
    if (IsWidget(widget)) {
        widget->parent = table;
        if (table->focused && SelectedCell(table) == widget) {
            TS_SetWidgetFocus(widget, 1);
        }
    }
}

void AddSeparator(TS_Table *table, TS_Widget *separator) {
    for (int i = CellCount(table) - 1; i >= 0; --i) {
        TS_Widget *cell = table->widgets[i];
        if (cell == TS_TABLE_OVERFLOW_RIGHT) {
            continue;
        }
        if (IsWidget(cell) && IsSeparator(cell)) {
            // Consecutive separators collapse into the last one.
            table->widgets[i] = separator;
            separator->parent = table;
            TS_DestroyWidget(cell);
            return;
        }
        break;
    }
    PadRow(table);
    AppendCell(table, separator);
    PadRow(table);
}

int TableSelectable(TS_Widget *widget) {
    auto *table = static_cast<TS_Table *>(widget);
    TS_Widget *selected = SelectedCell(table);
    if (selected != nullptr && TS_SelectableWidget(selected)) {
        return 1;
    }
    for (int i = 0; i < CellCount(table); ++i) {
        TS_Widget *cell = table->widgets[i];
        if (IsWidget(cell) && TS_SelectableWidget(cell)) {
            SelectIndex(table, i);
            return 1;
        }
    }
    return 0;
}

void TableSizeCalc(TS_Widget *widget) {
    auto *table = static_cast<TS_Table *>(widget);
    const TS_TableSizes &sizes = RowColSizes(table);
    table->w = sizes.SpanWidth(0, table->columns);
    table->h = sizes.SpanHeight(0, static_cast<int>(sizes.heights.size()));
}

void TableLayout(TS_Widget *widget) {
    auto *table = static_cast<TS_Table *>(widget);
    const TS_TableSizes &sizes = RowColSizes(table);
    // A single column (whose spans are one column wide) stretches to the width the parent
    // gave the table.
    const bool stretched = table->columns == 1;
    int rows = RowCount(table);
    int y = table->y;
    for (int r = 0; r < rows; ++r) {
        int x = table->x;
        for (int c = 0; c < table->columns; ++c) {
            TS_Widget *cell = CellAt(table, c, r);
            if (IsWidget(cell)) {
                const auto [span_w, span_h] = sizes.spans[r * table->columns + c];
                unsigned int sw = stretched ? table->w : sizes.SpanWidth(c, span_w);
                cell->w = sw;
                cell->h = sizes.SpanHeight(r, span_h);
                if (IsSeparator(cell) || cell->align == TS_ALIGN_LEFT) {
                    cell->x = x;
                } else if (cell->align == TS_ALIGN_CENTER) {
                    TS_CalcWidgetSize(cell);
                    cell->x = x + (static_cast<int>(sw) - static_cast<int>(cell->w)) / 2;
                } else {
                    TS_CalcWidgetSize(cell);
                    cell->x = x + static_cast<int>(sw) - static_cast<int>(cell->w);
                }
                cell->y = y;
                TS_LayoutWidget(cell);
            }
            x += static_cast<int>(stretched ? table->w : sizes.widths[c]);
        }
        y += static_cast<int>(sizes.heights[r]);
    }
}

// A selection on a cell that cannot take it moves to the nearest one at or below it.
void SettleSelection(TS_Table *table) {
    int rows = RowCount(table);
    for (int r = std::max(table->selected_y, 0); r < rows; ++r) {
        int c = SelectableColumn(table, table->selected_x, r);
        if (c >= 0) {
            SelectCell(table, c, r);
            break;
        }
    }
}

void TableDraw(TS_Widget *widget) {
    auto *table = static_cast<TS_Table *>(widget);
    SettleSelection(table);
    for (TS_Widget *cell : table->widgets) {
        if (IsWidget(cell) && TS_ClipAreaShowsRows(cell->y, cell->h)) {
            TS_DrawWidget(cell);
        }
    }
}

int TableKeyPress(TS_Widget *widget, KeyCode key) {
    auto *table = static_cast<TS_Table *>(widget);
    // A key typed ahead of the table's first drawing goes where that drawing would
    // show the selection.
    SettleSelection(table);
    TS_Widget *selected = SelectedCell(table);
    if (selected != nullptr && TS_SelectableWidget(selected) && TS_WidgetKeyPress(selected, key)) {
        return 1;
    }
    int sel_x = table->selected_x, sel_y = table->selected_y;
    int rows = RowCount(table);

    if (key == KC_TAB) {
        int dir = TS_GetModifierState(TS_MOD_SHIFT) ? -1 : 1;
        for (int i = sel_y * table->columns + sel_x + dir; i >= 0 && i < CellCount(table); i += dir) {
            TS_Widget *cell = table->widgets[i];
            if (IsWidget(cell) && TS_SelectableWidget(cell)) {
                SelectIndex(table, i);
                return 1;
            }
        }
        return 0;
    }
    if (key == KC_LEFT || key == KC_RIGHT) {
        int dir = key == KC_LEFT ? -1 : 1;
        for (int c = sel_x + dir; c >= 0 && c < table->columns; c += dir) {
            if (SelectableAt(table, c, sel_y) != nullptr) {
                SelectCell(table, c, sel_y);
                return 1;
            }
        }
        return 0;
    }
    if (key == KC_UP || key == KC_DOWN) {
        int dir = key == KC_UP ? -1 : 1;
        for (int r = sel_y + dir; r >= 0 && r < rows; r += dir) {
            int c = SelectableColumn(table, sel_x, r);
            if (c >= 0) {
                SelectCell(table, c, r);
                return 1;
            }
        }
        return 0;
    }
    return 0;
}

void TableDestroy(TS_Widget *widget) {
    auto *table = static_cast<TS_Table *>(widget);
    for (TS_Widget *cell : table->widgets) {
        if (IsWidget(cell)) {
            TS_DestroyWidget(cell);
        }
    }
    table->widgets.clear();
}

int TableMousePress(TS_Widget *widget, int x, int y, KeyCode button) {
    auto *table = static_cast<TS_Table *>(widget);
    for (int i = 0; i < CellCount(table); ++i) {
        TS_Widget *cell = table->widgets[i];
        if (!IsWidget(cell)) {
            continue;
        }
        if (TS_WidgetContains(cell, x, y)) {
            if (TS_SelectableWidget(cell)) {
                SelectIndex(table, i);
                // Taking the focus from the cell selected before may have closed the
                // window (an input box confirms, its handler closes): the click ends here.
                if (TS_InClosedWindow(table)) {
                    return 1;
                }
            }
            return TS_WidgetMousePress(cell, x, y, button);
        }
    }
    return 0;
}

void TableFocusChange(TS_Widget *widget, int focused) {
    TS_SetWidgetFocus(SelectedCell(static_cast<TS_Table *>(widget)), focused);
}

}  // namespace

const TS_WidgetClass ts_table_class = {
    .selectable = TableSelectable,
    .size_calc = TableSizeCalc,
    .draw = TableDraw,
    .key_press = TableKeyPress,
    .destroy = TableDestroy,
    .mouse_press = TableMousePress,
    .layout = TableLayout,
    .focus_change = TableFocusChange,
};

unsigned int TS_TableSizes::SpanWidth(int c, int span_w) const {
    unsigned int sum = 0;
    for (int i = 0; i < span_w; ++i) {
        sum += widths[c + i];
    }
    return sum;
}

unsigned int TS_TableSizes::SpanHeight(int r, int span_h) const {
    unsigned int sum = 0;
    for (int i = 0; i < span_h; ++i) {
        sum += heights[r + i];
    }
    return sum;
}

TS_LayoutPass::TS_LayoutPass() {
    // Never 0, which means no pass, even when the count wraps.
    current_pass = ++passes_begun != 0 ? passes_begun : ++passes_begun;
}

TS_LayoutPass::~TS_LayoutPass() {
    current_pass = 0;
}

int TS_TableCellIsWidget(TS_Widget *cell) {
    return IsWidget(cell);
}

TS_Table *TS_NewTable(int columns) {
    auto *table = new TS_Table;
    TS_InitTable(table, columns);
    return table;
}

void TS_InitTable(TS_Table *table, int columns) {
    TS_InitWidget(table, &ts_table_class);
    table->columns = std::max(columns, 1);
    table->widgets.clear();
    table->selected_x = 0;
    table->selected_y = 0;
    for (int i = 0; i < table->columns; ++i) {
        AppendCell(table, TS_NewStrut(0, 0));
    }
}

void TS_AddWidget(TS_Table *table, TS_Widget *widget) {
    if (widget == TS_TABLE_EMPTY) {
        AppendCell(table, nullptr);
    } else if (widget == TS_TABLE_EOL) {
        PadRow(table);
    } else if (IsWidget(widget) && IsSeparator(widget)) {
        AddSeparator(table, widget);
    } else {
        AppendCell(table, widget);
    }
}

void TS_AddWidgetList(TS_Table *table, std::initializer_list<TS_Widget *> widgets) {
    for (TS_Widget *widget : widgets) {
        if (widget == nullptr) {
            break;
        }
        TS_AddWidget(table, widget);
    }
}

TS_Table *TS_NewHorizBoxList(std::initializer_list<TS_Widget *> widgets) {
    int columns = 0;
    for (TS_Widget *widget : widgets) {
        if (widget == nullptr) {
            break;
        }
        ++columns;
    }
    TS_Table *table = TS_NewTable(std::max(columns, 1));
    TS_AddWidgetList(table, widgets);
    return table;
}

void TS_SetTableColumns(TS_Table *table, int columns) {
    columns = std::max(columns, 1);
    int old_columns = table->columns;
    std::vector<TS_Widget *> cells;
    for (int i = 0; i < CellCount(table); ++i) {
        TS_Widget *cell = table->widgets[i];
        int k = i % old_columns;
        if (k < columns) {
            cells.push_back(cell);
        } else if (IsWidget(cell)) {
            TS_DestroyWidget(cell);
        }
        if (k == old_columns - 1 && old_columns < columns) {
            bool first_row = i < old_columns;
            for (int j = old_columns; j < columns; ++j) {
                if (first_row) {
                    TS_Widget *strut = TS_NewStrut(0, 0);
                    strut->parent = table;
                    cells.push_back(strut);
                } else {
                    cells.push_back(TS_TABLE_OVERFLOW_RIGHT);
                }
            }
        }
    }
    table->widgets = std::move(cells);
    table->columns = columns;
}

void TS_SetColumnWidthList(TS_Table *table, std::initializer_list<int> widths) {
    int c = 0;
    for (int width : widths) {
        if (c >= table->columns || c >= CellCount(table)) {
            break;
        }
        TS_Widget *cell = table->widgets[c];
        if (IsWidget(cell) && cell->widget_class == &ts_strut_class) {
            static_cast<TS_Strut *>(cell)->width = width;
        }
        ++c;
    }
}

void TS_ClearTable(TS_Table *table) {
    for (int i = table->columns; i < CellCount(table); ++i) {
        if (IsWidget(table->widgets[i])) {
            TS_DestroyWidget(table->widgets[i]);
        }
    }
    if (CellCount(table) > table->columns) {
        table->widgets.resize(table->columns);
    }
}

TS_Widget *TS_GetSelectedWidget(TS_Table *table) {
    for (;;) {
        TS_Widget *selected = SelectedCell(table);
        if (selected == nullptr || !IsTable(selected)) {
            return selected;
        }
        table = static_cast<TS_Table *>(selected);
    }
}

int TS_SelectWidget(TS_Table *table, TS_Widget *widget) {
    TS_WindowDestructionHold hold;  // a focus change may close the window
    for (int i = 0; i < CellCount(table); ++i) {
        TS_Widget *cell = table->widgets[i];
        if (!IsWidget(cell)) {
            continue;
        }
        if (cell == widget || (IsTable(cell) && TS_SelectWidget(static_cast<TS_Table *>(cell), widget))) {
            SelectIndex(table, i);
            return 1;
        }
    }
    return 0;
}

int TS_PageTable(TS_Table *table, int amount) {
    TS_WindowDestructionHold hold;                   // a focus change may close the window
    const TS_TableSizes sizes = RowColSizes(table);  // a copy: the focus changes below run handlers
    int rows = RowCount(table);
    if (amount == 0 || table->selected_y < 0 || table->selected_y >= rows) {
        return 0;
    }
    int dir = amount > 0 ? 1 : -1;
    int goal = std::abs(amount);
    int total = 0;
    int changed = 0;
    for (int r = table->selected_y;;) {
        total += static_cast<int>(sizes.heights[r]);
        r += dir;
        if (r < 0 || r >= rows) {
            return changed;
        }
        int c = SelectableColumn(table, table->selected_x, r);
        // Rows without a selectable widget are passed over to the next one that has.
        if (c >= 0) {
            SelectCell(table, c, r);
            changed = 1;
            if (total >= goal) {
                return 1;
            }
        }
    }
}
