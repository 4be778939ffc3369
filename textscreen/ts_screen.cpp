#include "ts_screen.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern const TS_Font ts_font_normal_highdpi = {"normal-highdpi", nullptr, 8, 16};

SDL_Window *TS_SDLWindow = nullptr;

namespace {

constexpr int SCREEN_BYTES = TS_SCREEN_W * TS_SCREEN_H * 2;
constexpr int BLINK_PERIOD_MS = 250;
constexpr float LARGE_FONT_DPI = 144.0f;

constexpr SDL_Color PALETTE[16] = {
    {0, 0, 0, 255},     {0, 0, 168, 255},    {0, 168, 0, 255},    {0, 168, 168, 255},
    {168, 0, 0, 255},   {168, 0, 168, 255},  {168, 84, 0, 255},   {168, 168, 168, 255},
    {84, 84, 84, 255},  {84, 84, 254, 255},  {84, 254, 84, 255},  {84, 254, 254, 255},
    {254, 84, 84, 255}, {254, 84, 254, 255}, {254, 254, 84, 255}, {254, 254, 254, 255},
};

// The fonts a TEXTSCREEN_FONT value can name, in the order they are compared.
const TS_Font *const NAMED_FONTS[] = {&ts_font_small, &ts_font_normal, &ts_font_large,
                                      &ts_font_normal_highdpi};

// Backend state while the screen is open.
const TS_Font *font = nullptr;
SDL_Renderer *renderer = nullptr;
SDL_Surface *screen_image = nullptr;
std::unique_ptr<unsigned char[]> screen_data;
int window_w = 0;  // window size requested at creation, for mouse mapping
int window_h = 0;

TS_TicksFunction ticks_function = nullptr;

// Byte i of EXPANDED_BITS[b] is 0xff when bit i of b is set: eight pixels of a glyph
// row become a mask that picks foreground or background bytes.
constexpr auto MakeExpandedBits() {
    struct Table {
        uint64_t mask[256];
    } table{};
    for (int b = 0; b < 256; ++b) {
        uint64_t m = 0;
        for (int i = 0; i < 8; ++i) {
            if (b & (1 << i)) {
                m |= uint64_t{0xff} << (8 * i);
            }
        }
        table.mask[b] = m;
    }
    return table;
}
constexpr auto EXPANDED_BITS = MakeExpandedBits();

// Whether SDL settled on a driver that shows nothing and the user did not ask for it.
bool InvisibleDriverNotAskedFor() {
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return true;
    }
    if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) {
        return false;
    }
    const char *asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked == nullptr) {
        return true;
    }
    // The variable may list several drivers, separated by commas.
    const std::string list = asked;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<float> PrimaryDisplayDpi() {
    float hdpi = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &hdpi, nullptr) != 0) {
        return std::nullopt;
    }
    return hdpi;
}

