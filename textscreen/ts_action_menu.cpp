#include "ts_action_menu.h"

#include "ts_button.h"
#include "ts_window.h"
#include "ts_window_action.h"

namespace {

TS_Window *action_menu = nullptr;  // at most one is open

void MenuClosed(TS_Widget *, void *) {
    action_menu = nullptr;
}

// The menu goes first, so that the action acts on its own window as its key would.
void ChooseAction(TS_Widget *, void *user_data) {
    auto *action = static_cast<TS_WindowAction *>(user_data);
    TS_CloseWindow(action_menu);
    TS_WidgetKeyPress(action, action->key);
}

}  // namespace

TS_Window *TS_OpenActionMenu(TS_Window *window) {
    TS_Window *menu = nullptr;
    for (TS_Widget *widget : window->actions) {
        if (widget == nullptr || widget->widget_class != &ts_window_action_class) {
            continue;
        }
        if (menu == nullptr) {
            menu = TS_NewWindow("Actions");
            action_menu = menu;
            TS_SignalConnect(menu, "closed", MenuClosed, nullptr);
        }
        auto *action = static_cast<TS_WindowAction *>(widget);
        TS_AddWidget(menu, TS_NewButton2(action->label.c_str(), ChooseAction, action));
    }
    return menu;
}

TS_Window *TS_ActionMenu() {
    return action_menu;
}
