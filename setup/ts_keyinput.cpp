#include "ts_keyinput.h"

#include "ts_draw.h"
#include "ts_input.h"
#include "ts_screen.h"
#include "ts_window.h"

namespace {

constexpr unsigned int KEY_INPUT_WIDTH = 8;

// The prompt is the top window while it is open, so at most one exists at a time.
// prompt_owner is the widget it stores into; it is cleared when that widget is
// destroyed first, so that the prompt never reaches a freed widget.
TS_Window *prompt_window = nullptr;
TS_KeyInput *prompt_owner = nullptr;

void KeyInputSizeCalc(TS_Widget *widget) {
    widget->w = KEY_INPUT_WIDTH;
    widget->h = 1;
}

void KeyInputDraw(TS_Widget *widget) {
    auto *input = static_cast<TS_KeyInput *>(widget);
    char text[20] = "(none)";
    if (*input->variable != 0) {
        TS_GetKeyDescription(*input->variable, text, sizeof(text));
    }

    TS_SetWidgetBG(input);
    TS_FGColor(15);
    TS_DrawPaddedString(text, KEY_INPUT_WIDTH);
}

// However the prompt goes away (a key stored, Escape, a click on Close), the keys
// that follow are read the normal way again.
void PromptClosed(TS_Widget *widget, void *) {
    if (widget == prompt_window) {
        prompt_window = nullptr;
        prompt_owner = nullptr;
        TS_SetInputMode(TS_INPUT_NORMAL);
    }
}

int PromptKeyListener(TS_Window *window, KeyCode key, void *user_data) {
    // Escape is left to the prompt's Close action: the old key stays.
    if (key == KC_ESCAPE || key <= 0) {
        return 0;
    }
    auto *input = static_cast<TS_KeyInput *>(user_data);
    *input->variable = key;
    if (input->check_conflicts) {
        TS_EmitSignal(input, "set");
    }
    TS_CloseWindow(window);
    TS_SetInputMode(TS_INPUT_NORMAL);
    return 1;
}

void OpenPrompt(TS_KeyInput *input) {
    input->check_conflicts = TS_GetModifierState(TS_MOD_SHIFT) ? 0 : 1;

    TS_Window *window = TS_MessageBox(
        nullptr, "%s", TS_ScreenInTerminal() ? TS_KEY_PROMPT_TERMINAL_TEXT : TS_KEY_PROMPT_TEXT);
    TS_SetKeyListener(window, PromptKeyListener, input);
    TS_SignalConnect(window, "closed", PromptClosed, nullptr);
    prompt_window = window;
    prompt_owner = input;

    // Every key by its position, letters included, whatever the keyboard layout (in a
    // terminal: each character by the US key that types it).
    TS_SetInputMode(TS_INPUT_RAW);
}

int KeyInputKeyPress(TS_Widget *widget, KeyCode key) {
    auto *input = static_cast<TS_KeyInput *>(widget);
    if (key == KC_ENTER) {
        OpenPrompt(input);
        return 1;
    }
    if (key == KC_BACKSPACE || key == KC_DEL) {
        // Cleared at once and without "set": no other control is touched. The key
        // is not consumed.
        *input->variable = 0;
    }
    return 0;
}

int KeyInputMousePress(TS_Widget *widget, int, int, KeyCode button) {
    if (button == KC_MOUSE_LEFT) {
        OpenPrompt(static_cast<TS_KeyInput *>(widget));
        return 1;
    }
    return 0;
}

void KeyInputDestroy(TS_Widget *widget) {
    if (prompt_owner == widget) {
        // The prompt stays until it is closed, but can no longer store a key.
        TS_SetKeyListener(prompt_window, nullptr, nullptr);
        prompt_owner = nullptr;
    }
}

}  // namespace

const TS_WidgetClass ts_keyinput_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = KeyInputSizeCalc,
    .draw = KeyInputDraw,
    .key_press = KeyInputKeyPress,
    .destroy = KeyInputDestroy,
    .mouse_press = KeyInputMousePress,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_KeyInput *TS_NewKeyInput(int *variable) {
    auto *input = new TS_KeyInput;
    TS_InitWidget(input, &ts_keyinput_class);
    input->variable = variable;
    input->check_conflicts = 0;
    return input;
}
