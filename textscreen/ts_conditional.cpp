/*
 * Wraps one child widget and forwards each widget operation to it, most of them only while the
 * watched variable has the chosen value. The test is repeated at every call and nothing is cached,
 * so a change of the variable shows up at the next size calculation, layout and drawing.
 * Destruction and focus changes reach the child even when it is hidden.
 */
#include "ts_conditional.h"

#include "ts_strut.h"

namespace {

bool Shown(const TS_Conditional *conditional) {
    return *conditional->variable == conditional->value;
}

int ConditionalSelectable(TS_Widget *widget) {
    auto *conditional = static_cast<TS_Conditional *>(widget);
    return Shown(conditional) ? TS_SelectableWidget(conditional->child) : 0;
}

void ConditionalSizeCalc(TS_Widget *widget) {
    auto *conditional = static_cast<TS_Conditional *>(widget);
    if (Shown(conditional)) {
        // The child is measured first, since its size is copied just below.
        TS_CalcWidgetSize(conditional->child);
        conditional->w = conditional->child->w;
        conditional->h = conditional->child->h;
    } else {
        conditional->w = 0;
        conditional->h = 0;
    }
}

void ConditionalDraw(TS_Widget *widget) {
    auto *conditional = static_cast<TS_Conditional *>(widget);
    if (Shown(conditional)) {
        TS_DrawWidget(conditional->child);
    }
}

int ConditionalKeyPress(TS_Widget *widget, KeyCode key) {
    auto *conditional = static_cast<TS_Conditional *>(widget);
    return Shown(conditional) ? TS_WidgetKeyPress(conditional->child, key) : 0;
}

// The child is owned, so it is destroyed whether shown or not.
void ConditionalDestroy(TS_Widget *widget) {
    auto *conditional = static_cast<TS_Conditional *>(widget);
    TS_DestroyWidget(conditional->child);
    conditional->child = nullptr;
}

int ConditionalMousePress(TS_Widget *widget, int x, int y, KeyCode button) {
    auto *conditional = static_cast<TS_Conditional *>(widget);
    return Shown(conditional) ? TS_WidgetMousePress(conditional->child, x, y, button) : 0;
}

void ConditionalLayout(TS_Widget *widget) {
    auto *conditional = static_cast<TS_Conditional *>(widget);
    if (Shown(conditional)) {
        // Only the position is handed down; extra width or height given to the conditional is not
        // passed to the child.
        conditional->child->x = conditional->x;
        conditional->child->y = conditional->y;
        TS_LayoutWidget(conditional->child);
    }
}

void ConditionalFocusChange(TS_Widget *widget, int focused) {
    // Passed on while hidden too: a child hidden with the focus must not keep it, or it
    // would show as focused beside the real selection when it reappears.
    TS_SetWidgetFocus(static_cast<TS_Conditional *>(widget)->child, focused);
}

}  // namespace

const TS_WidgetClass ts_conditional_class = {
    .selectable = ConditionalSelectable,
    .size_calc = ConditionalSizeCalc,
    .draw = ConditionalDraw,
    .key_press = ConditionalKeyPress,
    .destroy = ConditionalDestroy,
    .mouse_press = ConditionalMousePress,
    .layout = ConditionalLayout,
    .focus_change = ConditionalFocusChange,
};

TS_Conditional *TS_NewConditional(int *variable, int value, TS_Widget *child) {
    auto *conditional = new TS_Conditional;
    TS_InitWidget(conditional, &ts_conditional_class);
    conditional->variable = variable;
    conditional->value = value;
    conditional->child = child;
    // Walks up the parent links, such as TS_InClosedWindow, need this to get from the child to its
    // window.
    child->parent = conditional;
    return conditional;
}

// Decides once, when called, whereas a TS_Conditional keeps following its variable.
TS_Widget *TS_If(int condition, TS_Widget *widget) {
    if (condition) {
        return widget;
    }
    // The argument was already built by the time of the call, so an unwanted widget has to be
    // destroyed here.
    TS_DestroyWidget(widget);
    return TS_NewStrut(0, 0);
}
