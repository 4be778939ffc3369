#include "ts_screen.h"

#include "ts_backend.h"
#include "ts_terminal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ts_input.h"
#include "ts_xerrors.h"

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

// The screen while it is open: its backend and the cells.
const TS_Backend *backend = nullptr;
std::unique_ptr<unsigned char[]> screen_data;

// The SDL window's state while it is open.
const TS_Font *font = nullptr;
SDL_Renderer *renderer = nullptr;
int window_w = 0;  // window size requested at creation, for mouse mapping
int window_h = 0;

// The screen image: one streaming texture of the font's size for the life of the screen,
// and what its pixels show, so that an update renders only the cells that changed and
// presents only when the picture or the output changed.
// A shown cell packs the glyph (bits 0-7), the attribute (8-15) and whether a blinking
// cell was drawn in its hidden phase (bit 16) into one word, so that comparing a row with
// the screen data is a loop the compiler can vectorise.
using ShownCell = uint32_t;
constexpr ShownCell SHOWN_HIDDEN = 1u << 16;

// How a screen data cell is shown; hidden_mask is 0x80 in the hidden blink phase, else 0.
ShownCell ShownFor(const unsigned char *cell, unsigned int hidden_mask) {
    return cell[0] | (ShownCell{cell[1]} << 8) | ((cell[1] & hidden_mask) << 9);
}
SDL_Texture *texture = nullptr;
std::array<SDL_Color, 16> palette{};
std::array<ShownCell, TS_SCREEN_W * TS_SCREEN_H> shown{};
bool repaint_all = false;  // after opening or a palette change: render every shown cell again
// The input of the last comparison of the screen data with the shown cells.
std::array<unsigned char, SCREEN_BYTES> compared_cells{};
std::array<int, 4> compared_area{};  // x1, y1, x2, y2
bool compared_blink_hidden = false;
int presented_w = 0;  // the output size at the last present
int presented_h = 0;
// Set from SDL's event watch: the window needs the image again (expose, resize, restore),
// or the renderer lost its textures.
std::atomic<bool> present_due = false;
std::atomic<bool> texture_lost = false;

TS_TicksFunction ticks_function = nullptr;

