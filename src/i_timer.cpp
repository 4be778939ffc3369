#include "i_timer.h"

#include <SDL.h>

namespace {

std::uint32_t SdlTicks() {
    return SDL_GetTicks();
}

I_TicksFunction ticks_function = SdlTicks;
bool have_base = false;
std::uint32_t base_ticks = 0;

}  // namespace

int I_TimeMs() {
    const std::uint32_t ticks = ticks_function();
    if (!have_base) {
        base_ticks = ticks;
        have_base = true;
    }
    // Unsigned subtraction keeps the count right across a wrap of the tick counter.
    return static_cast<int>(ticks - base_ticks);
}

void I_SleepMs(int ms) {
    if (ms > 0) {
        SDL_Delay(static_cast<Uint32>(ms));
    }
}

void I_SetTicksFunction(I_TicksFunction ticks) {
    ticks_function = ticks != nullptr ? ticks : SdlTicks;
    have_base = false;
}
