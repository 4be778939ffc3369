#include "ts_mouseinput.h"

#include <cstddef>

#include "ts_desktop.h"
#include "ts_draw.h"
#include "ts_input.h"
#include "ts_utf8.h"
#include "ts_window.h"

namespace {

constexpr unsigned int MOUSE_INPUT_WIDTH = 10;

// The prompt is the top window while it is open, so at most one exists at a time.
// prompt_owner is the widget it stores into; it is cleared when that widget is
// destroyed first, so that the prompt never reaches a freed widget.
TS_Window *prompt_window = nullptr;
TS_MouseInput *prompt_owner = nullptr;

void MouseInputSizeCalc(TS_Widget *widget) {
    widget->w = MOUSE_INPUT_WIDTH;
    widget->h = 1;
}

void MouseInputDraw(TS_Widget *widget) {
    auto *input = static_cast<TS_MouseInput *>(widget);
    char text[20];
    TS_GetMouseButtonDescription(*input->variable, text, sizeof(text));

    TS_SetWidgetBG(input);
    TS_FGColor(15);
    TS_DrawPaddedString(text, MOUSE_INPUT_WIDTH);
}

void PromptClosed(TS_Widget *widget, void *) {
    if (widget == prompt_window) {
        prompt_window = nullptr;
        prompt_owner = nullptr;
    }
}

// Takes every press, the wheel included, wherever the pointer is: a click on the
// prompt's own Close action records the left button too. Only Escape cancels.
int PromptMouseListener(TS_Window *window, int, int, KeyCode button, void *user_data) {
    if (button < KC_MOUSE_LEFT) {
        return 0;
    }
    auto *input = static_cast<TS_MouseInput *>(user_data);
    *input->variable = button - KC_MOUSE_LEFT;
    if (input->check_conflicts) {
        TS_EmitSignal(input, "set");
    }
    TS_CloseWindow(window);
    return 1;
}

void OpenPrompt(TS_MouseInput *input) {
    input->check_conflicts = TS_GetModifierState(TS_MOD_SHIFT) ? 0 : 1;

    TS_Window *window = TS_MessageBox(nullptr, "%s", TS_MOUSE_PROMPT_TEXT);
    TS_SetMouseListener(window, PromptMouseListener, input);
    TS_SignalConnect(window, "closed", PromptClosed, nullptr);
    prompt_window = window;
    prompt_owner = input;
}

int MouseInputKeyPress(TS_Widget *widget, KeyCode key) {
    auto *input = static_cast<TS_MouseInput *>(widget);
    if (key == KC_ENTER) {
        OpenPrompt(input);
        return 1;
    }
    if (key == KC_BACKSPACE || key == KC_DEL) {
        // Cleared at once and without "set": no other binding is touched. The key is
        // not consumed.
        *input->variable = -1;
    }
    return 0;
}

int MouseInputMousePress(TS_Widget *widget, int, int, KeyCode button) {
    if (button == KC_MOUSE_LEFT) {
        OpenPrompt(static_cast<TS_MouseInput *>(widget));
        return 1;
    }
    return 0;
}

void MouseInputDestroy(TS_Widget *widget) {
    if (prompt_owner == widget) {
        // The prompt stays until it is closed, but can no longer store a button.
        TS_SetMouseListener(prompt_window, nullptr, nullptr);
        prompt_owner = nullptr;
    }
}

}  // namespace

const TS_WidgetClass ts_mouseinput_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = MouseInputSizeCalc,
    .draw = MouseInputDraw,
    .key_press = MouseInputKeyPress,
    .destroy = MouseInputDestroy,
    .mouse_press = MouseInputMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_MouseInput *TS_NewMouseInput(int *variable) {
    auto *input = new TS_MouseInput;
    TS_InitWidget(input, &ts_mouseinput_class);
    input->variable = variable;
    input->check_conflicts = 0;
    return input;
}

void TS_GetMouseButtonDescription(int button, char *buf, size_t buf_len) {
    switch (button) {
        case 0:
            TS_StringCopy(buf, "LEFT", buf_len);
            break;
        case 1:
            TS_StringCopy(buf, "RIGHT", buf_len);
            break;
        case 2:
            TS_StringCopy(buf, "MID", buf_len);
            break;
        case 3:
            TS_StringCopy(buf, "WHEEL UP", buf_len);
            break;
        case 4:
            TS_StringCopy(buf, "WHEEL DOWN", buf_len);
            break;
        default:
            if (button < 0) {
                TS_StringCopy(buf, "(none)", buf_len);
            } else {
                // The platform numbers the side buttons from 4 on, one below the value.
                TS_snprintf(buf, buf_len, "BUTTON #%i", button - 1);
            }
            break;
    }
}
