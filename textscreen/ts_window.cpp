// Windows. Call flow, on every screen refresh and before every click:
//   TS_LayoutWindow  - content size, action bar size, frame from the anchor, then the
//                      content and actions are placed inside the frame
//   TS_DrawWindow    - frame, content, the action bar's separator and actions
// Input: TS_WindowKeyPress (listener, content, actions) and TS_WindowMousePress
// (listener, content rectangle, action rectangles).
#include "ts_window.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ts_desktop.h"
#include "ts_draw.h"
#include "ts_label.h"
#include "ts_screen.h"
#include "ts_separator.h"
#include "ts_utf8.h"

TS_Window *TS_NewWindow(const char *title) {
    auto *window = new TS_Window;
    TS_InitTable(window, 1);
    if (title != nullptr) {
        window->title = title;
    }
    // The untitled first row: a dialog's own first (titled) separator replaces it.
    TS_AddWidget(window, TS_NewSeparator(nullptr));
    TS_AddDesktopWindow(window);
    TS_SetWindowAction(window, TS_WINDOW_LEFT, TS_NewWindowEscapeAction(window));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, TS_NewWindowSelectAction(window));
    return window;
}

void TS_CloseWindow(TS_Window *window) {
    // A "closed" handler may close the window again, and a second handler of the press
    // that closed it may do so once it is gone: the stack is asked before the window
    // itself is touched.
    if (!TS_IsDesktopWindow(window) || window->closing) {
        return;
    }
    window->closing = true;
    TS_EmitSignal(window, "closed");
    TS_RemoveDesktopWindow(window);
    // Input being handled may still be inside the window: it is then destroyed once
    // that input is done.
    if (!TS_DeferWindowDestruction(window)) {
        TS_FreeClosedWindow(window);
    }
}

void TS_FreeClosedWindow(TS_Window *window) {
    for (TS_Widget *&action : window->actions) {
        if (action != nullptr) {
            TS_DestroyWidget(action);
            action = nullptr;
        }
    }
    TS_DestroyWidget(window);
}

void TS_SetWindowPosition(TS_Window *window, int horiz_align, int vert_align, int x, int y) {
    window->horiz_align = horiz_align;
    window->vert_align = vert_align;
    window->anchor_x = x;
    window->anchor_y = y;
}

void TS_SetWindowAction(TS_Window *window, int slot, TS_Widget *action) {
    if (slot < TS_WINDOW_LEFT || slot > TS_WINDOW_RIGHT || window->actions[slot] == action) {
        return;
    }
    // An action moved from another slot leaves that slot rather than being owned twice.
    for (TS_Widget *&other : window->actions) {
        if (action != nullptr && other == action) {
            other = nullptr;
        }
    }
    if (window->actions[slot] != nullptr) {
        TS_DestroyWidget(window->actions[slot]);
    }
    window->actions[slot] = action;
    if (action != nullptr) {
        action->parent = window;
    }
}

void TS_SetKeyListener(TS_Window *window, TS_WindowKeyPressFunc key_listener, void *user_data) {
    window->key_listener = key_listener;
    window->key_listener_data = user_data;
}

void TS_SetMouseListener(TS_Window *window, TS_WindowMousePressFunc mouse_listener, void *user_data) {
    window->mouse_listener = mouse_listener;
    window->mouse_listener_data = user_data;
}

void TS_SetWindowHelpURL(TS_Window *window, const char *help_url) {
    if (help_url != nullptr) {
        window->help_url = help_url;
    } else {
        window->help_url.reset();
    }
}

