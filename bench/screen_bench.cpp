// Cost of one full screen update (render every cell into the 8-bit image, make a texture,
// present) for each font on the software renderer, beside the floor: a bare SDL loop that
// turns a 640 x 400 8-bit surface into a texture and presents it, with no cells drawn.
// After the run it prints each update's time as a multiple of the floor of its size.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ts_screen.h"

namespace {

// A screen full of text in many colours, some of it blinking, as a busy dialog shows.
void FillScreen() {
    unsigned char *cells = TS_GetScreenData();
    for (int i = 0; i < TS_SCREEN_W * TS_SCREEN_H; ++i) {
        cells[i * 2] = static_cast<unsigned char>(0x20 + (i * 7) % 0xe0);
        cells[i * 2 + 1] = static_cast<unsigned char>((i / 3) & 0xff);
    }
}

void BM_UpdateScreen(benchmark::State &state, const char *font) {
    setenv("TEXTSCREEN_FONT", font, 1);
    if (TS_Init() != 1) {
        state.SkipWithError("TS_Init failed");
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(SDL_GetRenderer(TS_SDLWindow), &info);
    state.SetLabel(std::string(font) + ", " + info.name);
    FillScreen();
    for (auto _ : state) {
        TS_UpdateScreen();
    }
    TS_Shutdown();
}

void BM_Floor(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        state.SkipWithError("SDL_Init failed");
        return;
    }
    SDL_Window *window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, 0);
    SDL_Renderer *renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (renderer == nullptr && window != nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Surface *surface = SDL_CreateRGBSurface(0, w, h, 8, 0, 0, 0, 0);
    if (renderer == nullptr || surface == nullptr) {
        state.SkipWithError("window, renderer or surface failed");
    } else {
        SDL_Color grey[16];
        for (int i = 0; i < 16; ++i) {
            grey[i] = {static_cast<Uint8>(i * 16), static_cast<Uint8>(i * 16), static_cast<Uint8>(i * 16),
                       255};
        }
        SDL_SetPaletteColors(surface->format->palette, grey, 0, 16);
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        state.SetLabel(info.name);
        for (auto _ : state) {
            SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, surface);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            SDL_DestroyTexture(texture);
        }
    }
    if (surface != nullptr) {
        SDL_FreeSurface(surface);
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Repeated and compared by the fastest repetition (and the median), because the machine
// is usually busy with builds and interference only ever adds time.
constexpr int REPETITIONS = 7;

double Fastest(const std::vector<double> &v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
BENCHMARK_CAPTURE(BM_UpdateScreen, small, "small")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(REPETITIONS)
    ->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(BM_UpdateScreen, normal, "normal")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(REPETITIONS)
    ->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(BM_UpdateScreen, large, "large")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(REPETITIONS)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_Floor)
    ->Args({320, 200})
    ->Args({640, 400})
    ->Args({1280, 800})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(REPETITIONS)
    ->ComputeStatistics("min", Fastest);

// Keeps each benchmark's time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && !run.error_occurred &&
                (run.aggregate_name == "median" || run.aggregate_name == "min")) {
                std::string name = run.run_name.str();
                name = name.substr(0, name.find("/repeats:"));
                times[run.aggregate_name][name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, std::map<std::string, double>> times;  // statistic -> benchmark -> us
};

}  // namespace

int main(int argc, char **argv) {
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    // Each update allocates and frees a texture-sized block. glibc serves the first such
    // blocks with mmap (a page fault per page, every frame) until a large free raises its
    // threshold, which a running program reaches after its first frame. Reach that state
    // before measuring, so that the first benchmark is not charged for it.
    static void *volatile warm_up;  // volatile: the pair must not be optimised away
    warm_up = std::malloc(8 << 20);
    std::free(warm_up);
    // Repetitions of the updates and the floors run interleaved, so that a change in the
    // machine's load falls on both sides alike (an argument given on the command line wins).
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::pair<const char *, const char *> pairs[] = {
        {"BM_UpdateScreen/small", "BM_Floor/320/200"},
        {"BM_UpdateScreen/normal", "BM_Floor/640/400"},
        {"BM_UpdateScreen/large", "BM_Floor/1280/800"},
    };
    for (const char *statistic : {"min", "median"}) {
        std::printf("\n%s update time / %s floor time (target for normal: 1.2 or less)\n", statistic,
                    statistic);
        const auto &times = reporter.times[statistic];
        for (const auto &[update, floor] : pairs) {
            const auto u = times.find(update);
            const auto f = times.find(floor);
            if (u != times.end() && f != times.end() && f->second > 0) {
                std::printf("  %-24s %8.1f us   %-18s %8.1f us   ratio %.2f\n", update, u->second, floor,
                            f->second, u->second / f->second);
            }
        }
    }
    return 0;
}
