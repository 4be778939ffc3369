#include "ts_inputbox.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "ts_draw.h"
#include "ts_input.h"
#include "ts_onscreen_keyboard.h"
#include "ts_screen.h"
#include "ts_utf8.h"

namespace {

bool IsIntBox(const TS_InputBox *box) {
    return box->widget_class == &ts_int_inputbox_class;
}

// A value may hold bytes that are not UTF-8 (a file written elsewhere): each such byte is
// a character of its own, kept unless deleted, and drawn as U+FFFD, which the screen
// shows with its glyph for characters it lacks.
constexpr const char REPLACEMENT_CHARACTER[] = "\xef\xbf\xbd";

// The bytes of the character at text[pos]: a whole UTF-8 sequence, else the one byte.
std::size_t CharLength(const std::string &text, std::size_t pos) {
    return TS_UTF8_CharBytes(text.c_str() + pos);
}

unsigned int CharCount(const std::string &text) {
    unsigned int count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
        ++count;
    }
    return count;
}

// The text as drawn: each byte that is not UTF-8 (a one-byte character that is not
// ASCII), and a NUL, as the replacement character.
std::string ShownText(const std::string &text) {
    std::string shown;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharLength(text, pos);
        if (length == 1 && (text[pos] == '\0' || static_cast<unsigned char>(text[pos]) >= 0x80)) {
            shown += REPLACEMENT_CHARACTER;
        } else {
            shown.append(text, pos, length);
        }
        pos += length;
    }
    return shown;
}

void RefreshBuffer(TS_InputBox *box) {
    if (IsIntBox(box)) {
        char text[32];
        TS_snprintf(text, sizeof(text), "%i", *box->int_variable);
        box->buffer = text;
    } else {
        box->buffer = *box->string_variable;
    }
}

