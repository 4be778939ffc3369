// How the screen image is copied to the output: SDL_RenderCopy is taken over here (this
// program's definition wins over SDL's), noting each copy's filter and sizes.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "headless_screen.h"
#include "ts_screen.h"

namespace {

struct Copy {
    SDL_ScaleMode mode;
    int texture_w, texture_h;
    SDL_Rect dest;
};

std::vector<Copy> copies;

}  // namespace

extern "C" int SDL_RenderCopy(SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Rect *source,
                              const SDL_Rect *dest) {
    Copy copy{};
    SDL_GetTextureScaleMode(texture, &copy.mode);
    SDL_QueryTexture(texture, nullptr, nullptr, &copy.texture_w, &copy.texture_h);
    copy.dest = dest != nullptr ? *dest : SDL_Rect{};
    copies.push_back(copy);
    using RealCopy = int (*)(SDL_Renderer *, SDL_Texture *, const SDL_Rect *, const SDL_Rect *);
    static const auto real = reinterpret_cast<RealCopy>(dlsym(RTLD_NEXT, "SDL_RenderCopy"));
    return real(renderer, texture, source, dest);
}

namespace {

// The image is copied at its own size, so nearest filtering shows the very pixels; with
// linear filtering the GL renderer would blend four texels for each of them.
TEST(ScreenFilterTest, TheUnscaledImageIsCopiedWithNearestFiltering) {
    const struct {
        const char *font;
        int window_w, window_h;  // 0: as made
    } cases[] = {{"small", 0, 0}, {"normal", 0, 0}, {"large", 0, 0}, {"normal", 801, 501}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.font << " " << c.window_w);
        tamber_test::HeadlessScreen screen(c.font);
        ASSERT_TRUE(screen.ok());
        if (c.window_w > 0) {
            SDL_SetWindowSize(TS_SDLWindow, c.window_w, c.window_h);
        }
        copies.clear();
        TS_GetScreenData()[0] = 'A';
        TS_UpdateScreen();
        ASSERT_EQ(copies.size(), 1u);
        const Copy &copy = copies[0];
        EXPECT_EQ(copy.mode, SDL_ScaleModeNearest);
        EXPECT_EQ(copy.dest.w, copy.texture_w);
        EXPECT_EQ(copy.dest.h, copy.texture_h);
    }
}

}  // namespace
