// The desktop and the event loop. Call flow of TS_RunEventLoop, after a first drawing:
//   TS_DispatchEvents  - each pending input to the active window, else the desktop's F1
//   ShowFailedHelp     - the pages of openers that have failed meanwhile, shown here
//   TS_DrawDesktop     - background, title line, help hint, every window, screen update;
//                        after a wake without input or callback only the screen update
//   wait               - the periodic callback's period, or without limit (an opener's
//                        end wakes it); none when a wake-up came meanwhile (the
//                        callback is then due at once, or the next pass looks again)
#include "ts_desktop.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ts_action_menu.h"
#include "ts_draw.h"
#include "ts_input.h"
#include "ts_opener.h"
#include "ts_pager.h"
#include "ts_screen.h"
#include "ts_window.h"

namespace {

// First column of the help hint's click area on the title line.
constexpr int HELP_HINT_X = 71;
// Columns of the help page's address per line of the message that shows it.
constexpr size_t HELP_LOCATION_WIDTH = 70;

struct Desktop {
    std::vector<TS_Window *> windows;  // bottom first; the last is active
    std::optional<std::string> title;
    TS_IdleCallback periodic_callback = nullptr;
    void *periodic_callback_data = nullptr;
    unsigned int periodic_callback_period = 0;
    TS_SleepFunction sleep_function = nullptr;
    int destruction_holds = 0;
    std::vector<TS_Window *> closed_windows;  // off the stack, destroyed when the hold ends
    TS_PageReader help_page_reader = nullptr;
};

Desktop desktop;

bool MouseOnHelpHint() {
    int x, y;
    TS_GetMousePosition(&x, &y);
    return y == 0 && x >= HELP_HINT_X;
}

// The address broken into lines that fit a window.
void ShowHelpLocation(const std::string &url) {
    std::string lines;
    for (size_t start = 0; start < url.size(); start += HELP_LOCATION_WIDTH) {
        lines += '\n';
        lines += url.substr(start, HELP_LOCATION_WIDTH);
    }
    TS_MessageBox("Help", "The help page is at%s", lines.c_str());
}

// The page inside the program where its text form can be read, else its address.
void ShowHelpHere(const std::string &url) {
    const std::optional<std::string> text =
        desktop.help_page_reader != nullptr ? desktop.help_page_reader(url) : std::nullopt;
    if (text) {
        TS_OpenPager(url, *text, desktop.help_page_reader);
    } else {
        ShowHelpLocation(url);
    }
}

// The desktop's opener is tried only in a graphical session (without one it has nowhere
// to show the page, and a text browser it might pick would fight us for the terminal);
// when it cannot start, or later fails, the page is shown here instead.
void OpenHelp() {
    TS_Window *active = TS_GetActiveWindow();
    if (active == nullptr || !active->help_url) {
        return;
    }
    if (!TS_HaveGraphicalSession() || !TS_StartOpener(*active->help_url)) {
        ShowHelpHere(*active->help_url);
    }
}

// True when a failed opener's page was shown.
bool ShowFailedHelp() {
    const std::vector<std::string> failed = TS_FailedOpeners();
    for (const std::string &url : failed) {
        ShowHelpHere(url);
    }
    return !failed.empty();
}

void DesktopFallback(KeyCode key) {
    if (key == KC_F1 || (key == KC_MOUSE_LEFT && MouseOnHelpHint())) {
        OpenHelp();
    } else if (key == KC_F2 && TS_LastInputFromGamepad()) {
        // The controller's Y, where the window has no use for it: its actions as a menu.
        TS_Window *active = TS_GetActiveWindow();
        if (active != nullptr && active != TS_ActionMenu()) {
            TS_OpenActionMenu(active);
        }
    }
}

void DrawHelpHint() {
    TS_Window *active = TS_GetActiveWindow();
    if (active == nullptr || !active->help_url) {
        return;
    }
    char key_name[10];
    TS_GetKeyDescription(KC_F1, key_name, sizeof(key_name));
    int text_color;
    if (MouseOnHelpHint()) {
        TS_BGColor(TS_COLOR_BLACK, 0);
        text_color = TS_COLOR_GREY;
    } else {
        TS_BGColor(TS_COLOR_GREY, 0);
        text_color = TS_COLOR_BLACK;
    }
    TS_GotoXY(HELP_HINT_X, 0);
    TS_FGColor(TS_COLOR_BRIGHT_WHITE);
    TS_DrawString(" ");
    TS_DrawString(key_name);
    TS_FGColor(text_color);
    TS_DrawString("=Help ");
}

// Destroying a window may close others: they are destroyed in the same pass.
void DestroyClosedWindows() {
    ++desktop.destruction_holds;
    while (!desktop.closed_windows.empty()) {
        std::vector<TS_Window *> windows;
        windows.swap(desktop.closed_windows);
        for (TS_Window *window : windows) {
            TS_FreeClosedWindow(window);
        }
    }
    --desktop.destruction_holds;
}

// A handler that ends the program never returns to release its hold.
void DestroyClosedWindowsAtExit() {
    DestroyClosedWindows();
}

}  // namespace