// Entry b holds 0xffffffff at pixel i when bit i of b is set: eight pixels of a glyph
// become a mask that picks the foreground or the background colour.
constexpr auto MakeExpandedBits() {
    std::array<std::array<uint32_t, 8>, 256> table{};
    for (int b = 0; b < 256; ++b) {
        for (int i = 0; i < 8; ++i) {
            table[b][i] = (b & (1 << i)) ? 0xffffffffu : 0;
        }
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

int WatchWindowEvents(void *, SDL_Event *event) {
    if (event->type == SDL_WINDOWEVENT) {
        switch (event->window.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                present_due = true;
                break;
            default:
                break;
        }
    } else if (event->type == SDL_RENDER_DEVICE_RESET) {
        texture_lost = true;
    }
    return 0;
}

// The streaming texture for the font in use, or null. The image is always copied unscaled
// (a denser output gets a larger font instead), where nearest filtering gives the very
// pixels linear filtering would, without the GL renderer's blending of four texels.
SDL_Texture *CreateScreenTexture() {
    SDL_Texture *created = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                             static_cast<int>(font->width) * TS_SCREEN_W,
                                             static_cast<int>(font->height) * TS_SCREEN_H);
    if (created != nullptr) {
        SDL_SetTextureScaleMode(created, SDL_ScaleModeNearest);
    }
    return created;
}

void SdlClose() {
    SDL_DelEventWatch(WatchWindowEvents, nullptr);
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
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

bool Fail() {
    SdlClose();
    return false;
}

uint32_t PixelOf(SDL_Color c) {
    return 0xff000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// Four pixels, worked on as one vector (the compiler's SIMD registers where there are any).
using Pixels4 = uint32_t __attribute__((vector_size(16)));

// The four pixels of ink over bg that a mask of EXPANDED_BITS picks, stored at destination.
void StoreMasked(uint8_t *destination, const uint32_t *mask, uint32_t fg, uint32_t bg) {
    Pixels4 picked;
    std::memcpy(&picked, mask, sizeof picked);
    const Pixels4 pixels = bg ^ ((fg ^ bg) & picked);
    std::memcpy(destination, &pixels, sizeof pixels);
}

// Renders one cell at origin (rows pitch bytes apart). W and H are the font's glyph size
// (4 x 8, 8 x 16 or 16 x 32), fixed at compile time so that the loops unroll: a glyph byte
// holds two rows of the 4-pixel font (low nibble the upper row), one or two bytes a row
// of the others. A pixel is bg ^ (ink & mask), ink being fg ^ bg, four pixels at a time.
template <unsigned int W, unsigned int H>
void RenderCell(uint8_t *origin, int pitch, const unsigned char *bits, uint32_t fg, uint32_t bg) {
    if constexpr (W == 4) {
        for (unsigned int y = 0; y < H; y += 2, ++bits) {
            const uint32_t *mask = EXPANDED_BITS[*bits].data();
            uint8_t *upper = origin + static_cast<ptrdiff_t>(y) * pitch;
            StoreMasked(upper, mask, fg, bg);
            StoreMasked(upper + pitch, mask + 4, fg, bg);
        }
    } else {
        for (unsigned int y = 0; y < H; ++y) {
            uint8_t *row = origin + static_cast<ptrdiff_t>(y) * pitch;
            for (unsigned int x = 0; x < W; x += 8, ++bits) {
                const uint32_t *mask = EXPANDED_BITS[*bits].data();
                StoreMasked(row + x * 4, mask, fg, bg);
                StoreMasked(row + x * 4 + 16, mask + 4, fg, bg);
            }
        }
    }
}

// A rectangle of cells, [x1, x2) x [y1, y2); empty while x1 >= x2.
struct CellBox {
    int x1 = TS_SCREEN_W;
    int y1 = TS_SCREEN_H;
    int x2 = 0;
    int y2 = 0;

    bool Empty() const { return x1 >= x2; }
    void Add(int x, int y) {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x + 1);
        y2 = std::max(y2, y + 1);
    }
};

// Renders every shown cell of the box into the texture. The locked pixels need not hold
// the old picture, so the whole box is written.
template <unsigned int W, unsigned int H>
bool RenderBox(const CellBox &box) {
    const SDL_Rect rect = {box.x1 * static_cast<int>(W), box.y1 * static_cast<int>(H),
                           (box.x2 - box.x1) * static_cast<int>(W), (box.y2 - box.y1) * static_cast<int>(H)};
    void *pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &rect, &pixels, &pitch) != 0) {
        return false;
    }
    uint32_t colours[16];
    std::transform(palette.begin(), palette.end(), colours, PixelOf);
    constexpr size_t GLYPH_BYTES = W * H / 8;
    for (int cy = box.y1; cy < box.y2; ++cy) {
        uint8_t *origin = static_cast<uint8_t *>(pixels) + static_cast<ptrdiff_t>(cy - box.y1) * H * pitch;
        for (int cx = box.x1; cx < box.x2; ++cx, origin += W * 4) {
            const ShownCell cell = shown[cy * TS_SCREEN_W + cx];
            const uint8_t glyph = cell & 0xff;
            const uint8_t attr = (cell >> 8) & 0xff;
            const uint8_t bg = attr & 0x80 ? (attr >> 4) & 7 : attr >> 4;
            const uint8_t fg = cell & SHOWN_HIDDEN ? bg : attr & 15;  // hidden: the character disappears
            RenderCell<W, H>(origin, pitch, font->bits + glyph * GLYPH_BYTES, colours[fg], colours[bg]);
        }
    }
    SDL_UnlockTexture(texture);
    return true;
}

bool RenderShownCells(const CellBox &box) {
    if (font->width == 4) {
        return RenderBox<4, 8>(box);
    } else if (font->width == 8) {
        return RenderBox<8, 16>(box);
    }
    return RenderBox<16, 32>(box);
}

void Present(int ow, int oh) {
    const int image_w = static_cast<int>(font->width) * TS_SCREEN_W;
    const int image_h = static_cast<int>(font->height) * TS_SCREEN_H;
    SDL_RenderClear(renderer);
    const SDL_Rect dest = {(ow - image_w) / 2, (oh - image_h) / 2, image_w, image_h};
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
    SDL_RenderPresent(renderer);
    presented_w = ow;
    presented_h = oh;
}

