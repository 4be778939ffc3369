#include "ts_widget.h"

#include "ts_desktop.h"
#include "ts_draw.h"
#include "ts_screen.h"
#include "ts_window.h"

#include <algorithm>

namespace {

// The deepest focused widget drawn since the desktop's drawing began: only the active
// window's widgets hold the focus. The pointer is only compared, never followed.
struct FocusRecord {
    const TS_Widget *widget = nullptr;
    TS_ScreenCell cell = {-1, -1};
    bool edit_marked = false;
};

FocusRecord focus_record;

// The first cell of what the widget drew on its first row that is not blank; its own
// first cell when it drew none.
TS_ScreenCell FirstTextCell(const TS_Widget *widget) {
    const unsigned char *screen = TS_GetScreenData();
    const int y = widget->y;
    if (screen != nullptr && y >= 0 && y < TS_SCREEN_H) {
        const int end = std::min(widget->x + static_cast<int>(widget->w), TS_SCREEN_W);
        for (int x = std::max(widget->x, 0); x < end; ++x) {
            const unsigned char glyph = screen[(y * TS_SCREEN_W + x) * 2];
            if (glyph != ' ' && glyph != 0) {
                return {x, y};
            }
        }
    }
    return {widget->x, widget->y};
}

// The caller gives up its reference here and must not use the table afterwards.
void ReleaseSignalTable(TS_SignalTable *table) {
    --table->refcount;
    if (table->refcount <= 0) {
        delete table;
    }
}

}  // namespace

void TS_InitWidget(TS_Widget *widget, const TS_WidgetClass *widget_class) {
    widget->widget_class = widget_class;
    widget->signals = new TS_SignalTable{.refcount = 1, .handlers = {}};
    widget->parent = nullptr;
    widget->focused = 0;
    widget->align = TS_ALIGN_LEFT;
}

void TS_SignalConnect(TS_Widget *widget, const char *signal_name, TS_WidgetSignalFunc func, void *user_data) {
    widget->signals->handlers.push_back({.signal_name = signal_name, .func = func, .user_data = user_data});
}

void TS_EmitSignal(TS_Widget *widget, const char *signal_name) {
    // Hold our own reference: a handler may destroy the widget, and with it the
    // widget's reference to the table.
    TS_SignalTable *table = widget->signals;
    ++table->refcount;
    // The count is re-read after every call so that handlers connected meanwhile run;
    // the entry is copied because a connection may move the array.
    for (size_t i = 0; i < table->handlers.size(); ++i) {
        if (table->handlers[i].signal_name == signal_name) {
            TS_WidgetSignalFunc func = table->handlers[i].func;
            void *user_data = table->handlers[i].user_data;
            func(widget, user_data);
        }
    }
    // Uses the local pointer, since widget may be gone by now. If a handler destroyed it, the
    // count went 1, 2, 1 and drops to 0 here, freeing the table; otherwise it returns to 1.
    ReleaseSignalTable(table);
}

void TS_CalcWidgetSize(TS_Widget *widget) {
    widget->widget_class->size_calc(widget);
}

// The operations that run a widget's code hold closed windows (see TS_CloseWindow):
// a handler they trigger may close the window that the caller is still inside.

void TS_DrawWidget(TS_Widget *widget) {
    TS_WindowDestructionHold hold;
    if (widget->focused) {
        focus_record = {widget, {widget->x, widget->y}, false};
    }
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    TS_GotoXY(widget->x, widget->y);
    widget->widget_class->draw(widget);
    TS_RestoreColors(&colors);
    if (focus_record.widget == widget && !focus_record.edit_marked) {
        focus_record.cell = FirstTextCell(widget);
    }
}

void TS_MarkEditPosition() {
    if (focus_record.widget != nullptr) {
        TS_GetXY(&focus_record.cell.x, &focus_record.cell.y);
        focus_record.edit_marked = true;
    }
}

void TS_ForgetFocusCell() {
    focus_record = {};
}

std::optional<TS_ScreenCell> TS_FocusCell() {
    if (focus_record.widget == nullptr) {
        return std::nullopt;
    }
    return focus_record.cell;
}

void TS_DestroyWidget(TS_Widget *widget) {
    // Runs while the signal table and members still exist. It must not delete the widget itself:
    // the delete below does that, through the virtual destructor.
    if (widget->widget_class->destroy != nullptr) {
        widget->widget_class->destroy(widget);
    }
    ReleaseSignalTable(widget->signals);
    widget->signals = nullptr;
    delete widget;
}

int TS_WidgetKeyPress(TS_Widget *widget, KeyCode key) {
    if (widget->widget_class->key_press == nullptr) {
        return 0;
    }
    TS_WindowDestructionHold hold;
    return widget->widget_class->key_press(widget, key);
}

int TS_WidgetMousePress(TS_Widget *widget, int x, int y, KeyCode button) {
    if (widget->widget_class->mouse_press == nullptr) {
        return 0;
    }
    TS_WindowDestructionHold hold;
    return widget->widget_class->mouse_press(widget, x, y, button);
}

void TS_LayoutWidget(TS_Widget *widget) {
    if (widget->widget_class->layout != nullptr) {
        widget->widget_class->layout(widget);
    }
}

int TS_SelectableWidget(TS_Widget *widget) {
    if (widget->widget_class->selectable == nullptr) {
        return 0;
    }
    TS_WindowDestructionHold hold;  // a table may move its selection
    return widget->widget_class->selectable(widget);
}

void TS_SetWidgetFocus(TS_Widget *widget, int focused) {
    if (widget == nullptr || widget->focused == focused) {
        return;
    }
    // Stored before the callback, so focus_change sees the new state and a nested call with the
    // same value returns at once.
    widget->focused = focused;
    if (widget->widget_class->focus_change != nullptr) {
        TS_WindowDestructionHold hold;
        widget->widget_class->focus_change(widget, focused);
    }
}

void TS_SetWidgetAlign(TS_Widget *widget, int align) {
    widget->align = align;
}

int TS_WidgetContains(const TS_Widget *widget, int x, int y) {
    // The casts keep the sums signed, so a widget partly off the left edge works: x = -2 with w =
    // 5 covers cells -2 to 2. A zero width or height contains nothing.
    return x >= widget->x && x < widget->x + static_cast<int>(widget->w) && y >= widget->y &&
           y < widget->y + static_cast<int>(widget->h);
}

int TS_HoveringOverWidget(TS_Widget *widget) {
    TS_Widget *active = TS_GetActiveWindow();
    if (active == nullptr) {
        return 0;
    }
    TS_Widget *w = widget;
    // Climbs to the window holding the widget; a window has no parent, so under an inactive window
    // the climb ends at null.
    while (w != nullptr && w != active) {
        w = w->parent;
    }
    if (w == nullptr) {
        return 0;
    }
    int x, y;
    TS_GetMousePosition(&x, &y);
    return TS_WidgetContains(widget, x, y);
}

void TS_SetWidgetBG(TS_Widget *widget) {
    // Focus wins over hovering. With neither, the background already set stays in force.
    if (widget->focused) {
        TS_BGColor(TS_COLOR_GREY, 0);
    } else if (TS_HoveringOverWidget(widget)) {
        TS_BGColor(TS_COLOR_CYAN, 0);
    }
}

int TS_AlwaysSelectable(TS_Widget *) {
    return 1;
}

int TS_NeverSelectable(TS_Widget *) {
    return 0;
}