void CloseAll() {
    screen_data.reset();
    if (screen_image != nullptr) {
        SDL_FreeSurface(screen_image);
        screen_image = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (TS_SDLWindow != nullptr) {
        SDL_DestroyWindow(TS_SDLWindow);
        TS_SDLWindow = nullptr;
    }
    font = nullptr;
    window_w = window_h = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Fail() {
    CloseAll();
    return 0;
}

// Pixel bytes are bg8 ^ (ink & mask): ink is the foreground bytes xor the background
// bytes, the mask has 0xff where the glyph row has a set bit.
inline void Store(uint8_t *dest, uint64_t pixels, size_t n) {
    static_assert(std::endian::native == std::endian::little, "pixel bytes are stored little-endian");
    std::memcpy(dest, &pixels, n);
}

// Renders cells [x1, x2) of cell row cy. W and H are the font's glyph size (4 x 8,
// 8 x 16 or 16 x 32), fixed at compile time so that every glyph row starts on a nibble or
// byte boundary and the loops unroll.
template <unsigned int W, unsigned int H>
void RenderCellRow(const unsigned char *cells, int cy, int x1, int x2, bool blink_hidden) {
    constexpr size_t GLYPH_BYTES = W * H / 8;
    const int pitch = screen_image->pitch;
    uint8_t *origin = static_cast<uint8_t *>(screen_image->pixels) + static_cast<ptrdiff_t>(cy) * H * pitch +
                      static_cast<ptrdiff_t>(x1) * W;
    for (int cx = x1; cx < x2; ++cx, origin += W) {
        const unsigned char *cell = &cells[(cy * TS_SCREEN_W + cx) * 2];
        const uint8_t attr = cell[1];
        uint8_t fg = attr & 15;
        uint8_t bg;
        if (attr & 0x80) {
            bg = (attr >> 4) & 7;
            if (blink_hidden) {
                fg = bg;  // the character disappears in alternate periods
            }
        } else {
            bg = attr >> 4;
        }
        const uint64_t bg8 = bg * 0x0101010101010101ULL;
        const uint64_t ink = (fg * 0x0101010101010101ULL) ^ bg8;
        const unsigned char *bits = font->bits + cell[0] * GLYPH_BYTES;
        uint8_t *out = origin;
        for (unsigned int y = 0; y < H; ++y, out += pitch) {
            if constexpr (W == 4) {
                const unsigned int nibble = (bits[y / 2] >> ((y % 2) * 4)) & 15;  // low nibble: upper row
                Store(out, bg8 ^ (ink & EXPANDED_BITS.mask[nibble]), 4);
            } else {
                for (unsigned int x = 0; x < W; x += 8) {
                    Store(out + x, bg8 ^ (ink & EXPANDED_BITS.mask[bits[(y * W + x) / 8]]), 8);
                }
            }
        }
    }
}

}  // namespace

Uint32 TS_GetTicks() {
    return ticks_function != nullptr ? ticks_function() : SDL_GetTicks();
}

void TS_SetTicksFunction(TS_TicksFunction func) {
    ticks_function = func;
}

TS_FontChoice TS_ChooseFont(const char *font_env, const SDL_DisplayMode *display_mode,
                            std::optional<float> horizontal_dpi) {
    if (font_env != nullptr) {
        for (const TS_Font *named : NAMED_FONTS) {
            if (std::strcmp(font_env, named->name) == 0) {
                return {named, static_cast<int>(named->width) * TS_SCREEN_W,
                        static_cast<int>(named->height) * TS_SCREEN_H};
            }
        }
    }
    if (display_mode == nullptr) {
        return {&ts_font_normal_highdpi, 640, 400};
    }
    if (display_mode->w >= 640 && display_mode->h >= 480) {
        if (horizontal_dpi.has_value() && *horizontal_dpi >= LARGE_FONT_DPI) {
            return {&ts_font_large, 1280, 800};
        }
        return {&ts_font_normal_highdpi, 640, 400};
    }
    return {&ts_font_small, 320, 200};
}

const TS_Font *TS_FontForOutput(const TS_Font *chosen, bool highdpi_window, bool have_output, int output_w,
                                int output_h) {
    if (highdpi_window && have_output && output_w >= 1280 && output_h >= 800) {
        return &ts_font_large;
    }
    if (chosen == &ts_font_normal_highdpi) {
        return &ts_font_normal;
    }
    return chosen;
}

const TS_Font *TS_CurrentFont() {
    return font;
}

int TS_Init() {
    if (screen_data != nullptr) {
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        return 0;
    }
    // Without a display SDL may quietly pick a driver whose window nobody sees; the
    // program would then wait for input that never comes.
    if (InvisibleDriverNotAskedFor()) {
        return Fail();
    }

    SDL_DisplayMode mode;
    const bool have_mode = SDL_GetCurrentDisplayMode(0, &mode) == 0;
    std::optional<float> dpi;
    if (have_mode && mode.w >= 640 && mode.h >= 480) {
        dpi = PrimaryDisplayDpi();
    }
    const TS_FontChoice choice =
        TS_ChooseFont(SDL_getenv("TEXTSCREEN_FONT"), have_mode ? &mode : nullptr, dpi);
    font = choice.font;
    window_w = choice.window_w;
    window_h = choice.window_h;

    const Uint32 flags = font == &ts_font_normal_highdpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0;
    TS_SDLWindow =
        SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, window_w, window_h, flags);
    if (TS_SDLWindow == nullptr) {
        return Fail();
    }
    renderer = SDL_CreateRenderer(TS_SDLWindow, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(TS_SDLWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        return Fail();
    }

    int ow = 0;
    int oh = 0;
    const bool have_output = SDL_GetRendererOutputSize(renderer, &ow, &oh) == 0;
    font = TS_FontForOutput(font, (SDL_GetWindowFlags(TS_SDLWindow) & SDL_WINDOW_ALLOW_HIGHDPI) != 0,
                            have_output, ow, oh);

    screen_image = SDL_CreateRGBSurface(0, static_cast<int>(font->width) * TS_SCREEN_W,
                                        static_cast<int>(font->height) * TS_SCREEN_H, 8, 0, 0, 0, 0);
    if (screen_image == nullptr) {
        return Fail();
    }
    SDL_LockSurface(screen_image);
    SDL_SetPaletteColors(screen_image->format->palette, PALETTE, 0, 16);
    SDL_UnlockSurface(screen_image);

    screen_data = std::make_unique<unsigned char[]>(SCREEN_BYTES);  // value-initialised: zeros
    return 1;
}

void TS_Shutdown() {
    if (screen_data == nullptr) {
        return;
    }
    CloseAll();
}

void TS_SetColor(int index, Uint8 r, Uint8 g, Uint8 b) {
    if (screen_image == nullptr || index < 0 || index > 15) {
        return;
    }
    const SDL_Color color = {r, g, b, 255};
    SDL_LockSurface(screen_image);
    SDL_SetPaletteColors(screen_image->format->palette, &color, index, 1);
    SDL_UnlockSurface(screen_image);
}

unsigned char *TS_GetScreenData() {
    return screen_data.get();
}

void TS_UpdateScreenArea(int x, int y, int w, int h) {
    if (screen_data == nullptr) {
        return;
    }
    const int x1 = static_cast<int>(std::clamp<long long>(x, 0, TS_SCREEN_W));
    const int x2 = static_cast<int>(std::clamp<long long>(static_cast<long long>(x) + w, 0, TS_SCREEN_W));
    const int y1 = static_cast<int>(std::clamp<long long>(y, 0, TS_SCREEN_H));
    const int y2 = static_cast<int>(std::clamp<long long>(static_cast<long long>(y) + h, 0, TS_SCREEN_H));

    // One reading of the clock per update, so every blinking cell is in the same phase.
    const bool blink_hidden = (TS_GetTicks() / BLINK_PERIOD_MS) % 2 == 0;

    SDL_LockSurface(screen_image);
    for (int cy = y1; cy < y2 && x1 < x2; ++cy) {
        if (font->width == 4) {
            RenderCellRow<4, 8>(screen_data.get(), cy, x1, x2, blink_hidden);
        } else if (font->width == 8) {
            RenderCellRow<8, 16>(screen_data.get(), cy, x1, x2, blink_hidden);
        } else {
            RenderCellRow<16, 32>(screen_data.get(), cy, x1, x2, blink_hidden);
        }
    }
    SDL_UnlockSurface(screen_image);

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, screen_image);
    if (texture == nullptr) {
        return;
    }
    SDL_RenderClear(renderer);
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const SDL_Rect dest = {(ow - screen_image->w) / 2, (oh - screen_image->h) / 2, screen_image->w,
                           screen_image->h};
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
    SDL_RenderPresent(renderer);
    SDL_DestroyTexture(texture);
}

