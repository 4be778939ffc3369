#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ts_keys.h"
#include "ts_screen.h"

// The widget model: every widget kind is a struct deriving from TS_Widget whose
// widget_class points to a table of eight operations. Containers size, place, draw and
// route input to their children only through the TS_*Widget* functions below.

// Horizontal alignment of a widget inside its table cell.
enum TS_WidgetAlign {
    TS_ALIGN_LEFT = 0,
    TS_ALIGN_CENTER = 1,
    TS_ALIGN_RIGHT = 2,
};

struct TS_Widget;

typedef int (*TS_WidgetSelectableFunc)(TS_Widget *widget);
typedef void (*TS_WidgetSizeCalcFunc)(TS_Widget *widget);
typedef void (*TS_WidgetDrawFunc)(TS_Widget *widget);
typedef int (*TS_WidgetKeyPressFunc)(TS_Widget *widget, KeyCode key);
typedef void (*TS_WidgetDestroyFunc)(TS_Widget *widget);
typedef int (*TS_WidgetMousePressFunc)(TS_Widget *widget, int x, int y, KeyCode button);
typedef void (*TS_WidgetLayoutFunc)(TS_Widget *widget);
typedef void (*TS_WidgetFocusFunc)(TS_Widget *widget, int focused);

// The operations of a widget kind, in slot order. A null selectable, key_press or
// mouse_press answers 0; a null layout or focus_change does nothing; a null destroy
// means the members' destructors release everything.
struct TS_WidgetClass {
    TS_WidgetSelectableFunc selectable;
    TS_WidgetSizeCalcFunc size_calc;  // sets w and h to the natural size
    TS_WidgetDrawFunc draw;           // draws at the cursor, (x, y), within w x h
    TS_WidgetKeyPressFunc key_press;  // 1 when the key was consumed
    TS_WidgetDestroyFunc destroy;
    TS_WidgetMousePressFunc mouse_press;
    TS_WidgetLayoutFunc layout;  // places children inside (x, y, w, h)
    TS_WidgetFocusFunc focus_change;
};

// A signal handler, called as handler(widget, user_data).
typedef void (*TS_WidgetSignalFunc)(TS_Widget *widget, void *user_data);

struct TS_SignalHandler {
    std::string signal_name;
    TS_WidgetSignalFunc func;
    void *user_data;
};

// A widget's handlers. Reference-counted so that an emission keeps it alive while a
// handler destroys the widget.
struct TS_SignalTable {
    int refcount;
    std::vector<TS_SignalHandler> handlers;
};

// The common header of every widget kind.
struct TS_Widget {
    const TS_WidgetClass *widget_class = nullptr;
    TS_SignalTable *signals = nullptr;
    int align = TS_ALIGN_LEFT;
    int focused = 0;  // 1 while on the focus path of the active window
    int x = 0, y = 0;
    unsigned int w = 0, h = 0;
    TS_Widget *parent = nullptr;  // containing table, window or wrapper; null for windows

    virtual ~TS_Widget() = default;
};

// Stores the class, creates an empty signal table and resets parent, focus and
// alignment. Every constructor calls it first.
void TS_InitWidget(TS_Widget *widget, const TS_WidgetClass *widget_class);

// Appends a handler; handlers of one name run in the order they were connected.
void TS_SignalConnect(TS_Widget *widget, const char *signal_name, TS_WidgetSignalFunc func, void *user_data);
// Calls every handler of that name, including handlers connected while it runs. A
// handler may destroy the widget; later handlers then get its (dangling) address.
void TS_EmitSignal(TS_Widget *widget, const char *signal_name);

void TS_CalcWidgetSize(TS_Widget *widget);
// Draws with the cursor at (x, y); the colours are restored afterwards.
void TS_DrawWidget(TS_Widget *widget);
// Releases what the widget owns, its reference to the signal table, and the widget.
void TS_DestroyWidget(TS_Widget *widget);
int TS_WidgetKeyPress(TS_Widget *widget, KeyCode key);
int TS_WidgetMousePress(TS_Widget *widget, int x, int y, KeyCode button);
void TS_LayoutWidget(TS_Widget *widget);
int TS_SelectableWidget(TS_Widget *widget);

// The focus cell: where the focused widget of the active window was at the last drawing
// of the desktop; an input box's edit position while it is edited, otherwise the first
// cell of the widget's text (its own first cell when it shows none). Empty when no
// focused widget was drawn. The backends place the cursor and the text input area there.
std::optional<TS_ScreenCell> TS_FocusCell();
// Toolkit-internal, for a widget being drawn while it is edited: the drawing cursor
// stands at its edit position.
void TS_MarkEditPosition();
// Toolkit-internal: the desktop's drawing begins, with no focus cell until a focused
// widget is drawn.
void TS_ForgetFocusCell();

// Sets the focus flag and tells the widget when it changes; a null widget is ignored.
void TS_SetWidgetFocus(TS_Widget *widget, int focused);
void TS_SetWidgetAlign(TS_Widget *widget, int align);

// 1 when cell (x, y) lies in the widget's rectangle [x, x + w) x [y, y + h).
int TS_WidgetContains(const TS_Widget *widget, int x, int y);
// 1 when the widget belongs to the active window and the mouse is over it.
int TS_HoveringOverWidget(TS_Widget *widget);
// Background for a selectable widget's body: grey when focused, cyan when hovered,
// otherwise the container's.
void TS_SetWidgetBG(TS_Widget *widget);

// Shared selectable operations.
int TS_AlwaysSelectable(TS_Widget *widget);
int TS_NeverSelectable(TS_Widget *widget);