bool SdlOpen() {
    TS_IgnoreEventsToGoneWindows();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        return false;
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

    texture = CreateScreenTexture();
    if (texture == nullptr) {
        return Fail();
    }
    shown.fill({});
    compared_area = {};  // no comparison yet
    repaint_all = true;  // the texture's pixels are undefined until rendered
    presented_w = presented_h = 0;
    present_due = true;
    texture_lost = false;
    SDL_AddEventWatch(WatchWindowEvents, nullptr);
    return true;
}

void SdlSetColor(int index, SDL_Color color) {
    palette[index] = color;
    repaint_all = true;
}

// Updates the shown cells of the area to the screen data and returns the box of those
// that changed. The input of the last comparison is kept: a row whose cells are as that
// comparison saw them, over the same area and in the same blink phase, is as shown.
CellBox UpdateShownCells(const unsigned char *cells, int x1, int y1, int x2, int y2, bool blink_hidden) {
    CellBox changed;
    if (x1 >= x2 || y1 >= y2) {
        return changed;
    }
    const std::array<int, 4> area = {x1, y1, x2, y2};
    const bool as_compared = area == compared_area && blink_hidden == compared_blink_hidden;
    compared_area = area;
    compared_blink_hidden = blink_hidden;
    const size_t first_byte = static_cast<size_t>(x1) * 2;
    const size_t row_bytes = static_cast<size_t>(x2 - x1) * 2;
    const unsigned int hidden_mask = blink_hidden ? 0x80 : 0;
    for (int cy = y1; cy < y2; ++cy) {
        const unsigned char *row = &cells[cy * TS_SCREEN_W * 2];
        unsigned char *compared_row = &compared_cells[cy * TS_SCREEN_W * 2];
        if (as_compared && std::memcmp(row + first_byte, compared_row + first_byte, row_bytes) == 0) {
            continue;
        }
        std::memcpy(compared_row + first_byte, row + first_byte, row_bytes);
        ShownCell *shown_row = &shown[cy * TS_SCREEN_W];
        // A row of new data or phase may still look the same: a branch-free test first,
        // the cells one by one only then.
        ShownCell difference = 0;
        for (int cx = x1; cx < x2; ++cx) {
            difference |= shown_row[cx] ^ ShownFor(&row[cx * 2], hidden_mask);
        }
        if (difference == 0) {
            continue;
        }
        // The first and the last cell that differ bound the row's change (one does, so
        // both searches stop).
        int first = x1;
        while (shown_row[first] == ShownFor(&row[first * 2], hidden_mask)) {
            ++first;
        }
        int last = x2 - 1;
        while (shown_row[last] == ShownFor(&row[last * 2], hidden_mask)) {
            --last;
        }
        for (int cx = first; cx <= last; ++cx) {
            shown_row[cx] = ShownFor(&row[cx * 2], hidden_mask);
        }
        changed.Add(first, cy);
        changed.Add(last, cy);
    }
    return changed;
}

void SdlPresent(const unsigned char *cells, int x1, int y1, int x2, int y2, bool blink_hidden) {
    if (texture_lost.exchange(false)) {
        SDL_DestroyTexture(texture);
        texture = CreateScreenTexture();
        repaint_all = true;
    }
    if (texture == nullptr) {
        return;
    }
    CellBox changed = UpdateShownCells(cells, x1, y1, x2, y2, blink_hidden);
    if (repaint_all) {
        changed = {0, 0, TS_SCREEN_W, TS_SCREEN_H};
    }
    if (!changed.Empty()) {
        // When the texture cannot be written, everything is tried again at the next update.
        repaint_all = !RenderShownCells(changed);
    }

    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const bool forced = present_due.exchange(false);
    if (changed.Empty() && !forced && ow == presented_w && oh == presented_h) {
        return;
    }
    Present(ow, oh);
}

// An input method shows what is being composed beside the focus cell.
void SdlSetFocus(const TS_ScreenFocus &focus) {
    if (!focus.cell || window_w <= 0 || window_h <= 0) {
        return;
    }
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(TS_SDLWindow, &ww, &wh);
    SDL_Rect rect = {(ww - window_w) / 2 + focus.cell->x * window_w / TS_SCREEN_W,
                     (wh - window_h) / 2 + focus.cell->y * window_h / TS_SCREEN_H, window_w / TS_SCREEN_W,
                     window_h / TS_SCREEN_H};
    SDL_SetTextInputRect(&rect);
}

