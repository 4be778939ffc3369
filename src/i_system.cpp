/*
 * Reports fatal problems and ends the program. I_Error is the common way out: the handler set by
 * I_InstallNewHandler and a failed I_Realloc both end there. I_AssertFailed stays apart: it shows
 * no box and aborts without running exit handlers.
 */
#include "i_system.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "m_argv.h"
#include "m_misc.h"
#include "ts_screen.h"

namespace {

bool already_quitting = false;

// The message box shows at most this many bytes, terminator included.
constexpr std::size_t ERROR_BOX_SIZE = 512;

// A new-handler that returned would make operator new try again; I_Error never returns, so there
// is no endless loop.
void OutOfMemory() {
    I_Error("Out of memory");
}

}  // namespace

void I_Error(const char *format, ...) {
    // Guards against an error raised by the clean-up below or by an exit handler.
    if (already_quitting) {
        std::fputs("Warning: recursive call to I_Error detected.\n", stderr);
        std::exit(-1);
    }
    already_quitting = true;

    // A terminal the screen is shown in is given back first, so the message stays readable.
    TS_RestoreTerminal();

    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputs("\n\n", stderr);
    std::fflush(stderr);

    char message[ERROR_BOX_SIZE] = {};
    // The first pass used up the argument list, so it is started afresh.
    va_start(args, format);
    M_FormatBoundedV(message, sizeof(message), format, args);
    va_end(args);

    if (!M_HasParameter("-nogui")) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, PACKAGE_STRING, message, nullptr);
    }

    SDL_Quit();
    std::exit(-1);
}

void *I_Realloc(void *ptr, std::size_t size) {
    void *result = std::realloc(ptr, size);
    // For size 0 a null result is no failure.
    if (result == nullptr && size != 0) {
        I_Error("I_Realloc: failed on reallocation of %zu bytes", size);
    }
    return result;
}

void I_InstallNewHandler() {
    std::set_new_handler(OutOfMemory);
}

void I_AssertFailed(const char *text, const char *file, int line) {
    TS_RestoreTerminal();
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", text, file, line);
    std::fflush(stderr);
    std::abort();
}