void TS_LayoutWindow(TS_Window *window) {
    TS_LayoutPass pass;
    TS_CalcWidgetSize(window);

    unsigned int actions_w = 0, actions_h = 0;
    for (TS_Widget *action : window->actions) {
        if (action != nullptr) {
            TS_CalcWidgetSize(action);
            actions_w += action->w;
            actions_h = std::max(actions_h, action->h);
        }
    }

    unsigned int inner_w = std::max(window->w + 2, actions_w);
    window->window_w = inner_w + 2;
    window->window_h = window->h + (window->title ? 3 : 1);
    if (actions_h > 0) {
        window->window_h += actions_h + 1;
    }
    int frame_w = static_cast<int>(window->window_w), frame_h = static_cast<int>(window->window_h);

    switch (window->horiz_align) {
        case TS_HORIZ_LEFT:
            window->window_x = window->anchor_x;
            break;
        case TS_HORIZ_RIGHT:
            window->window_x = window->anchor_x - frame_w + 1;
            break;
        default:
            window->window_x = window->anchor_x - frame_w / 2;
            break;
    }
    switch (window->vert_align) {
        case TS_VERT_TOP:
            window->window_y = window->anchor_y;
            break;
        case TS_VERT_BOTTOM:
            window->window_y = window->anchor_y - frame_h + 1;
            break;
        default:
            window->window_y = window->anchor_y - frame_h / 2;
            break;
    }

    // The content widens to the action bar when that is wider.
    window->w = inner_w - 2;
    window->x = window->window_x + 2;
    window->y = window->window_y + (window->title ? 2 : 0);

    TS_Widget *left = window->actions[TS_WINDOW_LEFT];
    TS_Widget *center = window->actions[TS_WINDOW_CENTER];
    TS_Widget *right = window->actions[TS_WINDOW_RIGHT];
    int left_w = left != nullptr ? static_cast<int>(left->w) : 0;
    int center_w = center != nullptr ? static_cast<int>(center->w) : 0;
    int right_w = right != nullptr ? static_cast<int>(right->w) : 0;
    for (TS_Widget *action : window->actions) {
        if (action != nullptr) {
            action->y = window->window_y + frame_h - 1 - static_cast<int>(action->h);
        }
    }
    if (left != nullptr) {
        left->x = window->window_x + 1;
    }
    if (right != nullptr) {
        right->x = window->window_x + frame_w - 1 - right_w;
    }
    if (center != nullptr) {
        center->x = window->window_x + left_w + (frame_w - left_w - center_w - right_w) / 2;
    }
    for (TS_Widget *action : window->actions) {
        if (action != nullptr) {
            TS_LayoutWidget(action);
        }
    }

    TS_LayoutWidget(window);
}

void TS_DrawWindow(TS_Window *window) {
    TS_WindowDestructionHold hold;
    TS_LayoutWindow(window);

    TS_BGColor(window->focused ? TS_COLOR_BLUE : TS_COLOR_BLACK, 0);
    TS_FGColor(TS_COLOR_BRIGHT_WHITE);
    TS_DrawWindowFrame(window->title ? window->title->c_str() : nullptr, window->window_x, window->window_y,
                       static_cast<int>(window->window_w), static_cast<int>(window->window_h));

    TS_DrawWidget(window);

    // An action bar lies below the content: a separator above it, then the actions.
    int content_end = window->y + static_cast<int>(window->h);
    if (content_end < window->window_y + static_cast<int>(window->window_h) - 1) {
        TS_DrawSeparator(window->window_x, content_end, static_cast<int>(window->window_w));
        for (TS_Widget *action : window->actions) {
            if (action != nullptr) {
                TS_DrawWidget(action);
            }
        }
    }
}

int TS_WindowKeyPress(TS_Window *window, KeyCode key) {
    // Each step may close the window, which the hold keeps until the key is done; a
    // window that has closed takes the key no further.
    TS_WindowDestructionHold hold;
    if (window->key_listener != nullptr && window->key_listener(window, key, window->key_listener_data)) {
        return 1;
    }
    if (window->closing) {
        return 1;
    }
    if (TS_WidgetKeyPress(window, key) || window->closing) {
        return 1;
    }
    for (int slot = TS_WINDOW_LEFT; slot <= TS_WINDOW_RIGHT; ++slot) {
        TS_Widget *action = window->actions[slot];
        if (action != nullptr && TS_WidgetKeyPress(action, key)) {
            return 1;
        }
    }
    return 0;
}

