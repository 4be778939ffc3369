// CPU per changed frame of the text screen, in-process, for each font: one cell changed
// (a key typed, a cursor blinking) and every cell changed (a new dialog), each followed by
// the screen update that renders and presents it; beside the floor, one persistent
// streaming texture of the same size into which the same-sized picture is written and
// presented. CPU time is the whole process's (the GL renderer renders in threads); page
// faults are counted per frame. Run it on a real display (scripts/bench uses Xvfb), once
// per renderer. After the run it prints each figure as a multiple of its floor.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "floor.h"

#include "ts_screen.h"

namespace {

// A screen full of text in many colours, without blinking (which would change frames by
// itself); shift moves every glyph on, so that every cell changes.
void FillScreen(int shift) {
    unsigned char *cells = TS_GetScreenData();
    for (int i = 0; i < TS_SCREEN_W * TS_SCREEN_H; ++i) {
        cells[i * 2] = static_cast<unsigned char>(0x20 + (i * 7 + shift) % 0xe0);
        cells[i * 2 + 1] = static_cast<unsigned char>((i / 3) & 0x7f);
    }
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void SetFaultCounter(benchmark::State &state, long faults_before) {
    state.counters["faults/frame"] = benchmark::Counter(static_cast<double>(MinorFaults() - faults_before),
                                                        benchmark::Counter::kAvgIterations);
}

void BM_ChangedFrame(benchmark::State &state, const char *font, bool every_cell) {
    setenv("TEXTSCREEN_FONT", font, 1);
    if (TS_Init() != 1) {
        // Said here too: a failed repetition makes the library stop before it reports.
        std::fprintf(stderr, "TS_Init failed: %s\n", SDL_GetError());
        state.SkipWithError("TS_Init failed");
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(SDL_GetRenderer(TS_SDLWindow), &info);
    state.SetLabel(std::string(font) + ", " + info.name);
    FillScreen(0);
    TS_UpdateScreen();
    unsigned char *cursor = TS_GetScreenData() + (12 * TS_SCREEN_W + 40) * 2;
    int frame = 0;
    const long faults = MinorFaults();
    for (auto _ : state) {
        ++frame;
        if (every_cell) {
            FillScreen(frame);
        } else {
            cursor[0] = frame % 2 ? '_' : ' ';
        }
        TS_UpdateScreen();
    }
    SetFaultCounter(state, faults);
    TS_Shutdown();
}

void BM_Floor(benchmark::State &state) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        state.SkipWithError("SDL_Init failed");
        return;
    }
    {
        Floor floor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        if (!floor.ok()) {
            state.SkipWithError("window, renderer or texture failed");
        } else {
            SDL_RendererInfo info;
            SDL_GetRendererInfo(floor.renderer(), &info);
            state.SetLabel(info.name);
            const long faults = MinorFaults();
            for (auto _ : state) {
                floor.Present();
            }
            SetFaultCounter(state, faults);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Repeated and compared by the fastest repetition (and the median), because the machine
// is usually busy with builds and interference only ever adds time. A fixed number of
// frames: with vsync a frame lasts a display refresh whatever it costs.
constexpr int REPETITIONS = 3;
constexpr int FRAMES = 60;

double Fastest(const std::vector<double> &v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

void Configure(benchmark::internal::Benchmark *benchmark) {
    benchmark->Unit(benchmark::kMicrosecond)
        ->Iterations(FRAMES)
        ->MeasureProcessCPUTime()
        ->Repetitions(REPETITIONS)
        ->ComputeStatistics("min", Fastest);
}

// Each font's frames beside the floor of its image size.
struct Font {
    const char *name;
    int w, h;
};
constexpr Font FONTS[] = {{"small", 320, 200}, {"normal", 640, 400}, {"large", 1280, 800}};

std::string FrameName(const Font &font, bool every_cell) {
    return std::string("BM_ChangedFrame/") + font.name + (every_cell ? "_every_cell" : "_one_cell");
}

std::string FloorName(const Font &font) {
    return "BM_Floor/" + std::to_string(font.w) + "/" + std::to_string(font.h);
}

void RegisterBenchmarks() {
    benchmark::internal::Benchmark *floor = benchmark::RegisterBenchmark("BM_Floor", BM_Floor);
    for (const Font &font : FONTS) {
        for (bool every_cell : {false, true}) {
            Configure(benchmark::RegisterBenchmark(FrameName(font, every_cell).c_str(), BM_ChangedFrame,
                                                   font.name, every_cell));
        }
        floor->Args({font.w, font.h});
    }
    Configure(floor);
}

// Keeps each benchmark's CPU time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && !run.error_occurred &&
                (run.aggregate_name == "median" || run.aggregate_name == "min")) {
                std::string name = run.run_name.str();
                name = name.substr(0, std::min(name.find("/iterations:"), name.find("/repeats:")));
                times[run.aggregate_name][name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, std::map<std::string, double>> times;  // statistic -> benchmark -> us
};

}  // namespace

int main(int argc, char **argv) {
    // Repetitions of the frames and the floors run interleaved, so that a change in the
    // machine's load falls on both sides alike (an argument given on the command line wins).
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    RegisterBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char *statistic : {"min", "median"}) {
        std::printf("\n%s CPU per changed frame / %s floor (target: 1.3 or less)\n", statistic, statistic);
        const auto &times = reporter.times[statistic];
        for (const Font &font : FONTS) {
            for (bool every_cell : {false, true}) {
                const std::string frame = FrameName(font, every_cell);
                const std::string floor = FloorName(font);
                const auto u = times.find(frame);
                const auto f = times.find(floor);
                if (u != times.end() && f != times.end() && f->second > 0) {
                    std::printf("  %-34s %8.1f us   %-18s %8.1f us   ratio %.2f\n", frame.c_str(), u->second,
                                floor.c_str(), f->second, u->second / f->second);
                }
            }
        }
    }
    return 0;
}
