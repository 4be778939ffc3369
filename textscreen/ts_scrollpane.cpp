// Scroll pane. Call flow, on every screen refresh:
//   ScrollPaneSizeCalc  - the child's size, the viewport (expanding to the child where
//                         asked), room for the bars that are needed
//   ScrollPaneLayout    - offsets into range, the child placed at minus the offsets
//   ScrollPaneDraw      - bars, then the child clipped to the viewport
// Input: ScrollPaneKeyPress (the child, then keeping its selection in view, then the
// pane's own scrolling) and ScrollPaneMousePress (wheel, bars, else the child).
#include "ts_scrollpane.h"

#include <algorithm>

#include "ts_draw.h"
#include "ts_table.h"

namespace {

// Cells the wheel scrolls per step.
constexpr int WHEEL_STEP = 3;

int ChildW(const TS_ScrollPane *pane) {
    return static_cast<int>(pane->child->w);
}

int ChildH(const TS_ScrollPane *pane) {
    return static_cast<int>(pane->child->h);
}

bool NeedsHorizBar(const TS_ScrollPane *pane) {
    return ChildW(pane) > pane->pane_w;
}

bool NeedsVertBar(const TS_ScrollPane *pane) {
    return ChildH(pane) > pane->pane_h;
}

bool IsTable(const TS_Widget *widget) {
    return widget->widget_class == &ts_table_class;
}

void ClampOffsets(TS_ScrollPane *pane) {
    if (!NeedsHorizBar(pane)) {
        pane->x_offset = 0;
    }
    if (!NeedsVertBar(pane)) {
        pane->y_offset = 0;
    }
    pane->x_offset = std::max(std::min(pane->x_offset, ChildW(pane) - pane->pane_w), 0);
    pane->y_offset = std::max(std::min(pane->y_offset, ChildH(pane) - pane->pane_h), 0);
}

// Scrolls so that the widget lies inside the viewport (its top or left edge first
// where it is larger than the viewport).
void ShowWidget(TS_ScrollPane *pane, const TS_Widget *widget) {
    const int top = pane->y, bottom = pane->y + pane->pane_h;
    const int widget_bottom = widget->y + static_cast<int>(widget->h);
    if (widget->y > top && widget_bottom > bottom) {
        pane->y_offset += widget_bottom - bottom;
    } else if (widget->y <= top) {
        pane->y_offset += widget->y - top;
    }
    const int left = pane->x, right = pane->x + pane->pane_w;
    const int widget_right = widget->x + static_cast<int>(widget->w);
    if (widget->x > left && widget_right > right) {
        pane->x_offset += widget_right - right;
    } else if (widget->x <= left) {
        pane->x_offset += widget->x - left;
    }
}

// The pane's own scrolling; 1 when the offsets moved.
int ScrollByKey(TS_ScrollPane *pane, KeyCode key) {
    const int x_range = ChildW(pane) - pane->pane_w;
    const int y_range = ChildH(pane) - pane->pane_h;
    switch (key) {
        case KC_LEFT:
            if (pane->x_offset > 0) {
                --pane->x_offset;
                return 1;
            }
            return 0;
        case KC_RIGHT:
            if (pane->x_offset < x_range) {
                ++pane->x_offset;
                return 1;
            }
            return 0;
        case KC_UP:
            if (pane->y_offset > 0) {
                --pane->y_offset;
                return 1;
            }
            return 0;
        case KC_DOWN:
            if (pane->y_offset < y_range) {
                ++pane->y_offset;
                return 1;
            }
            return 0;
        case KC_PGUP:
            if (pane->y_offset > 0) {
                pane->y_offset = std::max(pane->y_offset - pane->pane_h, 0);
                return 1;
            }
            return 0;
        case KC_PGDN:
            if (pane->y_offset < y_range) {
                pane->y_offset = std::min(pane->y_offset + pane->pane_h, y_range);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

// The offset for a click on a bar's track, between its arrows.
int TrackOffset(int position, int range, int length) {
    return ((position - 1) * range + length - 4) / (length - 3);
}

int ScrollPaneSelectable(TS_Widget *widget) {
    auto *pane = static_cast<TS_ScrollPane *>(widget);
    // With bars, a read-only child can still be scrolled.
    if (NeedsHorizBar(pane) || NeedsVertBar(pane)) {
        return 1;
    }
    return TS_SelectableWidget(pane->child);
}

void ScrollPaneSizeCalc(TS_Widget *widget) {
    auto *pane = static_cast<TS_ScrollPane *>(widget);
    TS_CalcWidgetSize(pane->child);
    if (pane->expand_w) {
        pane->pane_w = ChildW(pane);
    }
    if (pane->expand_h) {
        pane->pane_h = ChildH(pane);
    }
    pane->w = static_cast<unsigned int>(pane->pane_w + (NeedsVertBar(pane) ? 1 : 0));
    pane->h = static_cast<unsigned int>(pane->pane_h + (NeedsHorizBar(pane) ? 1 : 0));
    // A smaller child fills the viewport.
    pane->child->w = std::max(pane->child->w, static_cast<unsigned int>(pane->pane_w));
    pane->child->h = std::max(pane->child->h, static_cast<unsigned int>(pane->pane_h));
}

void ScrollPaneLayout(TS_Widget *widget) {
    auto *pane = static_cast<TS_ScrollPane *>(widget);
    ClampOffsets(pane);
    pane->child->x = pane->x - pane->x_offset;
    pane->child->y = pane->y - pane->y_offset;
    TS_LayoutWidget(pane->child);
}

void ScrollPaneDraw(TS_Widget *widget) {
    auto *pane = static_cast<TS_ScrollPane *>(widget);
    if (NeedsHorizBar(pane)) {
        TS_DrawHorizScrollbar(pane->x, pane->y + pane->pane_h, pane->pane_w, pane->x_offset,
                              ChildW(pane) - pane->pane_w);
    }
    if (NeedsVertBar(pane)) {
        TS_DrawVertScrollbar(pane->x + pane->pane_w, pane->y, pane->pane_h, pane->y_offset,
                             ChildH(pane) - pane->pane_h);
    }
    TS_PushClipArea(pane->x, pane->x + pane->pane_w, pane->y, pane->y + pane->pane_h);
    TS_DrawWidget(pane->child);
    TS_PopClipArea();
}

int ScrollPaneKeyPress(TS_Widget *widget, KeyCode key) {
    auto *pane = static_cast<TS_ScrollPane *>(widget);
    int result = TS_WidgetKeyPress(pane->child, key);

    const bool moves_selection = key == KC_LEFT || key == KC_RIGHT || key == KC_UP || key == KC_DOWN ||
                                 key == KC_PGUP || key == KC_PGDN || key == KC_TAB;
    if (moves_selection && IsTable(pane->child)) {
        auto *table = static_cast<TS_Table *>(pane->child);
        if (key == KC_PGUP || key == KC_PGDN) {
            int amount = key == KC_PGUP ? 1 - pane->pane_h : pane->pane_h - 1;
            if (TS_PageTable(table, amount)) {
                result = 1;
            }
        }
        // Only a selection the user can see is followed: in a table without selectable
        // widgets the selection rests on the first cell and would pin the view to the top.
        TS_Widget *selected = TS_GetSelectedWidget(table);
        if (selected != nullptr && TS_SelectableWidget(selected)) {
            ShowWidget(pane, selected);
        }
    }
    if (result != 0) {
        ClampOffsets(pane);
        return result;
    }
    result = ScrollByKey(pane, key);
    ClampOffsets(pane);
    return result;
}

int ScrollPaneMousePress(TS_Widget *widget, int x, int y, KeyCode button) {
    auto *pane = static_cast<TS_ScrollPane *>(widget);
    if (button == KC_MOUSE_WHEELUP || button == KC_MOUSE_WHEELDOWN) {
        const int amount = button == KC_MOUSE_WHEELUP ? -WHEEL_STEP : WHEEL_STEP;
        int scrolled = 0;
        if (NeedsVertBar(pane)) {
            pane->y_offset += amount;
            scrolled = 1;
        } else if (NeedsHorizBar(pane)) {
            pane->x_offset += amount;
            scrolled = 1;
        }
        ClampOffsets(pane);
        return scrolled;
    }

    const int rx = x - pane->x, ry = y - pane->y;
    if (NeedsHorizBar(pane) && ry == pane->pane_h) {
        if (rx == 0) {
            --pane->x_offset;
        } else if (rx == pane->pane_w - 1) {
            ++pane->x_offset;
        } else if (pane->pane_w > 3) {  // a bar of three cells has no track
            pane->x_offset = TrackOffset(rx, ChildW(pane) - pane->pane_w, pane->pane_w);
        }
        ClampOffsets(pane);
        return 1;
    }
    if (NeedsVertBar(pane) && rx == pane->pane_w) {
        if (ry == 0) {
            --pane->y_offset;
        } else if (ry == pane->pane_h - 1) {
            ++pane->y_offset;
        } else if (pane->pane_h > 3) {
            pane->y_offset = TrackOffset(ry, ChildH(pane) - pane->pane_h, pane->pane_h);
        }
        ClampOffsets(pane);
        return 1;
    }
    return TS_WidgetMousePress(pane->child, x, y, button);
}

void ScrollPaneFocusChange(TS_Widget *widget, int focused) {
    TS_SetWidgetFocus(static_cast<TS_ScrollPane *>(widget)->child, focused);
}

void ScrollPaneDestroy(TS_Widget *widget) {
    auto *pane = static_cast<TS_ScrollPane *>(widget);
    TS_DestroyWidget(pane->child);
    pane->child = nullptr;
}

}  // namespace

const TS_WidgetClass ts_scrollpane_class = {
    .selectable = ScrollPaneSelectable,
    .size_calc = ScrollPaneSizeCalc,
    .draw = ScrollPaneDraw,
    .key_press = ScrollPaneKeyPress,
    .destroy = ScrollPaneDestroy,
    .mouse_press = ScrollPaneMousePress,
    .layout = ScrollPaneLayout,
    .focus_change = ScrollPaneFocusChange,
};

TS_ScrollPane *TS_NewScrollPane(int w, int h, TS_Widget *child) {
    auto *pane = new TS_ScrollPane;
    TS_InitWidget(pane, &ts_scrollpane_class);
    pane->child = child;
    child->parent = pane;
    pane->pane_w = w;
    pane->pane_h = h;
    pane->expand_w = w <= 0;
    pane->expand_h = h <= 0;
    pane->x_offset = 0;
    pane->y_offset = 0;
    return pane;
}
