/*
 * Reads the toolkit's cell buffer as text or attributes and puts synthetic input into SDL's queue.
 * The readers go through CellAt, which records a test failure and returns null for a closed screen
 * or a cell outside it, so a bad coordinate yields shortened text or -1 instead of a stray read.
 * The input helpers build an event and hand it to PushEvent; only the mouse move is left to SDL,
 * which queues the motion itself. Nothing reaches the toolkit until the test polls or dispatches.
 */
#include "screen_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ts_screen.h"
#include "ts_utf8.h"

namespace tamber_test {
namespace {

const unsigned char *CellAt(int x, int y) {
    const unsigned char *screen = TS_GetScreenData();
    if (screen == nullptr) {
        ADD_FAILURE() << "the text screen is not open";
        return nullptr;
    }
    if (x < 0 || x >= TS_SCREEN_W || y < 0 || y >= TS_SCREEN_H) {
        ADD_FAILURE() << "cell (" << x << ", " << y << ") is off the screen";
        return nullptr;
    }
    // A cell takes two bytes, the glyph and then the attribute, row after row. On a screen 80
    // columns wide, cell (3, 2) starts at byte (2 * 80 + 3) * 2 = 326.
    return screen + (y * TS_SCREEN_W + x) * 2;
}

// Cells x .. x+w-1 of rows y .. y+h-1, each turned into text by show (given the cell and
// whether it starts its row); rows joined by '\n'. Stops at a cell off the screen.
template <typename Show>
std::string CellsAsText(int x, int y, int w, int h, Show show) {
    std::string text;
    for (int row = y; row < y + h; ++row) {
        if (row > y) {
            text += '\n';
        }
        for (int col = x; col < x + w; ++col) {
            const unsigned char *cell = CellAt(col, row);
            if (cell == nullptr) {
                return text;
            }
            text += show(cell, col == x);
        }
    }
    return text;
}

}  // namespace

std::string ScreenText(int x, int y, int w, int h) {
    return CellsAsText(x, y, w, h, [](const unsigned char *cell, bool) {
        char buf[8];
        const unsigned int c = cell[0] == 0 ? ' ' : TS_CodePageToUnicode(cell[0]);
        // The string is built from the length TS_EncodeUTF8 returns, so it does not depend on a
        // terminating zero in buf.
        return std::string(buf, TS_EncodeUTF8(buf, c));
    });
}

std::string ScreenText(int y) {
    return ScreenText(0, y, TS_SCREEN_W);
}

std::string ScreenAttrs(int x, int y, int w, int h) {
    return CellsAsText(x, y, w, h, [](const unsigned char *cell, bool first_in_row) {
        char buf[4];
        // Four bytes hold the longest form exactly: a space, two hex digits and the terminating
        // zero.
        snprintf(buf, sizeof(buf), first_in_row ? "%02x" : " %02x", cell[1]);
        return std::string(buf);
    });
}

int CellGlyph(int x, int y) {
    const unsigned char *cell = CellAt(x, y);
    return cell == nullptr ? -1 : cell[0];
}

int CellAttr(int x, int y) {
    const unsigned char *cell = CellAt(x, y);
    return cell == nullptr ? -1 : cell[1];
}

void FillScreen(int glyph, int attr) {
    unsigned char *screen = TS_GetScreenData();
    ASSERT_NE(screen, nullptr) << "the text screen is not open";
    for (int i = 0; i < TS_SCREEN_W * TS_SCREEN_H; ++i) {
        screen[i * 2] = static_cast<unsigned char>(glyph);
        screen[i * 2 + 1] = static_cast<unsigned char>(attr);
    }
}

void DrainEvents() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void PushEvent(SDL_Event event) {
    // After a poll has taken an event, SDL leaves a sentinel that ends the next poll
    // early; without it the pushed event is the next thing a poll returns.
    SDL_FlushEvent(SDL_POLLSENTINEL);
    // SDL_PushEvent returns 1 when the event was queued, 0 when an event filter dropped it and a
    // negative value on error, so only 1 passes.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushKey(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym == SDLK_UNKNOWN ? SDL_GetKeyFromScancode(scancode) : sym;
    event.key.keysym.mod = mod;
    PushEvent(event);
}

void PushText(const char *utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Strictly less, so that the terminating zero fits into the event's fixed array as well.
    ASSERT_LT(strlen(utf8), sizeof(event.text.text));
    strcpy(event.text.text, utf8);
    PushEvent(event);
}

void PushMouseButton(int button) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    // The event carries the position SDL currently holds for the mouse, which is why PushClick
    // moves the mouse first.
    SDL_GetMouseState(&event.button.x, &event.button.y);
    PushEvent(event);
}

void MoveMouseToCell(int x, int y) {
    ASSERT_NE(TS_SDLWindow, nullptr) << "the text screen is not open";
    int ww, wh;
    SDL_GetWindowSize(TS_SDLWindow, &ww, &wh);
    // The motion event does not pass through PushEvent, so the sentinel has to be removed here
    // too.
    SDL_FlushEvent(SDL_POLLSENTINEL);
    // The cell's left edge plus half a cell: in a window 640 pixels wide with 80 columns, column 3
    // gives 3 * 640 / 80 + 640 / 160 = 28, inside its pixels 24 to 31.
    SDL_WarpMouseInWindow(TS_SDLWindow, x * ww / TS_SCREEN_W + ww / (2 * TS_SCREEN_W),
                          y * wh / TS_SCREEN_H + wh / (2 * TS_SCREEN_H));
}

void PushClick(int x, int y, int button) {
    MoveMouseToCell(x, y);
    PushMouseButton(button);
}

void PushWheel(int y, int x) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.preciseX = static_cast<float>(x);
    event.wheel.preciseY = static_cast<float>(y);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    PushEvent(event);
}

void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    PushEvent(event);
}

}  // namespace tamber_test
