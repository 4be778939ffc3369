#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "ts_font.h"

// The emulated 80 x 25 text screen: the cell buffer, the palette, the fonts, and its
// backend: the SDL window and renderer, or a terminal (ts_terminal.h); the mapping of the
// mouse to cells.

constexpr int TS_SCREEN_W = 80;
constexpr int TS_SCREEN_H = 25;

// Palette indices. A cell's attribute is background * 16 + foreground; bit 7 is blink,
// so a background of 8-15 means background (value - 8), blinking.
constexpr int TS_COLOR_BLACK = 0;
constexpr int TS_COLOR_BLUE = 1;
constexpr int TS_COLOR_GREEN = 2;
constexpr int TS_COLOR_CYAN = 3;
constexpr int TS_COLOR_RED = 4;
constexpr int TS_COLOR_MAGENTA = 5;
constexpr int TS_COLOR_BROWN = 6;
constexpr int TS_COLOR_GREY = 7;
constexpr int TS_COLOR_DARK_GREY = 8;
constexpr int TS_COLOR_BRIGHT_BLUE = 9;
constexpr int TS_COLOR_BRIGHT_GREEN = 10;
constexpr int TS_COLOR_BRIGHT_CYAN = 11;
constexpr int TS_COLOR_BRIGHT_RED = 12;
constexpr int TS_COLOR_BRIGHT_MAGENTA = 13;
constexpr int TS_COLOR_YELLOW = 14;
constexpr int TS_COLOR_BRIGHT_WHITE = 15;

// A cell of the screen, column x (0-79) and row y (0-24).
struct TS_ScreenCell {
    int x;
    int y;
};

// What has the focus: the focus cell (TS_FocusCell) and the frame of the active window
// (empty when no window is open).
struct TS_ScreenFocus {
    std::optional<TS_ScreenCell> cell;
    SDL_Rect window = {0, 0, 0, 0};
};

// The SDL window while the screen is open in one, else null (the application sets its icon).
extern SDL_Window *TS_SDLWindow;

// Opens the screen: 1 on success, 0 when no backend opens. TEXTSCREEN_BACKEND "sdl" or
// "terminal" names the backend; unset (or any other value) the SDL window is tried first
// (unless there is no graphical session and SDL_VIDEODRIVER is unset), then the terminal
// of standard input and output. The SDL window fails when video, the
// window or a renderer cannot be made, or when SDL fell back to an invisible driver
// ("offscreen", "dummy") that the user did not ask for through SDL_VIDEODRIVER. Does
// nothing and returns 1 when already open.
int TS_Init();

// Frees the screen buffer and closes the backend: the SDL window (quitting SDL's video
// subsystem) or the terminal (given back as it was).
void TS_Shutdown();

// 1 while the screen is shown in a terminal, else 0. A terminal reports characters, not
// key positions, and no modifier key pressed alone.
int TS_ScreenInTerminal();

// 1 when DISPLAY or WAYLAND_DISPLAY names a display to open windows on.
int TS_HaveGraphicalSession();

// Gives a terminal the screen is shown in back to the user at once, so that a fatal
// message printed next stays readable; nothing for the SDL window.
void TS_RestoreTerminal();

// Around another program that uses the terminal (a game started from the screen): a
// terminal the screen is shown in is given back as the user had it, with the lines this
// program printed meanwhile, until TS_ResumeScreen takes it back and the next update
// repaints it whole. Nothing for the SDL window, or while the screen is closed.
void TS_SuspendScreen();
void TS_ResumeScreen();

// Sets palette entry index (0-15) to (r, g, b); shows from the next screen update on.
void TS_SetColor(int index, Uint8 r, Uint8 g, Uint8 b);

// The 80 x 25 cells, 2 bytes each (glyph, attribute), row-major; null while closed.
unsigned char *TS_GetScreenData();

// Renders the cells of the rectangle (clamped to the screen) and presents the whole image.
// Only cells that look different from what the image shows are rendered again, and the
// image is presented only when it changed, the output size changed or a window event
// (expose, resize, restore) asked for it: an update that changes nothing costs nothing.
void TS_UpdateScreenArea(int x, int y, int w, int h);

// Tells the backend what has the focus, for the next updates: a terminal keeps it in
// view and puts its cursor on the focus cell, the SDL window its text input area.
void TS_SetScreenFocus(const TS_ScreenFocus &focus);

// TS_UpdateScreenArea over the whole screen.
void TS_UpdateScreen();

// The mouse position in cells, clamped to the screen; (-1, -1) while the pointer is over
// no cell (in a terminal, which reports clicks but no motion: before the first click and
// from the next key on).
void TS_GetMousePosition(int *x, int *y);

// Sets the SDL window's title; does nothing while no window exists (also in a terminal).
void TS_SetWindowTitle(const char *title);
void TS_SetWindowTitle(const std::string &title);

// The toolkit's clock: milliseconds from the function set with TS_SetTicksFunction,
// SDL_GetTicks by default. Everything in the toolkit that needs the time reads it here.
using TS_TicksFunction = Uint32 (*)();
Uint32 TS_GetTicks();
// Points the clock at func; null restores SDL_GetTicks.
void TS_SetTicksFunction(TS_TicksFunction func);

// The font chosen for a screen and the window size (in window coordinates) to create.
struct TS_FontChoice {
    const TS_Font *font;
    int window_w;
    int window_h;
};

// The font choice: font_env is TEXTSCREEN_FONT (null when unset), display_mode display 0's
// current mode (null when it cannot be read), horizontal_dpi the primary display's density
// (empty when unknown, which counts as below 144).
TS_FontChoice TS_ChooseFont(const char *font_env, const SDL_DisplayMode *display_mode,
                            std::optional<float> horizontal_dpi);

// The font to draw with once the renderer exists: "large" for a high-DPI window whose
// output has at least 1280 x 800 pixels, "normal" in place of "normal-highdpi" otherwise,
// else the chosen font itself.
const TS_Font *TS_FontForOutput(const TS_Font *chosen, bool highdpi_window, bool have_output, int output_w,
                                int output_h);

// The font in use while the screen is open (never "normal-highdpi"), else null.
const TS_Font *TS_CurrentFont();