void SdlSetTitle(const char *title) {
    SDL_SetWindowTitle(TS_SDLWindow, title);
}

void SdlMousePosition(int *x, int *y) {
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

const TS_Backend ts_sdl_backend = {
    .open = SdlOpen,
    .close = SdlClose,
    .set_color = SdlSetColor,
    .present = SdlPresent,
    .set_focus = SdlSetFocus,
    .set_title = SdlSetTitle,
    .mouse_position = SdlMousePosition,
    .release = nullptr,  // the window may stay while a fatal message is shown
    .suspend = nullptr,  // the window stays while a game runs beside it
    .resume = nullptr,
    .read_key = nullptr,
    .wait = nullptr,
    .modifier_state = nullptr,
};

// The backends to try, in order, for a TEXTSCREEN_BACKEND value (null when unset): the
// one named, else the SDL window where a display can be opened, then the terminal. A
// value that names neither counts as unset. With no graphical session and no video
// driver asked for, SDL's video is not started at all: it would try X11 and Wayland in
// vain and leave their complaints on the terminal.
std::vector<const TS_Backend *> BackendsToTry(const char *env) {
    if (env != nullptr && std::strcmp(env, "sdl") == 0) {
        return {&ts_sdl_backend};
    }
    if (env != nullptr && std::strcmp(env, "terminal") == 0) {
        return {&ts_terminal_backend};
    }
    const char *driver = SDL_getenv("SDL_VIDEODRIVER");
    if (!TS_HaveGraphicalSession() && (driver == nullptr || *driver == '\0')) {
        return {&ts_terminal_backend};
    }
    return {&ts_sdl_backend, &ts_terminal_backend};
}

}  // namespace

int TS_HaveGraphicalSession() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = SDL_getenv(name);
        if (value != nullptr && *value != '\0') {
            return 1;
        }
    }
    return 0;
}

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
    for (const TS_Backend *candidate : BackendsToTry(SDL_getenv("TEXTSCREEN_BACKEND"))) {
        if (candidate->open()) {
            backend = candidate;
            break;
        }
    }
    if (backend == nullptr) {
        return 0;
    }
    for (int i = 0; i < 16; ++i) {
        backend->set_color(i, PALETTE[i]);
    }
    screen_data = std::make_unique<unsigned char[]>(SCREEN_BYTES);  // value-initialised: zeros
    return 1;
}

void TS_Shutdown() {
    TS_CloseGamepads();
    if (screen_data == nullptr) {
        return;
    }
    backend->close();
    backend = nullptr;
    screen_data.reset();
}

int TS_ScreenInTerminal() {
    return backend == &ts_terminal_backend;
}

void TS_RestoreTerminal() {
    if (backend != nullptr && backend->release != nullptr) {
        backend->release();
    }
}

void TS_SuspendScreen() {
    if (backend != nullptr && backend->suspend != nullptr) {
        backend->suspend();
    }
}

void TS_ResumeScreen() {
    if (backend != nullptr && backend->resume != nullptr) {
        backend->resume();
    }
}

const TS_Backend *TS_CurrentBackend() {
    return backend;
}

void TS_SetColor(int index, Uint8 r, Uint8 g, Uint8 b) {
    if (screen_data == nullptr || index < 0 || index > 15) {
        return;
    }
    backend->set_color(index, {r, g, b, 255});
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
    backend->present(screen_data.get(), x1, y1, x2, y2, blink_hidden);
}

void TS_SetScreenFocus(const TS_ScreenFocus &focus) {
    if (backend != nullptr) {
        backend->set_focus(focus);
    }
}

void TS_UpdateScreen() {
    TS_UpdateScreenArea(0, 0, TS_SCREEN_W, TS_SCREEN_H);
}

void TS_GetMousePosition(int *x, int *y) {
    if (backend != nullptr) {
        backend->mouse_position(x, y);
        return;
    }
    if (x != nullptr) {
        *x = 0;
    }
    if (y != nullptr) {
        *y = 0;
    }
}

void TS_SetWindowTitle(const char *title) {
    if (backend != nullptr) {
        backend->set_title(title != nullptr ? title : "");
    }
}

void TS_SetWindowTitle(const std::string &title) {
    TS_SetWindowTitle(title.c_str());
}
