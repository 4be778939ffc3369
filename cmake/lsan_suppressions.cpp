// LeakSanitizer's suppressions, built into every program of a sanitizer build, so that a
// program started by another user (as the tests do) needs no file from the build tree.
// They cover leaks inside system libraries that the programs cannot free; never our own
// code.
extern "C" const char *__lsan_default_suppressions() {
    return
        // SDL's video and X11 back-ends keep process-lifetime allocations (display
        // connections, driver caches).
        "leak:libX11.so\n"
        "leak:libSDL2-2.0.so\n"
        // Mesa's GL drivers, loaded by SDL's renderer under Xvfb.
        "leak:libGLX_mesa.so\n"
        "leak:libLLVM\n"
        "leak:swrast_dri.so\n"
        // The dynamic loader's per-library data for libraries SDL opens with dlopen.
        "leak:libdbus-1.so\n"
        // ncurses keeps the state it set up for a newterm that failed (an unknown
        // terminal type), with no call that frees it.
        "leak:new_prescr\n";
}
