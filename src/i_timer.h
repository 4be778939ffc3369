#pragma once

#include <cstdint>

// The source of raw milliseconds behind I_TimeMs; SDL_GetTicks by default.
using I_TicksFunction = std::uint32_t (*)();

// Milliseconds since the first call (which returns 0).
int I_TimeMs();

// Waits the given number of milliseconds.
void I_SleepMs(int ms);

// Points I_TimeMs at another tick source (a test's clock), or back at SDL_GetTicks for
// nullptr. The next I_TimeMs call starts counting from 0 again.
void I_SetTicksFunction(I_TicksFunction ticks);
