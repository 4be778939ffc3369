#include "ts_window_action.h"

#include "ts_draw.h"
#include "ts_input.h"
#include "ts_screen.h"
#include "ts_utf8.h"
#include "ts_window.h"

namespace {

// Lower case for letters only: KeyCodes reach far beyond the range tolower accepts.
KeyCode KeyToLower(KeyCode key) {
    // For example 'Q' (81) becomes 81 - 65 + 97 = 113, 'q'.
    return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
}

// The key's name, or while the controller is in use the name of its button that gives
// the key (B for Escape), so that the bar tells a player with a pad what to press. A key
// no button gives is reached through the action menu, so it reads as that menu's button
// (Y): its own name could be a button's ("A" for Advanced beside "A=Select").
// While a hook has the controllers no button names a key, and the bar names keys.
void ActionKeyName(const TS_WindowAction *action, char *buf, size_t buf_len) {
    const char *menu_button = TS_LastInputFromGamepad() ? TS_GamepadButtonName(KC_F2) : nullptr;
    if (menu_button == nullptr) {
        TS_GetKeyDescription(action->key, buf, buf_len);
        return;
    }
    const char *button = TS_GamepadButtonName(action->key);
    TS_StringCopy(buf, button != nullptr ? button : menu_button, buf_len);
}

void ActionSizeCalc(TS_Widget *widget) {
    auto *action = static_cast<TS_WindowAction *>(widget);
    char buf[10];
    ActionKeyName(action, buf, sizeof(buf));
    action->w = TS_UTF8_Strlen(action->label.c_str()) + TS_UTF8_Strlen(buf) + 3;
    action->h = 1;
}

void ActionDraw(TS_Widget *widget) {
    auto *action = static_cast<TS_WindowAction *>(widget);
    char buf[10];
    ActionKeyName(action, buf, sizeof(buf));
    int hovering = TS_HoveringOverWidget(action);
    TS_SetWidgetBG(action);
    TS_DrawString(" ");
    TS_FGColor(hovering ? TS_COLOR_BRIGHT_WHITE : TS_COLOR_BRIGHT_GREEN);
    TS_DrawString(buf);
    TS_FGColor(TS_COLOR_BRIGHT_CYAN);
    TS_DrawString("=");
    TS_FGColor(TS_COLOR_BRIGHT_WHITE);
    TS_DrawString(action->label.c_str());
    TS_DrawString(" ");
}

int ActionKeyPress(TS_Widget *widget, KeyCode key) {
    auto *action = static_cast<TS_WindowAction *>(widget);
    if (KeyToLower(key) == KeyToLower(action->key)) {
        // The handler may close the window, so the action is not touched after this.
        TS_EmitSignal(action, "pressed");
        return 1;
    }
    return 0;
}

int ActionMousePress(TS_Widget *widget, int, int, KeyCode button) {
    if (button == KC_MOUSE_LEFT) {
        TS_EmitSignal(widget, "pressed");
        return 1;
    }
    return 0;
}

void CloseWindowHandler(TS_Widget *, void *user_data) {
    TS_CloseWindow(static_cast<TS_Window *>(user_data));
}

void SelectHandler(TS_Widget *, void *user_data) {
    // Goes to the content's key_press directly. TS_WindowKeyPress would offer an Enter the content
    // refuses to this same action again, without end.
    TS_WidgetKeyPress(static_cast<TS_Window *>(user_data), KC_ENTER);
}

// An action on Escape that closes the window.
TS_WindowAction *NewCloseAction(TS_Window *window, const char *label) {
    TS_WindowAction *action = TS_NewWindowAction(KC_ESCAPE, label);
    TS_SignalConnect(action, "pressed", CloseWindowHandler, window);
    return action;
}

}  // namespace

const TS_WidgetClass ts_window_action_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = ActionSizeCalc,
    .draw = ActionDraw,
    .key_press = ActionKeyPress,
    .destroy = nullptr,  // the members' destructors are enough
    .mouse_press = ActionMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_WindowAction *TS_NewWindowAction(KeyCode key, const char *label) {
    auto *action = new TS_WindowAction;
    TS_InitWidget(action, &ts_window_action_class);
    action->key = key;
    action->label = label;
    return action;
}

TS_WindowAction *TS_NewWindowEscapeAction(TS_Window *window) {
    return NewCloseAction(window, "Close");
}

TS_WindowAction *TS_NewWindowAbortAction(TS_Window *window) {
    return NewCloseAction(window, "Abort");
}

TS_WindowAction *TS_NewWindowSelectAction(TS_Window *window) {
    TS_WindowAction *action = TS_NewWindowAction(KC_ENTER, "Select");
    TS_SignalConnect(action, "pressed", SelectHandler, window);
    return action;
}
