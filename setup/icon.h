#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "icon_picture.h"

// The program's window icon: the picture of icon_picture.h, one pixel per unit.

constexpr int ICON_SIZE = ICON_PICTURE_SIZE;

// Pixels row by row, each 0xRRGGBBAA (red in the top byte, alpha in the low byte).
extern const std::array<uint32_t, ICON_SIZE * ICON_SIZE> setup_icon_pixels;

// Gives the window the icon (the surface is made from the stored pixels and freed at
// once); nothing happens when the window is null or the surface cannot be made.
void SetSetupIcon(SDL_Window *window);
