// Writes the program's icon as a PNG of a given size, for the desktop's icon theme.
// Each pixel averages a grid of samples of the icon's shapes (icon_picture.h), so every
// size is drawn from the same picture as the window icon.
//
// Usage: icon-png SIZE OUTPUT.png

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icon_picture.h"

namespace {

constexpr int MIN_SIZE = 8;
constexpr int MAX_SIZE = 1024;

// RGBA bytes of the picture at size x size pixels. Colours are averaged weighted by
// their alpha, so the transparent corners do not darken the edge.
std::vector<unsigned char> Render(int size) {
    const double unit = static_cast<double>(ICON_PICTURE_SIZE) / size;  // picture units per pixel
    const int samples = 4 * static_cast<int>(std::ceil(unit));          // per axis
    std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Unit i of the picture covers i - 0.5 to i + 0.5.
                    const double x = (px + (sx + 0.5) / samples) * unit - 0.5;
                    const double y = (py + (sy + 0.5) / samples) * unit - 0.5;
                    const uint32_t c = IconPictureAt(x, y);
                    const double alpha = (c & 0xff) / 255.0;
                    r += (c >> 24) * alpha;
                    g += ((c >> 16) & 0xff) * alpha;
                    b += ((c >> 8) & 0xff) * alpha;
                    a += alpha;
                }
            }
            unsigned char *out = &rgba[(static_cast<std::size_t>(py) * size + px) * 4];
            const double count = static_cast<double>(samples) * samples;
            out[0] = static_cast<unsigned char>(a > 0 ? std::lround(r / a) : 0);
            out[1] = static_cast<unsigned char>(a > 0 ? std::lround(g / a) : 0);
            out[2] = static_cast<unsigned char>(a > 0 ? std::lround(b / a) : 0);
            out[3] = static_cast<unsigned char>(std::lround(255 * a / count));
        }
    }
    return rgba;
}

bool WritePng(const char *path, int size, const std::vector<unsigned char> &rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "icon-png: %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < MIN_SIZE || size > MAX_SIZE) {
        std::fprintf(stderr, "usage: icon-png SIZE OUTPUT.png (SIZE %d to %d)\n", MIN_SIZE, MAX_SIZE);
        return 2;
    }
    return WritePng(argv[2], size, Render(size)) ? 0 : 1;
}
