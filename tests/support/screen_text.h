#pragma once

#include <SDL.h>

#include <string>

// Reading the text screen's cell buffer and feeding input through SDL's event queue,
// for tests that run the toolkit under the dummy video driver. The screen must be open
// (TS_Init) for the cell readers, the mouse helpers and PushClick.
namespace tamber_test {

// Cells x .. x+w-1 of rows y .. y+h-1 as UTF-8 text, each glyph as the character it
// shows (glyph 0, as in a fresh buffer, reads as a space); rows are joined by '\n'.
std::string ScreenText(int x, int y, int w, int h = 1);
// The whole row y.
std::string ScreenText(int y);

// The attributes of the same cells, each as two hex digits ("1f"), cells separated by
// one space and rows by '\n'.
std::string ScreenAttrs(int x, int y, int w, int h = 1);

// One cell's glyph index and attribute byte.
int CellGlyph(int x, int y);
int CellAttr(int x, int y);

// Fills every cell with the glyph and attribute.
void FillScreen(int glyph, int attr);

// Drops every queued event. Call it after TS_Init (window creation queues events).
void DrainEvents();

// The Push helpers append one event to SDL's queue; TS_GetChar then returns it, also
// when the queue was polled before (each push first removes SDL's poll sentinel, which
// would otherwise make the next poll report an empty queue once).

// A key press. sym defaults to the key the current layout has at the scancode; give
// another sym to stand for another keyboard layout.
void PushKey(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE);
// Text typed while SDL text input is on (at most 31 bytes of UTF-8).
void PushText(const char *utf8);
// A mouse button press (SDL_BUTTON_LEFT is 1) where the mouse is.
void PushMouseButton(int button);
// Moves the mouse to the middle of cell (x, y); SDL queues one mouse-motion event.
void MoveMouseToCell(int x, int y);
// MoveMouseToCell, then a button press there.
void PushClick(int x, int y, int button = SDL_BUTTON_LEFT);
// A wheel movement: y > 0 up, y < 0 down, x sideways.
void PushWheel(int y, int x = 0);
// The window's close request.
void PushQuit();
// Any prepared event (for event kinds the helpers above do not cover).
void PushEvent(SDL_Event event);

}  // namespace tamber_test
