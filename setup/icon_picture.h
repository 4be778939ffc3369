#pragma once

#include <cstdint>

// The program's icon as shapes: a framed tambourine whose skin carries three setting
// sliders, on a dark blue tile with rounded corners. The picture is ICON_PICTURE_SIZE
// units square; the window icon samples it once per unit, and the installed PNG icons
// (tools/icon-png) average many samples per pixel at each of their sizes.

inline constexpr int ICON_PICTURE_SIZE = 128;

namespace icon_picture {

struct Rgb {
    uint32_t r, g, b;
};

inline constexpr Rgb TILE = {14, 36, 88};
inline constexpr Rgb TILE_EDGE = {36, 70, 140};
inline constexpr Rgb FRAME = {220, 153, 0};
inline constexpr Rgb FRAME_DARK = {150, 96, 0};
inline constexpr Rgb SKIN = {244, 230, 196};
inline constexpr Rgb SKIN_SHADE = {222, 204, 164};
inline constexpr Rgb JINGLE = {206, 212, 224};
inline constexpr Rgb JINGLE_DARK = {112, 120, 138};
inline constexpr Rgb SLIDER = {40, 52, 92};
inline constexpr Rgb KNOB = {76, 160, 223};

inline constexpr double CENTRE = 64;
inline constexpr double CORNER_RADIUS = 20;
inline constexpr double FRAME_OUTER = 50;
inline constexpr double FRAME_INNER = 41;
inline constexpr double JINGLE_RADIUS = 6;

// Jingle centres on the frame, every sixty degrees (46 * cos and sin, rounded).
inline constexpr double JINGLES[6][2] = {{46, 0}, {23, 40}, {-23, 40}, {-46, 0}, {-23, -40}, {23, -40}};

// Sliders on the skin: row, left and right end, knob centre.
inline constexpr double SLIDERS[3][3] = {{50, 38, 90}, {64, 38, 90}, {78, 38, 90}};
inline constexpr double KNOBS[3] = {52, 76, 61};

constexpr double Square(double v) {
    return v * v;
}

// Whether v lies in the units first to last, each unit reaching half a unit either side
// of its sample point.
constexpr bool Within(double v, double first, double last) {
    return v >= first - 0.5 && v < last + 0.5;
}

constexpr uint32_t Pixel(Rgb c, uint32_t alpha = 0xff) {
    return (c.r << 24) | (c.g << 16) | (c.b << 8) | alpha;
}

constexpr bool InsideTile(double x, double y, double inset) {
    const double lo = inset + CORNER_RADIUS;
    const double hi = ICON_PICTURE_SIZE - 1 - inset - CORNER_RADIUS;
    const double cx = x < lo ? lo : (x > hi ? hi : x);
    const double cy = y < lo ? lo : (y > hi ? hi : y);
    return x >= inset && y >= inset && x < ICON_PICTURE_SIZE - inset && y < ICON_PICTURE_SIZE - inset &&
           Square(x - cx) + Square(y - cy) <= Square(CORNER_RADIUS);
}

}  // namespace icon_picture

// The colour of the picture at (x, y), as 0xRRGGBBAA (red in the top byte, alpha in the
// low byte); unit (i, j) of the picture is sampled at x = i, y = j.
constexpr uint32_t IconPictureAt(double x, double y) {
    using namespace icon_picture;
    if (!InsideTile(x, y, 0)) {
        return 0;  // transparent corner
    }
    const double d2 = Square(x - CENTRE) + Square(y - CENTRE);
    for (const auto &jingle : JINGLES) {
        const double dx = x - CENTRE - jingle[0], dy = y - CENTRE - jingle[1];
        if (dx < -JINGLE_RADIUS || dx > JINGLE_RADIUS || dy < -JINGLE_RADIUS || dy > JINGLE_RADIUS) {
            continue;
        }
        const double j2 = dx * dx + dy * dy;
        if (j2 <= Square(JINGLE_RADIUS)) {
            return Pixel(j2 <= 3 || j2 >= Square(JINGLE_RADIUS - 1) ? JINGLE_DARK : JINGLE);
        }
    }
    if (d2 <= Square(FRAME_OUTER) && d2 > Square(FRAME_INNER)) {
        const bool edge = d2 > Square(FRAME_OUTER - 2) || d2 <= Square(FRAME_INNER + 2);
        return Pixel(edge ? FRAME_DARK : FRAME);
    }
    if (d2 <= Square(FRAME_INNER)) {
        for (int i = 0; i < 3; ++i) {
            const double row = SLIDERS[i][0];
            // A knob covers 7 by 11 units and a slider's bar is 3 units high.
            if (Within(x, KNOBS[i] - 3, KNOBS[i] + 3) && Within(y, row - 5, row + 5)) {
                return Pixel(KNOB);
            }
            if (Within(x, SLIDERS[i][1], SLIDERS[i][2]) && Within(y, row - 1, row + 1)) {
                return Pixel(SLIDER);
            }
        }
        // Light falls from the upper left.
        return Pixel(x + y > 2 * CENTRE + 30 ? SKIN_SHADE : SKIN);
    }
    return Pixel(InsideTile(x, y, 3) ? TILE : TILE_EDGE);
}
