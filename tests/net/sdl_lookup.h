#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net_sdl.h"

namespace tamber_test {

// The SDL module's address for a text form, waiting for a name lookup to end (dotted
// addresses are settled at once); nullptr when it does not resolve. No reference added.
inline NetAddress *LookUpNow(const char *text) {
    const int lookup = NET_SDL_StartLookup(text);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    NetAddress *addr = nullptr;
    while (!NET_SDL_FinishLookup(lookup, &addr)) {
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "the lookup of " << text << " did not end";
            NET_SDL_CancelLookup(lookup);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return addr;
}

}  // namespace tamber_test