TS_Window *TS_GetActiveWindow() {
    return desktop.windows.empty() ? nullptr : desktop.windows.back();
}

int TS_NumWindows() {
    return static_cast<int>(desktop.windows.size());
}

void TS_ShutdownDesktop() {
    while (TS_Window *window = TS_GetActiveWindow()) {
        TS_CloseWindow(window);
    }
    TS_Shutdown();
}

void TS_AddDesktopWindow(TS_Window *window) {
    TS_SetWidgetFocus(TS_GetActiveWindow(), 0);
    desktop.windows.push_back(window);
    TS_SetWidgetFocus(window, 1);
}

void TS_RemoveDesktopWindow(TS_Window *window) {
    auto it = std::find(desktop.windows.begin(), desktop.windows.end(), window);
    if (it == desktop.windows.end()) {
        return;
    }
    desktop.windows.erase(it);
    TS_SetWidgetFocus(window, 0);
    TS_SetWidgetFocus(TS_GetActiveWindow(), 1);
}

int TS_IsDesktopWindow(const TS_Window *window) {
    return std::find(desktop.windows.begin(), desktop.windows.end(), window) != desktop.windows.end();
}

void TS_HoldWindowDestruction() {
    ++desktop.destruction_holds;
}

void TS_ReleaseWindowDestruction() {
    if (--desktop.destruction_holds == 0 && !desktop.closed_windows.empty()) {
        DestroyClosedWindows();
    }
}

int TS_DeferWindowDestruction(TS_Window *window) {
    if (desktop.destruction_holds == 0) {
        return 0;
    }
    // Registered late, the exit handler runs before the static objects are destroyed.
    static const bool exit_handler = std::atexit(DestroyClosedWindowsAtExit) == 0;
    (void)exit_handler;
    desktop.closed_windows.push_back(window);
    return 1;
}

int TS_InClosedWindow(const TS_Widget *widget) {
    if (desktop.closed_windows.empty() || widget == nullptr) {
        return 0;
    }
    while (widget->parent != nullptr) {
        widget = widget->parent;
    }
    return std::find(desktop.closed_windows.begin(), desktop.closed_windows.end(), widget) !=
           desktop.closed_windows.end();
}

void TS_SetHelpPageReader(TS_PageReader reader) {
    desktop.help_page_reader = reader;
}

void TS_SetDesktopTitle(const char *title) {
    if (title != nullptr) {
        desktop.title = title;
    } else {
        desktop.title.reset();
    }
    TS_SetWindowTitle(title != nullptr ? title : "");
}

