#include "ts_dropdown.h"

#include "ts_button.h"
#include "ts_draw.h"
#include "ts_utf8.h"
#include "ts_window.h"

namespace {

// Rows the popup may use: below the title line and above the bottom line.
constexpr int POPUP_TOP = 1;
constexpr int POPUP_BOTTOM_LIMIT = 23;

// One entry of an open popup; freed when the popup closes.
struct PopupItem {
    TS_Window *popup;
    TS_DropdownList *dropdown;
    int index;
};

bool ValidIndex(const TS_DropdownList *dropdown, int index) {
    return index >= 0 && index < dropdown->num_values;
}

void ItemSelected(TS_Widget *, void *user_data) {
    auto *item = static_cast<PopupItem *>(user_data);
    TS_Window *popup = item->popup;
    *item->dropdown->variable = item->index;
    TS_EmitSignal(item->dropdown, "changed");
    TS_CloseWindow(popup);
}

void FreeItem(TS_Widget *, void *user_data) {
    delete static_cast<PopupItem *>(user_data);
}

int PopupKeyPress(TS_Window *popup, KeyCode key, void *) {
    if (key == KC_ESCAPE) {
        TS_CloseWindow(popup);
        return 1;
    }
    return 0;
}

// Clicks on the entries go to the buttons; a click anywhere else closes the popup and
// goes no further.
int PopupMousePress(TS_Window *popup, int x, int y, KeyCode, void *) {
    if (x >= popup->x && x <= popup->x + static_cast<int>(popup->w) && y >= popup->y &&
        y <= popup->y + static_cast<int>(popup->h)) {
        return 0;
    }
    TS_CloseWindow(popup);
    return 1;
}

// The frame's top row: the current entry (or, without one, the middle entry) over the
// field, kept on the screen.
int PopupY(const TS_DropdownList *dropdown) {
    const int n = dropdown->num_values;
    const int s = *dropdown->variable;
    const int above = dropdown->y - 1;
    int y = ValidIndex(dropdown, s) ? above - s : above - n / 2;
    if (y < POPUP_TOP) {
        y = POPUP_TOP;
    } else if (n + y >= POPUP_BOTTOM_LIMIT) {
        y = POPUP_BOTTOM_LIMIT - 1 - n;
    }
    return y;
}

void OpenPopup(TS_DropdownList *dropdown) {
    TS_Window *popup = TS_NewWindow(nullptr);
    for (int slot = TS_WINDOW_LEFT; slot <= TS_WINDOW_RIGHT; ++slot) {
        TS_SetWindowAction(popup, slot, nullptr);
    }
    // Untitled, the entries start one row below the frame and two columns right of it.
    TS_SetWindowPosition(popup, TS_HORIZ_LEFT, TS_VERT_TOP, dropdown->x - 2, PopupY(dropdown));

    for (int i = 0; i < dropdown->num_values; ++i) {
        TS_Button *button = TS_NewButton(dropdown->values[i]);
        TS_AddWidget(popup, button);
        auto *item = new PopupItem{.popup = popup, .dropdown = dropdown, .index = i};
        TS_SignalConnect(button, "pressed", ItemSelected, item);
        TS_SignalConnect(popup, "closed", FreeItem, item);
        if (i == *dropdown->variable) {
            TS_SelectWidget(popup, button);
        }
    }

    TS_SetKeyListener(popup, PopupKeyPress, nullptr);
    TS_SetMouseListener(popup, PopupMousePress, nullptr);
}

void DropdownSizeCalc(TS_Widget *widget) {
    auto *dropdown = static_cast<TS_DropdownList *>(widget);
    unsigned int w = 0;
    for (int i = 0; i < dropdown->num_values; ++i) {
        unsigned int len = TS_UTF8_Strlen(dropdown->values[i]);
        if (len > w) {
            w = len;
        }
    }
    dropdown->w = w;
    dropdown->h = 1;
}

void DropdownDraw(TS_Widget *widget) {
    auto *dropdown = static_cast<TS_DropdownList *>(widget);
    TS_SetWidgetBG(dropdown);
    const int index = *dropdown->variable;
    const char *value = ValidIndex(dropdown, index) ? dropdown->values[index] : "???";
    TS_DrawPaddedString(value, dropdown->w);
}

int DropdownKeyPress(TS_Widget *widget, KeyCode key) {
    if (key == KC_ENTER) {
        OpenPopup(static_cast<TS_DropdownList *>(widget));
        return 1;
    }
    return 0;
}

int DropdownMousePress(TS_Widget *widget, int, int, KeyCode button) {
    if (button == KC_MOUSE_LEFT) {
        OpenPopup(static_cast<TS_DropdownList *>(widget));
        return 1;
    }
    return 0;
}

}  // namespace

const TS_WidgetClass ts_dropdown_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = DropdownSizeCalc,
    .draw = DropdownDraw,
    .key_press = DropdownKeyPress,
    .destroy = nullptr,  // the values belong to the caller
    .mouse_press = DropdownMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_DropdownList *TS_NewDropdownList(int *variable, const char **values, int num_values) {
    auto *dropdown = new TS_DropdownList;
    TS_InitWidget(dropdown, &ts_dropdown_class);
    dropdown->variable = variable;
    dropdown->values = values;
    dropdown->num_values = num_values > 0 ? num_values : 0;
    return dropdown;
}
