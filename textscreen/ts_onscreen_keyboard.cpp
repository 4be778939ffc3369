/*
 * Turns a cursor on a grid of characters and special keys into key codes, and sends them to
 * another widget as key presses. Constant tables give the grid its shape: the layout picks the
 * tables, row and column index them, and the shift flag picks one half of a character row. Sizing,
 * drawing, moving and pressing ask the same row helpers, so they agree on that shape. Done, Cancel
 * and the closing of the window meet in Finish, which acts once. The text shown belongs to the
 * caller and is read afresh at each draw.
 */
#include "ts_onscreen_keyboard.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "ts_draw.h"
#include "ts_screen.h"
#include "ts_utf8.h"
#include "ts_window.h"
#include "ts_window_action.h"

namespace {

// The character rows, without and with Shift; each pair decodes to as many characters.
struct KeyRow {
    // Equal lengths matter because F2 can toggle Shift while the cursor is on a character: the
    // column has to stay valid in the other half.
    const char *normal;
    const char *shifted;
};

constexpr KeyRow text_rows[] = {
    {"1234567890-=`", "!@#$%^&*()_+~"},
    {"qwertyuiop[]\\", "QWERTYUIOP{}|"},
    {"asdfghjkl;',.", "ASDFGHJKL:\"<>"},
    {"zxcvbnm/\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa9\xc3\xb1", "ZXCVBNM?\xc3\x84\xc3\x96\xc3\x9c\xc3\x89\xc3\x91"},
    // à á â å æ ç è ê ë ì í î ï, with Shift Å Æ Ç (the code page has no other capitals)
    {"\xc3\xa0\xc3\xa1\xc3\xa2\xc3\xa5\xc3\xa6\xc3\xa7\xc3\xa8\xc3\xaa\xc3\xab\xc3\xac\xc3\xad\xc3\xae\xc3"
     "\xaf",
     "\xc3\xa0\xc3\xa1\xc3\xa2\xc3\x85\xc3\x86\xc3\x87\xc3\xa8\xc3\xaa\xc3\xab\xc3\xac\xc3\xad\xc3\xae\xc3"
     "\xaf"},
    // ò ó ô ù ú û ÿ ß ¡ ¿ £ ¥ ¢
    {"\xc3\xb2\xc3\xb3\xc3\xb4\xc3\xb9\xc3\xba\xc3\xbb\xc3\xbf\xc3\x9f\xc2\xa1\xc2\xbf\xc2\xa3\xc2\xa5\xc2"
     "\xa2",
     "\xc3\xb2\xc3\xb3\xc3\xb4\xc3\xb9\xc3\xba\xc3\xbb\xc3\xbf\xc3\x9f\xc2\xa1\xc2\xbf\xc2\xa3\xc2\xa5\xc2"
     "\xa2"},
};

// Both halves are the same, as this layout has no Shift key.
constexpr KeyRow number_rows[] = {
    {"1234567890-", "1234567890-"},
};

// A key's column is its place in one of the tables below, not its value here, so the number layout
// can leave keys out.
enum class Special { space, del, shift, done, cancel };

struct SpecialKey {
    Special special;
    const char *label;
};

constexpr SpecialKey text_specials[] = {
    {Special::space, "Space"}, {Special::del, "Del"},       {Special::shift, "Shift"},
    {Special::done, "Done"},   {Special::cancel, "Cancel"},
};
constexpr SpecialKey number_specials[] = {
    {Special::del, "Del"},
    {Special::done, "Done"},
    {Special::cancel, "Cancel"},
};

// KeyboardDraw writes the blank, the character and the blank itself, so changing this number alone
// changes the computed width but not the drawing.
constexpr int CELL_WIDTH = 3;  // " c "

// Any layout other than the number one gets the text rows. The special keys' row is not among
// these.
std::span<const KeyRow> Rows(const TS_OnScreenKeyboard *keyboard) {
    return keyboard->layout == TS_ONSCREEN_NUMBER ? std::span<const KeyRow>(number_rows)
                                                  : std::span<const KeyRow>(text_rows);
}

std::span<const SpecialKey> Specials(const TS_OnScreenKeyboard *keyboard) {
    return keyboard->layout == TS_ONSCREEN_NUMBER ? std::span<const SpecialKey>(number_specials)
                                                  : std::span<const SpecialKey>(text_specials);
}

// The loop relies on TS_DecodeUTF8 moving p forward, which holds for the well-formed tables above;
// arbitrary text would need a guard such as the pager's ParseInline has.
std::vector<unsigned int> CodePoints(const char *utf8) {
    std::vector<unsigned int> code_points;
    for (const char *p = utf8; *p != '\0';) {
        code_points.push_back(TS_DecodeUTF8(&p));
    }
    return code_points;
}

// Takes character rows only: the index of the special keys' row would lie past the end of the
// span.
std::vector<unsigned int> RowKeys(const TS_OnScreenKeyboard *keyboard, int row) {
    const KeyRow &keys = Rows(keyboard)[static_cast<size_t>(row)];
    return CodePoints(keyboard->shift ? keys.shifted : keys.normal);
}

int NumRows(const TS_OnScreenKeyboard *keyboard) {
    return static_cast<int>(Rows(keyboard).size()) + 1;  // the special keys' row last
}

int RowLength(const TS_OnScreenKeyboard *keyboard, int row) {
    if (row == NumRows(keyboard) - 1) {
        return static_cast<int>(Specials(keyboard).size());
    }
    return static_cast<int>(RowKeys(keyboard, row).size());
}

// The widest character row or the row of special keys, whichever is wider. In the text layout 13
// characters of 3 columns make 39, against 33 for the special keys (labels of 5, 3, 5, 4 and 6,
// each with 2 blanks), so the result is 39.
int GridWidth(const TS_OnScreenKeyboard *keyboard) {
    int width = 0;
    for (size_t row = 0; row < Rows(keyboard).size(); ++row) {
        width = std::max(width, RowLength(keyboard, static_cast<int>(row)) * CELL_WIDTH);
    }
    int specials = 0;
    for (const SpecialKey &key : Specials(keyboard)) {
        specials += static_cast<int>(TS_UTF8_Strlen(key.label)) + 2;
    }
    return std::max(width, specials);
}

// Hands a key to the target as if it had been typed.
void Send(TS_OnScreenKeyboard *keyboard, KeyCode key) {
    TS_WidgetKeyPress(keyboard->target, key);
}

// ASCII goes out as its own value and the rest above KC_UNICODE_BASE, clear of the special keys'
// codes: ä, code point 228, is sent as 384 + 228 = 612.
void Type(TS_OnScreenKeyboard *keyboard, unsigned int c) {
    Send(keyboard, c < 128 ? static_cast<KeyCode>(c) : KC_UNICODE_BASE + static_cast<KeyCode>(c));
}

// Done (Enter) or Cancel (Escape) ends the target's editing; the window goes with it.
void Finish(TS_OnScreenKeyboard *keyboard, KeyCode key) {
    if (keyboard->finished) {
        return;
    }
    // Set before anything is sent or closed, since closing the window can lead back here through
    // KeyboardClosed; the target would then get an Escape after its Enter.
    keyboard->finished = true;
    Send(keyboard, key);
    // The cast needs the keyboard to sit directly in its window, as TS_OpenOnScreenKeyboard places
    // it. The close comes last and no caller here touches the keyboard afterwards; keep it that
    // way.
    TS_CloseWindow(static_cast<TS_Window *>(keyboard->parent));
}

// Indexes the tables with row and column unchecked, relying on Move to keep both in range.
void Press(TS_OnScreenKeyboard *keyboard) {
    if (keyboard->row < NumRows(keyboard) - 1) {
        Type(keyboard, RowKeys(keyboard, keyboard->row)[static_cast<size_t>(keyboard->column)]);
        return;
    }
    switch (Specials(keyboard)[static_cast<size_t>(keyboard->column)].special) {
        case Special::space:
            Type(keyboard, ' ');
            break;
        case Special::del:
            Send(keyboard, KC_BACKSPACE);
            break;
        case Special::shift:
            keyboard->shift = !keyboard->shift;
            break;
        case Special::done:
            Finish(keyboard, KC_ENTER);
            break;
        case Special::cancel:
            Finish(keyboard, KC_ESCAPE);
            break;
    }
}

// Along a row the cursor wraps round; between rows it keeps its place as far as the
// shorter row allows.
void Move(TS_OnScreenKeyboard *keyboard, int rows, int columns) {
    const int num_rows = NumRows(keyboard);
    // Adding num_rows keeps the left side of % from going negative: up from row 0 of 7 gives (0 -
    // 1 + 7) % 7 = 6. The row is settled first because the column's limit depends on it.
    keyboard->row = (keyboard->row + rows + num_rows) % num_rows;
    const int length = RowLength(keyboard, keyboard->row);
    // Going from column 12 down to the five special keys lands on column 4, and going up again
    // stays at 4, as the old column is not remembered.
    keyboard->column =
        rows != 0 ? std::min(keyboard->column, length - 1) : (keyboard->column + columns + length) % length;
}

void KeyboardSizeCalc(TS_Widget *widget) {
    auto *keyboard = static_cast<TS_OnScreenKeyboard *>(widget);
    keyboard->w = static_cast<unsigned int>(GridWidth(keyboard));
    keyboard->h = static_cast<unsigned int>(NumRows(keyboard)) + 2;  // the text and a gap above
}

// The text with a cursor after it; a text too long shows « and its end.
void DrawText(const TS_OnScreenKeyboard *keyboard) {
    // Starts at the current drawing position, which KeyboardDraw has not moved yet, and fills
    // exactly width columns.
    const int width = static_cast<int>(keyboard->w);
    const char *text = keyboard->text->c_str();
    const int length = static_cast<int>(TS_UTF8_Strlen(text));
    TS_BGColor(TS_COLOR_BLACK, 0);
    TS_FGColor(TS_COLOR_BRIGHT_WHITE);
    int columns = length;
    // One column is kept for the cursor. With width 39 and 50 characters, 13 are skipped and 37
    // remain; with the mark that is 38, and the cursor takes the 39th.
    if (length > width - 1) {
        TS_DrawCodePageString("\xae");
        text = TS_UTF8_SkipChars(text, static_cast<unsigned int>(length - width + 2));
        columns = width - 1;
    }
    TS_DrawString(text);
    TS_BGColor(TS_COLOR_BLACK, 1);
    TS_DrawString("_");
    TS_BGColor(TS_COLOR_BLACK, 0);
    // Counts the cursor's own column first, then blanks the rest of the line so that deleted
    // characters do not stay on screen.
    for (++columns; columns < width; ++columns) {
        TS_DrawString(" ");
    }
}

void KeyboardDraw(TS_Widget *widget) {
    auto *keyboard = static_cast<TS_OnScreenKeyboard *>(widget);
    TS_SavedColors colors;
    TS_SaveColors(&colors);
    DrawText(keyboard);
    const int last_row = NumRows(keyboard) - 1;
    for (int row = 0; row <= last_row; ++row) {
        // The offset of 2 steps over the text line and the gap, and matches the 2 added in
        // KeyboardSizeCalc.
        TS_GotoXY(keyboard->x, keyboard->y + 2 + row);
        for (int column = 0; column < RowLength(keyboard, row); ++column) {
            const bool selected = keyboard->focused && row == keyboard->row && column == keyboard->column;
            // Each cell starts from the saved colours, or the highlight of the one before would
            // carry over.
            TS_RestoreColors(&colors);
            if (selected) {
                TS_BGColor(TS_COLOR_GREY, 0);
                TS_FGColor(TS_COLOR_BLACK);
            }
            TS_DrawString(" ");
            if (selected) {
                TS_MarkEditPosition();  // the focus cell is the chosen key, not the text
            }
            if (row == last_row) {
                const SpecialKey &key = Specials(keyboard)[static_cast<size_t>(column)];
                // Shift shows green while it is on, except under the cursor, where the highlight's
                // colours win.
                const bool lit = key.special == Special::shift && keyboard->shift;
                if (lit && !selected) {
                    TS_FGColor(TS_COLOR_BRIGHT_GREEN);
                }
                TS_DrawString(key.label);
            } else {
                // Zero-filled and one byte longer than the longest UTF-8 sequence, so the string
                // stays terminated.
                char encoded[5] = {};
                TS_EncodeUTF8(encoded, RowKeys(keyboard, row)[static_cast<size_t>(column)]);
                TS_DrawString(encoded);
            }
            TS_DrawString(" ");
        }
    }
    TS_RestoreColors(&colors);
}

int KeyboardKeyPress(TS_Widget *widget, KeyCode key) {
    auto *keyboard = static_cast<TS_OnScreenKeyboard *>(widget);
    switch (key) {
        case KC_UP:
            Move(keyboard, -1, 0);
            return 1;
        case KC_DOWN:
            Move(keyboard, 1, 0);
            return 1;
        case KC_LEFT:
            Move(keyboard, 0, -1);
            return 1;
        case KC_RIGHT:
            Move(keyboard, 0, 1);
            return 1;
        case KC_ENTER:
            Press(keyboard);
            return 1;
        case KC_BACKSPACE:
            Send(keyboard, KC_BACKSPACE);
            return 1;
        // In the number layout the expression is false, so Shift stays off there.
        case KC_F2:
            // Taken here in either layout, so that Y does not open the action menu.
            keyboard->shift = keyboard->layout == TS_ONSCREEN_TEXT && !keyboard->shift;
            return 1;
        // Escape and F10 are not handled here; the window actions made for them call Finish.
        default:
            return 0;
    }
}

// Does nothing after Done or Cancel. Otherwise it sends Escape, so that the target is not left
// editing without its keyboard.
void KeyboardClosed(TS_Widget *, void *user_data) {
    Finish(static_cast<TS_OnScreenKeyboard *>(user_data), KC_ESCAPE);
}

// The handlers capture nothing; the keyboard reaches them as user data.
TS_WindowAction *NewKeyboardAction(TS_OnScreenKeyboard *keyboard, KeyCode key, const char *label,
                                   TS_WidgetSignalFunc handler) {
    TS_WindowAction *action = TS_NewWindowAction(key, label);
    TS_SignalConnect(action, "pressed", handler, keyboard);
    return action;
}

}  // namespace

