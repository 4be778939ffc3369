// The icon is drawn at compile time from a few shapes, so the program carries the
// finished pixels and nothing is computed at start-up.
#include "icon.h"

#include <cstddef>
#include <utility>

namespace {

struct Rgb {
    uint32_t r, g, b;
};

constexpr Rgb TILE = {14, 36, 88};
constexpr Rgb TILE_EDGE = {36, 70, 140};
constexpr Rgb FRAME = {220, 153, 0};
constexpr Rgb FRAME_DARK = {150, 96, 0};
constexpr Rgb SKIN = {244, 230, 196};
constexpr Rgb SKIN_SHADE = {222, 204, 164};
constexpr Rgb JINGLE = {206, 212, 224};
constexpr Rgb JINGLE_DARK = {112, 120, 138};
constexpr Rgb SLIDER = {40, 52, 92};
constexpr Rgb KNOB = {76, 160, 223};

constexpr int CENTRE = 64;
constexpr int CORNER_RADIUS = 20;
constexpr int FRAME_OUTER = 50;
constexpr int FRAME_INNER = 41;
constexpr int JINGLE_RADIUS = 6;

// Jingle centres on the frame, every sixty degrees (46 * cos and sin, rounded).
constexpr int JINGLES[6][2] = {{46, 0}, {23, 40}, {-23, 40}, {-46, 0}, {-23, -40}, {23, -40}};

// Sliders on the skin: row, left and right end, knob centre.
constexpr int SLIDERS[3][3] = {{50, 38, 90}, {64, 38, 90}, {78, 38, 90}};
constexpr int KNOBS[3] = {52, 76, 61};

constexpr int Square(int v) {
    return v * v;
}

constexpr uint32_t Pixel(Rgb c, uint32_t alpha = 0xff) {
    return (c.r << 24) | (c.g << 16) | (c.b << 8) | alpha;
}

constexpr bool InsideTile(int x, int y, int inset) {
    const int lo = inset + CORNER_RADIUS;
    const int hi = ICON_SIZE - 1 - inset - CORNER_RADIUS;
    const int cx = x < lo ? lo : (x > hi ? hi : x);
    const int cy = y < lo ? lo : (y > hi ? hi : y);
    return x >= inset && y >= inset && x < ICON_SIZE - inset && y < ICON_SIZE - inset &&
           Square(x - cx) + Square(y - cy) <= Square(CORNER_RADIUS);
}

constexpr uint32_t IconPixel(int x, int y) {
    if (!InsideTile(x, y, 0)) {
        return 0;  // transparent corner
    }
    const int d2 = Square(x - CENTRE) + Square(y - CENTRE);
    for (const auto &jingle : JINGLES) {
        const int dx = x - CENTRE - jingle[0], dy = y - CENTRE - jingle[1];
        if (dx < -JINGLE_RADIUS || dx > JINGLE_RADIUS || dy < -JINGLE_RADIUS || dy > JINGLE_RADIUS) {
            continue;
        }
        const int j2 = dx * dx + dy * dy;
        if (j2 <= JINGLE_RADIUS * JINGLE_RADIUS) {
            return Pixel(j2 <= 3 || j2 >= Square(JINGLE_RADIUS - 1) ? JINGLE_DARK : JINGLE);
        }
    }
    if (d2 <= Square(FRAME_OUTER) && d2 > Square(FRAME_INNER)) {
        const bool edge = d2 > Square(FRAME_OUTER - 2) || d2 <= Square(FRAME_INNER + 2);
        return Pixel(edge ? FRAME_DARK : FRAME);
    }
    if (d2 <= Square(FRAME_INNER)) {
        for (int i = 0; i < 3; ++i) {
            const int row = SLIDERS[i][0];
            if (x >= KNOBS[i] - 3 && x <= KNOBS[i] + 3 && y >= row - 5 && y <= row + 5) {
                return Pixel(KNOB);
            }
            if (x >= SLIDERS[i][1] && x <= SLIDERS[i][2] && y >= row - 1 && y <= row + 1) {
                return Pixel(SLIDER);
            }
        }
        // Light falls from the upper left.
        return Pixel(x + y > 2 * CENTRE + 30 ? SKIN_SHADE : SKIN);
    }
    return Pixel(InsideTile(x, y, 3) ? TILE : TILE_EDGE);
}

// The picture is computed in bands of rows, each its own constant, so that no single
// compile-time evaluation grows past what compilers allow.
constexpr int BAND_ROWS = 16;
constexpr std::size_t BAND_PIXELS = ICON_SIZE * BAND_ROWS;

constexpr std::array<uint32_t, BAND_PIXELS> DrawBand(int band) {
    std::array<uint32_t, BAND_PIXELS> pixels{};
    for (int row = 0; row < BAND_ROWS; ++row) {
        for (int x = 0; x < ICON_SIZE; ++x) {
            pixels[static_cast<std::size_t>(row * ICON_SIZE + x)] = IconPixel(x, band * BAND_ROWS + row);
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