int TS_WindowMousePress(TS_Window *window, KeyCode button) {
    // As for keys: the window outlives the click, which goes no further once it closed.
    TS_WindowDestructionHold hold;
    TS_LayoutWindow(window);
    int x, y;
    TS_GetMousePosition(&x, &y);

    if (window->mouse_listener != nullptr &&
        window->mouse_listener(window, x, y, button, window->mouse_listener_data)) {
        return 1;
    }
    if (window->closing) {
        return 1;
    }
    if (TS_WidgetContains(window, x, y)) {
        TS_WidgetMousePress(window, x, y, button);
        return 1;
    }
    for (TS_Widget *action : window->actions) {
        if (action != nullptr && TS_WidgetContains(action, x, y)) {
            // Re-apply the focus to the selected widget before the action runs.
            int focused = window->focused;
            TS_SetWidgetFocus(window, 0);
            if (window->closing) {
                return 1;
            }
            TS_SetWidgetFocus(window, focused);
            TS_WidgetMousePress(action, x, y, button);
            return 1;
        }
    }
    return 0;
}

namespace {

// What a message box's text may fill: the frame and its margins take four columns;
// the desktop's top and bottom lines and the box's frame, first row and action bar
// take six rows, a title two more.
constexpr int MESSAGE_MAX_W = TS_SCREEN_W - 4;
constexpr int MESSAGE_ROWS_AROUND = 2 + 4;
constexpr int MESSAGE_TITLE_ROWS = 2;

// The byte offset of each character of a line, and the line's length at the end; an
// undecodable byte counts as one character, as the screen shows one cell for it.
std::vector<std::size_t> CharacterStarts(const std::string &line) {
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < line.size(); pos += TS_UTF8_CharBytes(line.c_str() + pos)) {
        starts.push_back(pos);
    }
    starts.push_back(line.size());
    return starts;
}

// A line too wide for the screen broken into rows: after the last blank or "/" that
// fits, else at the edge. A blank at a break is dropped.
void WrapLine(const std::string &line, std::vector<std::string> &rows) {
    const std::vector<std::size_t> starts = CharacterStarts(line);
    std::size_t first = 0;  // character index where the current row begins
    const std::size_t count = starts.size() - 1;
    while (count - first > MESSAGE_MAX_W) {
        std::size_t cut = first + MESSAGE_MAX_W;
        std::size_t next = cut;
        for (std::size_t i = cut; i > first + 1; --i) {
            const char c = line[starts[i - 1]];
            if (c == ' ' || c == '/') {
                cut = c == ' ' ? i - 1 : i;
                next = i;
                break;
            }
        }
        rows.push_back(line.substr(starts[first], starts[cut] - starts[first]));
        first = next;
    }
    rows.push_back(line.substr(starts[first]));
}

// A line too wide for the screen with its middle replaced by "...", so that its start
// and its end (a file name) show.
std::string ShortenLine(const std::string &line) {
    const std::vector<std::size_t> starts = CharacterStarts(line);
    const std::size_t count = starts.size() - 1;
    if (count <= MESSAGE_MAX_W) {
        return line;
    }
    const std::size_t head = (MESSAGE_MAX_W - 3 + 1) / 2;
    const std::size_t tail = MESSAGE_MAX_W - 3 - head;
    return line.substr(0, starts[head]) + "..." + line.substr(starts[count - tail]);
}

// The message as the box shows it: lines wider than the screen wrapped, or, when that
// gives more rows than fit, shortened in the middle instead.
std::string FitMessage(const std::string &message, bool titled) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = message.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(message.substr(start, end - start));
    }
    lines.push_back(message.substr(start));

    std::vector<std::string> rows;
    for (const std::string &line : lines) {
        WrapLine(line, rows);
    }
    const std::size_t max_rows = TS_SCREEN_H - MESSAGE_ROWS_AROUND - (titled ? MESSAGE_TITLE_ROWS : 0);
    if (rows.size() > max_rows) {
        rows.clear();
        for (const std::string &line : lines) {
            rows.push_back(ShortenLine(line));
        }
    }
    std::string fitted = rows[0];
    for (std::size_t i = 1; i < rows.size(); ++i) {
        fitted += "\n" + rows[i];
    }
    return fitted;
}

}  // namespace

TS_Window *TS_MessageBox(const char *title, const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message(static_cast<std::size_t>(std::max(length, 0)), '\0');
    vsnprintf(message.data(), message.size() + 1, format, args);
    va_end(args);

    TS_Window *window = TS_NewWindow(title);
    TS_AddWidget(window, TS_NewLabel(FitMessage(message, title != nullptr).c_str()));
    TS_SetWindowAction(window, TS_WINDOW_LEFT, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, TS_NewWindowEscapeAction(window));
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, nullptr);
    return window;
}
