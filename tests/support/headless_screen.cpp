/*
 * Opens the text screen for a test, copies out the pixels it rendered, writes them as PNG files
 * and replaces the toolkit's clock. Without a window and renderer ReadRenderedPixels returns an
 * empty Pixels, which SavePixels answers with false, so SaveScreenshot can chain the two without a
 * check of its own. The clock is one variable shared by all FakeTicks objects: a second instance
 * overwrites the first one's time, and the end of either takes the clock away from both.
 */
#include "headless_screen.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "ts_screen.h"

namespace tamber_test {
namespace {

Uint32 fake_now = 0;

Uint32 FakeNow() {
    return fake_now;
}

}  // namespace

HeadlessScreen::HeadlessScreen(const char *font) {
    if (font != nullptr) {
        setenv("TEXTSCREEN_FONT", font, 1);
    }
    ok_ = TS_Init() == 1;
    if (ok_) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

HeadlessScreen::~HeadlessScreen() {
    if (ok_) {
        TS_Shutdown();
    }
}

Pixels ReadRenderedPixels() {
    Pixels pixels;
    SDL_Renderer *renderer = TS_SDLWindow != nullptr ? SDL_GetRenderer(TS_SDLWindow) : nullptr;
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &pixels.w, &pixels.h) != 0) {
        return {};
    }
    pixels.argb.resize(static_cast<size_t>(pixels.w) * pixels.h);
    // The pitch is w * 4 bytes because the rows in argb lie packed without padding, as Pixels::At
    // expects.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.argb.data(), pixels.w * 4) !=
        0) {
        return {};
    }
    return pixels;
}

bool SavePixels(const Pixels &pixels, const std::filesystem::path &png, int zoom) {
    if (pixels.w == 0 || zoom < 1) {
        return false;
    }
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceWithFormat(0, pixels.w * zoom, pixels.h * zoom, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return false;
    }
    for (int y = 0; y < surface->h; ++y) {
        // Rows are found through the surface's pitch, in bytes, since SDL may pad them.
        auto *row =
            reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            // With zoom 3, output columns 0 to 2 read source column 0 and column 3 reads column 1.
            row[x] = pixels.At(x / zoom, y / zoom);
        }
    }
    // The intermediate BMP lies beside the PNG under the same stem; a file already there is
    // overwritten and then removed.
    std::filesystem::path bmp = png;
    bmp.replace_extension(".bmp");
    const bool saved = SDL_SaveBMP(surface, bmp.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved) {
        return false;
    }
    // convert runs directly (no shell), so no path can change the command.
    const std::string bmp_text = bmp.string();
    const std::string png_text = png.string();
    char *argv[] = {const_cast<char *>("convert"), const_cast<char *>(bmp_text.c_str()),
                    const_cast<char *>(png_text.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    const bool converted = posix_spawnp(&pid, "convert", nullptr, nullptr, argv, environ) == 0 &&
                           waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::error_code ignored;
    std::filesystem::remove(bmp, ignored);
    return converted && std::filesystem::exists(png);
}

bool SaveScreenshot(const std::filesystem::path &png) {
    return SavePixels(ReadRenderedPixels(), png);
}

FakeTicks::FakeTicks(Uint32 start) {
    fake_now = start;
    TS_SetTicksFunction(FakeNow);
}

FakeTicks::~FakeTicks() {
    TS_SetTicksFunction(nullptr);
}

void FakeTicks::Set(Uint32 ms) {
    fake_now = ms;
}

void FakeTicks::Advance(Uint32 ms) {
    fake_now += ms;
}

Uint32 FakeTicks::Now() const {
    return fake_now;
}

}  // namespace tamber_test
