#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <vector>

// Helpers for tests that open the text screen under SDL's dummy video driver (which the
// isolation fixture selects) and look at what it drew.
namespace tamber_test {

// Opens the text screen for the life of the object, with TEXTSCREEN_FONT set to font
// when given; drains the window events that creating the window queues. Check ok().
class HeadlessScreen {
  public:
    explicit HeadlessScreen(const char *font = nullptr);
    ~HeadlessScreen();
    HeadlessScreen(const HeadlessScreen &) = delete;
    HeadlessScreen &operator=(const HeadlessScreen &) = delete;

    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

// Pixels as 0xAARRGGBB values, row-major.
struct Pixels {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> argb;

    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * w + x]; }
};

// The renderer's whole output as drawn by the last screen update (the software renderer
// that the dummy driver gets keeps the frame readable after presenting).
Pixels ReadRenderedPixels();

// 0xAARRGGBB of an SDL colour.
constexpr uint32_t Argb(SDL_Color c) {
    return 0xff000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// Saves the renderer's output as a PNG (SDL_SaveBMP, then ImageMagick's convert).
// True when the PNG was written.
bool SaveScreenshot(const std::filesystem::path &png);

// Saves pixels as a PNG, zoomed by an integer factor.
bool SavePixels(const Pixels &pixels, const std::filesystem::path &png, int zoom = 1);

// A clock the test moves: while an instance lives, TS_GetTicks reads its time.
class FakeTicks {
  public:
    explicit FakeTicks(Uint32 start = 0);
    ~FakeTicks();
    FakeTicks(const FakeTicks &) = delete;
    FakeTicks &operator=(const FakeTicks &) = delete;

    void Set(Uint32 ms);
    void Advance(Uint32 ms);
    Uint32 Now() const;
};

}  // namespace tamber_test