void TS_UpdateScreen() {
    TS_UpdateScreenArea(0, 0, TS_SCREEN_W, TS_SCREEN_H);
}

void TS_GetMousePosition(int *x, int *y) {
    int cx = 0;
    int cy = 0;
    if (TS_SDLWindow != nullptr && window_w > 0 && window_h > 0) {
        int mx = 0;
        int my = 0;
        int ww = 0;
        int wh = 0;
        SDL_GetMouseState(&mx, &my);
        SDL_GetWindowSize(TS_SDLWindow, &ww, &wh);
        cx = std::clamp((mx - (ww - window_w) / 2) * TS_SCREEN_W / window_w, 0, TS_SCREEN_W - 1);
        cy = std::clamp((my - (wh - window_h) / 2) * TS_SCREEN_H / window_h, 0, TS_SCREEN_H - 1);
    }
    if (x != nullptr) {
        *x = cx;
    }
    if (y != nullptr) {
        *y = cy;
    }
}

void TS_SetWindowTitle(const char *title) {
    if (TS_SDLWindow != nullptr) {
        SDL_SetWindowTitle(TS_SDLWindow, title != nullptr ? title : "");
    }
}

void TS_SetWindowTitle(const std::string &title) {
    TS_SetWindowTitle(title.c_str());
}
