#pragma once
// The floor the benchmarks compare the text screen with: a bare SDL window whose renderer
// is made as the text screen makes its own, one persistent streaming texture of the
// window's size, and a picture as busy as a screen of text, written anew into the
// texture and presented on every frame.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class Floor {
  public:
    Floor(int w, int h) : w_(w), h_(h), picture_(static_cast<size_t>(w) * h) {
        // Stripes of the text screen's colours.
        for (size_t i = 0; i < picture_.size(); ++i) {
            picture_[i] = (i / 3) % 2 ? 0xff0000a8u : 0xfffefe54u;
        }
        window_ = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, 0);
        renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
        if (renderer_ == nullptr && window_ != nullptr) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        texture_ = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                                 SDL_TEXTUREACCESS_STREAMING, w, h)
                             : nullptr;
    }
    ~Floor() {
        if (texture_ != nullptr) {
            SDL_DestroyTexture(texture_);
        }
        if (renderer_ != nullptr) {
            SDL_DestroyRenderer(renderer_);
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
    }
    Floor(const Floor &) = delete;
    Floor &operator=(const Floor &) = delete;

    // False when the window, its renderer or the texture could not be made.
    bool ok() const { return texture_ != nullptr; }
    SDL_Renderer *renderer() const { return renderer_; }

    // One frame: the picture written into the locked texture, then presented.
    void Present() {
        void *pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < h_; ++y) {
                std::memcpy(static_cast<uint8_t *>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                            &picture_[static_cast<size_t>(y) * w_], static_cast<size_t>(w_) * 4);
            }
            SDL_UnlockTexture(texture_);
        }
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

  private:
    int w_;
    int h_;
    std::vector<uint32_t> picture_;
    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
};
