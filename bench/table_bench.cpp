// CPU per changed frame of a list as long as a busy server search makes, by its number of
// rows: a window like the server list's (a table of three fixed-width columns in a scroll
// pane of 70 x 10), the selection moved one row down and back up by key presses, each
// press followed by the layout, the drawing and the screen update. A list that only
// draws the rows in view costs about the same whatever its length.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "textscreen.h"

namespace {

void BM_ListFrame(benchmark::State &state) {
    setenv("TEXTSCREEN_FONT", "normal", 1);
    if (TS_Init() != 1) {
        std::fprintf(stderr, "TS_Init failed: %s\n", SDL_GetError());
        state.SkipWithError("TS_Init failed");
        return;
    }
    TS_Window *window = TS_NewWindow("Find LAN server");
    TS_Table *table = TS_NewTable(3);
    TS_SetColumnWidths(table, 7, 22, 40);
    for (int row = 0; row < state.range(0); ++row) {
        const std::string address = "10.0." + std::to_string(row / 250) + "." + std::to_string(row % 250 + 1);
        TS_AddWidgets(table, TS_NewLabel("12ms"), TS_NewButton(address.c_str()),
                      TS_NewLabel("(2/4) A game of a busy network"));
    }
    TS_AddWidget(window, TS_NewScrollPane(70, 10, table));
    TS_DrawDesktop();
    int frame = 0;
    for (auto _ : state) {
        TS_WindowKeyPress(window, ++frame % 2 ? KC_DOWN : KC_UP);
        TS_DrawDesktop();
    }
    TS_CloseWindow(window);
    TS_Shutdown();
}

BENCHMARK(BM_ListFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
