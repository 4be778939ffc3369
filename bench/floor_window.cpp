// The floor for program_bench.py: a bare SDL window of the given size (default 640 x 400)
// with a renderer made as the text screen makes its own, and one persistent streaming
// texture. It presents a picture at once, then again, the picture written anew into the
// texture, after each key press; Escape or closing the window ends it.
#include <SDL.h>

#include <cstdlib>

#include "floor.h"

int main(int argc, char **argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 640;
    const int h = argc > 2 ? std::atoi(argv[2]) : 400;
    if (w <= 0 || h <= 0 || SDL_Init(SDL_INIT_VIDEO) < 0) {
        return 1;
    }
    {
        Floor floor(w, h);
        if (!floor.ok()) {
            return 1;
        }
        for (bool running = true; running;) {
            floor.Present();
            for (SDL_Event event; SDL_WaitEvent(&event);) {
                if (event.type == SDL_QUIT ||
                    (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
                    running = false;
                    break;
                }
                if (event.type == SDL_KEYDOWN) {
                    break;
                }
            }
        }
    }
    SDL_Quit();
    return 0;
}