// The leading decimal number of text, as atoi reads it, but saturated to the int range
// instead of overflowing.
int ParseInt(const char *text) {
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Typing a number starts from an empty field; the on-screen keyboard, where a digit
// takes several presses, starts from the value (from_value).
void StartEditing(TS_InputBox *box, bool from_value = false) {
    if (IsIntBox(box) && !from_value) {
        box->buffer.clear();
    } else {
        RefreshBuffer(box);
    }
    // A value longer than the box stays whole and may be typed back to its length.
    box->edit_limit = std::max(static_cast<unsigned int>(box->size), CharCount(box->buffer));
    TS_SetInputMode(TS_INPUT_TEXT);
    box->editing = 1;
}

void StopEditing(TS_InputBox *box) {
    box->editing = 0;
    TS_SetInputMode(TS_INPUT_NORMAL);
}

// Stores the typed text. Editing ends before "changed" is emitted: a handler may
// destroy the box.
void Confirm(TS_InputBox *box) {
    if (IsIntBox(box)) {
        *box->int_variable = ParseInt(box->buffer.c_str());
    } else {
        *box->string_variable = box->buffer;
    }
    StopEditing(box);
    TS_EmitSignal(box, "changed");
}

void RemoveLastChar(std::string *text) {
    std::size_t last = 0;
    for (std::size_t pos = 0; pos < text->size(); pos += CharLength(*text, pos)) {
        last = pos;
    }
    text->resize(last);
}

// The code point a typed key stands for, or 0 when it is not text that can be shown.
unsigned int TypedCodePoint(KeyCode key) {
    if (key >= KC_UNICODE_BASE + 128) {
        unsigned int c = static_cast<unsigned int>(key - KC_UNICODE_BASE);
        return TS_UnicodeToCodePage(c) >= 0 ? c : 0;
    }
    if (key >= 32 && key <= 126) {
        return static_cast<unsigned int>(key);
    }
    return 0;
}

void AddCodePoint(TS_InputBox *box, unsigned int c) {
    if (CharCount(box->buffer) >= box->edit_limit) {
        return;
    }
    char encoded[4];
    box->buffer.append(encoded, TS_EncodeUTF8(encoded, c));
}

// A game controller has no keys to type with: the box is edited through an on-screen
// keyboard. Its window takes the focus before editing starts, so that the box does not
// confirm on losing it; the controller moves over the keyboard, not typing text.
void EditOnScreen(TS_InputBox *box) {
    TS_OpenOnScreenKeyboard(box, &box->buffer, IsIntBox(box) ? TS_ONSCREEN_NUMBER : TS_ONSCREEN_TEXT);
    StartEditing(box, true);
    TS_SetInputMode(TS_INPUT_NORMAL);
}

// The controller's left and right step a number by one.
void StepNumber(TS_InputBox *box, int direction) {
    const long long value = static_cast<long long>(*box->int_variable) + direction;
    *box->int_variable = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    TS_EmitSignal(box, "changed");
}

void InputBoxSizeCalc(TS_Widget *widget) {
    auto *box = static_cast<TS_InputBox *>(widget);
    // One column more than the text for the cursor.
    box->w = static_cast<unsigned int>(box->size) + 1;
    box->h = 1;
}

void InputBoxDraw(TS_Widget *widget) {
    auto *box = static_cast<TS_InputBox *>(widget);
    const bool cursor = box->editing && box->focused;
    if (cursor) {
        TS_BGColor(TS_COLOR_BLACK, 0);
    } else {
        TS_SetWidgetBG(box);
    }
    if (!box->editing) {
        RefreshBuffer(box);
    }

    const int w = static_cast<int>(box->w);
    const std::string shown = ShownText(box->buffer);
    const char *text = shown.c_str();
    const int n = static_cast<int>(TS_UTF8_Strlen(text));
    int columns = 0;
    if (n > w - 1) {
        // Too long: « and as much of the end as fits.
        if (w >= 2) {
            TS_DrawCodePageString("\xae");
            TS_DrawString(TS_UTF8_SkipChars(text, static_cast<unsigned int>(n - w + 2)));
            columns = w - 1;
        }
    } else {
        TS_DrawString(text);
        columns = n;
    }

    if (cursor) {
        TS_MarkEditPosition();
        TS_BGColor(TS_COLOR_BLACK, 1);
        TS_DrawString("_");
        ++columns;
    }
    for (; columns < w; ++columns) {
        TS_DrawString(" ");
    }
}

int InputBoxKeyPress(TS_Widget *widget, KeyCode key) {
    auto *box = static_cast<TS_InputBox *>(widget);
    if (!box->editing) {
        if (key == KC_ENTER) {
            if (TS_LastInputFromGamepad()) {
                EditOnScreen(box);
            } else {
                StartEditing(box);
            }
            return 1;
        }
        if ((key == KC_LEFT || key == KC_RIGHT) && IsIntBox(box) && TS_LastInputFromGamepad()) {
            StepNumber(box, key == KC_LEFT ? -1 : 1);
            return 1;
        }
        if ((key == KC_BACKSPACE || key == KC_DEL) && !IsIntBox(box)) {
            box->string_variable->clear();
        }
        return 0;
    }

    if (key == KC_ENTER) {
        Confirm(box);
    } else if (key == KC_ESCAPE) {
        StopEditing(box);
    } else if (key == KC_BACKSPACE) {
        RemoveLastChar(&box->buffer);
    } else if (unsigned int c = TypedCodePoint(key); c != 0) {
        AddCodePoint(box, c);
    }
    return 1;
}

int InputBoxMousePress(TS_Widget *widget, int, int, KeyCode button) {
    auto *box = static_cast<TS_InputBox *>(widget);
    if (button == KC_MOUSE_LEFT && !box->editing) {
        StartEditing(box);
        return 1;
    }
    return 0;
}

void InputBoxFocusChange(TS_Widget *widget, int focused) {
    auto *box = static_cast<TS_InputBox *>(widget);
    if (!focused && box->editing) {
        Confirm(box);
    }
}

void InputBoxDestroy(TS_Widget *widget) {
    auto *box = static_cast<TS_InputBox *>(widget);
    if (box->editing) {
        StopEditing(box);
    }
}

TS_InputBox *NewBox(const TS_WidgetClass *widget_class, int size) {
    auto *box = new TS_InputBox;
    TS_InitWidget(box, widget_class);
    box->size = size > 0 ? size : 0;
    box->editing = 0;
    return box;
}

// Both kinds share the operations; only the table's address tells an integer box apart.
constexpr TS_WidgetClass inputbox_operations = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = InputBoxSizeCalc,
    .draw = InputBoxDraw,
    .key_press = InputBoxKeyPress,
    .destroy = InputBoxDestroy,
    .mouse_press = InputBoxMousePress,
    .layout = nullptr,
    .focus_change = InputBoxFocusChange,
};

}  // namespace

const TS_WidgetClass ts_inputbox_class = inputbox_operations;
const TS_WidgetClass ts_int_inputbox_class = inputbox_operations;

TS_InputBox *TS_NewInputBox(std::string *variable, int size) {
    TS_InputBox *box = NewBox(&ts_inputbox_class, size);
    box->string_variable = variable;
    return box;
}

TS_InputBox *TS_NewIntInputBox(int *variable, int size) {
    TS_InputBox *box = NewBox(&ts_int_inputbox_class, size);
    box->int_variable = variable;
    return box;
}