const TS_WidgetClass ts_onscreen_keyboard_class = {
    .selectable = TS_AlwaysSelectable,
    .size_calc = KeyboardSizeCalc,
    .draw = KeyboardDraw,
    .key_press = KeyboardKeyPress,
    .destroy = nullptr,  // the members' destructors are enough
    .mouse_press = nullptr,
    .layout = nullptr,
    .focus_change = nullptr,
};

TS_Window *TS_OpenOnScreenKeyboard(TS_Widget *target, const std::string *text, int layout) {
    auto *keyboard = new TS_OnScreenKeyboard;
    TS_InitWidget(keyboard, &ts_onscreen_keyboard_class);
    // The fields are filled in before the widget joins the window, as sizing reads layout and
    // drawing reads text.
    keyboard->target = target;
    keyboard->text = text;
    keyboard->layout = layout;

    TS_Window *window = TS_NewWindow(layout == TS_ONSCREEN_NUMBER ? "Enter a number" : "Enter text");
    TS_AddWidget(window, keyboard);
    TS_SetWindowAction(window, TS_WINDOW_LEFT,
                       NewKeyboardAction(keyboard, KC_ESCAPE, "Cancel", [](TS_Widget *, void *user_data) {
                           Finish(static_cast<TS_OnScreenKeyboard *>(user_data), KC_ESCAPE);
                       }));
    TS_SetWindowAction(window, TS_WINDOW_CENTER,
                       layout == TS_ONSCREEN_NUMBER
                           ? nullptr
                           : NewKeyboardAction(keyboard, KC_F2, "Shift", [](TS_Widget *, void *user_data) {
                                 auto *k = static_cast<TS_OnScreenKeyboard *>(user_data);
                                 k->shift = !k->shift;
                             }));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT,
                       NewKeyboardAction(keyboard, KC_F10, "Done", [](TS_Widget *, void *user_data) {
                           Finish(static_cast<TS_OnScreenKeyboard *>(user_data), KC_ENTER);
                       }));
    TS_SignalConnect(window, "closed", KeyboardClosed, keyboard);
    return window;
}
