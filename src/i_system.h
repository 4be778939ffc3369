#pragma once

#include <cstddef>

// The package string: printed by "-version" and the title of the fatal-error box.
inline constexpr const char PACKAGE_STRING[] = "Tamber Zarn 7.0.0";

// Prints the message and "\n\n" to stderr, shows it in an error box unless "-nogui"
// is given, calls SDL_Quit and exits with status -1. A nested call exits at once.
[[noreturn]] void I_Error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// realloc that stops the program through I_Error when a non-zero size cannot be had.
// A size of 0 returns whatever the heap returns.
void *I_Realloc(void *ptr, std::size_t size);

// Makes exhausted memory (operator new) fatal through I_Error.
void I_InstallNewHandler();

// Prints "Assertion failed: <text>" with the place to stderr and aborts.
[[noreturn]] void I_AssertFailed(const char *text, const char *file, int line);

// An assertion that stays on in every build type.
#define I_ASSERT(condition)                                 \
    do {                                                    \
        if (!(condition)) {                                 \
            I_AssertFailed(#condition, __FILE__, __LINE__); \
        }                                                   \
    } while (false)
