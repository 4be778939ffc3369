#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ts_widget.h"

// The toolkit's layout container: widgets added cell by cell, row by row, with
// markers that let a widget span cells to its right or below.

// Cell markers. They are distinct values that are never widget addresses. The first
// two are stored in cells; the last two exist only as arguments of TS_AddWidget.
#define TS_TABLE_OVERFLOW_RIGHT (reinterpret_cast<TS_Widget *>(std::uintptr_t{1}))
#define TS_TABLE_OVERFLOW_DOWN (reinterpret_cast<TS_Widget *>(std::uintptr_t{2}))
#define TS_TABLE_EMPTY (reinterpret_cast<TS_Widget *>(std::uintptr_t{3}))
#define TS_TABLE_EOL (reinterpret_cast<TS_Widget *>(std::uintptr_t{4}))

// What a table works out from its cells' sizes: the width of each column, the height of
// each row, and the columns and rows each cell's widget spans (1 x 1 for other cells).
struct TS_TableSizes {
    std::vector<unsigned int> widths;
    std::vector<unsigned int> heights;
    std::vector<std::pair<int, int>> spans;  // by cell index

    unsigned int SpanWidth(int c, int span_w) const;
    unsigned int SpanHeight(int r, int span_h) const;
};

struct TS_Table : TS_Widget {
    // Row-major cells: (c, r) is at r * columns + c; the last row may be partial. A cell
    // holds an owned widget, null (empty) or TS_TABLE_OVERFLOW_RIGHT / _DOWN.
    std::vector<TS_Widget *> widgets;
    int columns = 1;
    int selected_x = 0, selected_y = 0;
    TS_TableSizes sizes;  // as worked out in layout pass sized_in_pass
    unsigned int sized_in_pass = 0;
};

// A layout pass (TS_LayoutWindow holds one): while it lasts nothing changes the widgets,
// so each table works out its sizes once, however often its size is asked for (a nested
// table is asked once per level above it).
class TS_LayoutPass {
  public:
    TS_LayoutPass();
    ~TS_LayoutPass();
    TS_LayoutPass(const TS_LayoutPass &) = delete;
    TS_LayoutPass &operator=(const TS_LayoutPass &) = delete;
};

extern const TS_WidgetClass ts_table_class;

// 1 when the cell value is a widget (neither null nor a marker).
int TS_TableCellIsWidget(TS_Widget *cell);

// A new table whose first row holds one zero-size strut per column (the column widths).
TS_Table *TS_NewTable(int columns);
// Initialises a table in place (windows use it on their own structure).
void TS_InitTable(TS_Table *table, int columns);

// Adds a widget or a marker: TS_TABLE_EMPTY leaves the cell empty, TS_TABLE_EOL ends
// the row, a separator gets a row of its own (replacing a separator just before it).
// The table takes ownership of widgets.
void TS_AddWidget(TS_Table *table, TS_Widget *widget);
void TS_AddWidgetList(TS_Table *table, std::initializer_list<TS_Widget *> widgets);

// TS_AddWidget for each argument up to the first null (a trailing nullptr is optional).
template <typename... Widgets>
void TS_AddWidgets(TS_Table *table, Widgets... widgets) {
    TS_AddWidgetList(table, {static_cast<TS_Widget *>(widgets)...});
}

// A new table of the given columns holding the widgets up to the first null.
template <typename... Widgets>
TS_Table *TS_MakeTable(int columns, Widgets... widgets) {
    TS_Table *table = TS_NewTable(columns);
    TS_AddWidgetList(table, {static_cast<TS_Widget *>(widgets)...});
    return table;
}

// A table with one column per widget given (up to the first null; at least one
// column) holding the widgets in one row.
TS_Table *TS_NewHorizBoxList(std::initializer_list<TS_Widget *> widgets);
template <typename... Widgets>
TS_Table *TS_NewHorizBox(Widgets... widgets) {
    return TS_NewHorizBoxList({static_cast<TS_Widget *>(widgets)...});
}

// Changes the column count: widgets in removed columns are destroyed; on growth the
// first row gets new column-width struts and each later row's last cell spans the new
// columns. The selection stays.
void TS_SetTableColumns(TS_Table *table, int columns);

// Minimum column widths, one per column (extra values are ignored, missing ones leave
// their column alone).
void TS_SetColumnWidthList(TS_Table *table, std::initializer_list<int> widths);
template <typename... Widths>
void TS_SetColumnWidths(TS_Table *table, Widths... widths) {
    TS_SetColumnWidthList(table, {static_cast<int>(widths)...});
}

// Destroys every widget after the column-width row; the selection stays.
void TS_ClearTable(TS_Table *table);

// The selected leaf widget, following selections through nested tables; null when the
// selection holds no widget.
TS_Widget *TS_GetSelectedWidget(TS_Table *table);
// Selects the cell holding the widget (directly or in a nested table); 0 if not found.
int TS_SelectWidget(TS_Table *table, TS_Widget *widget);
// Moves the selection about amount rows (negative: up) for Page Up / Page Down; 1 when
// the selection moved.
int TS_PageTable(TS_Table *table, int amount);
