// The icon is drawn at compile time from its shapes (icon_picture.h), so the program
// carries the finished pixels and nothing is computed at start-up.
#include "icon.h"

#include <cstddef>
#include <utility>

#include "icon_picture.h"

namespace {

// The picture is computed in bands of rows, each its own constant, so that no single
// compile-time evaluation grows past what compilers allow.
constexpr int BAND_ROWS = 16;
constexpr std::size_t BAND_PIXELS = ICON_SIZE * BAND_ROWS;

constexpr std::array<uint32_t, BAND_PIXELS> DrawBand(int band) {
    std::array<uint32_t, BAND_PIXELS> pixels{};
    for (int row = 0; row < BAND_ROWS; ++row) {
        for (int x = 0; x < ICON_SIZE; ++x) {
            pixels[static_cast<std::size_t>(row * ICON_SIZE + x)] = IconPictureAt(x, band * BAND_ROWS + row);
        }
    }
    return pixels;
}

template <int BAND>
constexpr std::array<uint32_t, BAND_PIXELS> icon_band = DrawBand(BAND);

template <int... BANDS>
constexpr std::array<uint32_t, ICON_SIZE * ICON_SIZE> JoinBands(std::integer_sequence<int, BANDS...>) {
    std::array<uint32_t, ICON_SIZE * ICON_SIZE> pixels{};
    std::size_t at = 0;
    (
        [&] {
            for (uint32_t pixel : icon_band<BANDS>) {
                pixels[at++] = pixel;
            }
        }(),
        ...);
    return pixels;
}

}  // namespace

constexpr std::array<uint32_t, ICON_SIZE *ICON_SIZE> setup_icon_pixels =
    JoinBands(std::make_integer_sequence<int, ICON_SIZE / BAND_ROWS>());

void SetSetupIcon(SDL_Window *window) {
    if (window == nullptr) {
        return;
    }
    // SDL only reads the pixels; the surface does not outlive this call.
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceFrom(const_cast<uint32_t *>(setup_icon_pixels.data()), ICON_SIZE, ICON_SIZE, 32,
                                 ICON_SIZE * 4, 0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff);
    if (surface == nullptr) {
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