void TS_DrawDesktop() {
    TS_WindowDestructionHold hold;
    TS_InitClipArea();
    TS_ForgetFocusCell();

    unsigned char *screen = TS_GetScreenData();
    if (screen == nullptr) {
        return;
    }
    for (int y = 0; y < TS_SCREEN_H; ++y) {
        bool bar = y == 0 || y == TS_SCREEN_H - 1;
        for (int x = 0; x < TS_SCREEN_W; ++x) {
            unsigned char *cell = screen + (y * TS_SCREEN_W + x) * 2;
            cell[0] = bar ? ' ' : 0xB1;
            cell[1] = bar ? 0x70 : 0x17;
        }
    }

    TS_GotoXY(0, 0);
    TS_FGColor(TS_COLOR_BLACK);
    TS_BGColor(TS_COLOR_GREY, 0);
    TS_PutChar(' ');
    TS_Puts(desktop.title ? desktop.title->c_str() : "");

    DrawHelpHint();

    // A copy, so that a widget opening or closing a window while drawing is harmless:
    // a window closed meanwhile is skipped.
    std::vector<TS_Window *> windows = desktop.windows;
    for (TS_Window *window : windows) {
        if (TS_IsDesktopWindow(window)) {
            TS_DrawWindow(window);
        }
    }

    TS_ScreenFocus focus = {TS_FocusCell(), {}};
    if (const TS_Window *active = TS_GetActiveWindow(); active != nullptr) {
        focus.window = {active->window_x, active->window_y, static_cast<int>(active->window_w),
                        static_cast<int>(active->window_h)};
    }
    TS_SetScreenFocus(focus);
    TS_UpdateScreen();
}

void TS_DispatchEvents() {
    for (;;) {
        KeyCode key = TS_GetChar();
        if (key <= 0) {
            break;
        }
        TS_Window *active = TS_GetActiveWindow();
        if (active == nullptr) {
            continue;
        }
        // A window closed by this input is destroyed once the input has been handled.
        TS_WindowDestructionHold hold;
        // Mouse buttons 1-15 and the wheel are clicks; everything else is a key.
        int handled =
            TS_IsMouseButton(key) ? TS_WindowMousePress(active, key) : TS_WindowKeyPress(active, key);
        if (!handled) {
            DesktopFallback(key);
        }
    }
}

void TS_RunEventLoop() {
    // The desktop is shown before the first input is read: that read starts the game
    // controllers, which the first picture need not wait for.
    if (!desktop.windows.empty()) {
        TS_DrawDesktop();
    }
    // Layout and drawing follow input and the periodic callback only; after any other wake
    // (a blink phase change) the screen update alone shows what changed, if anything did.
    bool redraw = false;
    for (;;) {
        const unsigned int inputs = TS_InputCount();
        TS_DispatchEvents();
        redraw = ShowFailedHelp() || redraw || TS_InputCount() != inputs;
        if (desktop.windows.empty()) {
            return;
        }
        if (redraw) {
            TS_DrawDesktop();
        } else {
            TS_UpdateScreen();
        }
        redraw = false;
        TS_SleepFunction sleep = desktop.sleep_function != nullptr ? desktop.sleep_function : TS_Sleep;
        // A wake-up taken here would not end the wait: the callback runs at once, or without
        // one the loop takes another pass (an opener that ended meanwhile is seen there).
        const bool woken = TS_TakeWakeUp() != 0;
        if (desktop.periodic_callback != nullptr) {
            if (!woken) {
                // A period of 0 would wait without limit and starve the callback.
                sleep(static_cast<int>(std::max(desktop.periodic_callback_period, 1u)));
                TS_TakeWakeUp();  // the callback about to run answers what ended the wait
            }
            if (desktop.periodic_callback != nullptr) {
                desktop.periodic_callback(desktop.periodic_callback_data);
                redraw = true;
            }
        } else if (!woken) {
            sleep(0);  // an opener's end wakes the loop too
        }
    }
}

void TS_SetPeriodicCallback(TS_IdleCallback callback, void *user_data, unsigned int period) {
    desktop.periodic_callback = callback;
    desktop.periodic_callback_data = user_data;
    desktop.periodic_callback_period = period;
}

void TS_SetSleepFunction(TS_SleepFunction func) {
    desktop.sleep_function = func;
}
