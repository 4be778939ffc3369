// A tour of the toolkit's widget kinds.
//
//   ts-demo                         run interactively until the last window closes
//   ts-demo --screenshot FILE.bmp   draw one frame and save it (use SDL_VIDEODRIVER=dummy)
//           [--mouse X,Y]           with the mouse over cell (X, Y)
//           [--message]             with a message box on top
//           [--entry]               with the entry widgets' window on top
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textscreen.h"

namespace {

// Builds a handful of demo windows with a text-mode toolkit, then either hands control to its
// event loop or draws a single frame into a bitmap. The variables below are the shared state: the
// window builders pass their addresses to widgets, so they sit at file scope and outlive every
// window. Button callbacks open further windows, and main calls two of the same callbacks directly
// to put those windows into a screenshot. Both ways of running end with the windows closed before
// the toolkit shuts down.
int fullscreen = 1;
int show_grid = 0;
int sound_mode = 2;
int window_count = 0;
std::string player_name = "Player";
int player_colour = 3;
int volume = 8;
float sensitivity = 1.5f;
// The dropdown list gets this array with a separate count of 4, so a new entry needs that count
// changed too.
const char *difficulties[] = {"Easy", "Normal", "Hard", "Nightmarish"};
int difficulty = 1;
std::string data_file = "/usr/share/games/zarn/zarn.wad";
// Ends with nullptr because the file selector is given no count.
const char *data_extensions[] = {"wad", nullptr};

void OpenMessage(TS_Widget *, void *) {
    TS_MessageBox("Message", "A message box closes on Escape\nor a click on its action.");
}

void OpenAnotherWindow(TS_Widget *, void *) {
    // Counts windows opened, not windows still open, so a number is not reused after its window
    // closes. Raising it first makes the first window number 1, placed at 41, 13; the second goes
    // to 42, 14, so that a new window does not exactly cover the one before.
    ++window_count;
    TS_Window *window = TS_NewWindow("Another window");
    TS_AddWidget(window, TS_NewLabel(("Window number " + std::to_string(window_count)).c_str()));
    TS_SetWindowPosition(window, TS_HORIZ_CENTER, TS_VERT_CENTER, 40 + window_count, 12 + window_count);
}

// A list of controls, longer than the pane that shows it.
TS_Table *ControlsTable() {
    // The array is gone once the function returns, but the strings it points to are literals and
    // stay valid.
    const char *const controls[][2] = {
        {"Move forward", "UP"},  {"Move backward", "DOWN"}, {"Turn left", "LEFT"},
        {"Turn right", "RIGHT"}, {"Strafe left", ","},      {"Strafe right", "."},
        {"Fire", "CTRL"},        {"Use", "SPACE"},          {"Run", "SHIFT"},
        {"Map", "TAB"},
    };
    TS_Table *table = TS_NewTable(2);
    TS_SetColumnWidths(table, 15, 6);
    for (const auto &control : controls) {
        TS_AddWidgets(table, TS_NewLabel(control[0]), TS_NewButton(control[1]));
    }
    return table;
}

// Input boxes, spin controls, a dropdown list, a file selector and a scroll pane.
void OpenEntryWindow(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Entry widgets");
    TS_SetWindowPosition(window, TS_HORIZ_CENTER, TS_VERT_BOTTOM, 44, 22);
    // Cells fill row by row, a label and then its control, so the arguments before the closing
    // nullptr must stay in pairs.
    TS_AddWidget(
        window,
        TS_MakeTable(2, TS_NewLabel("Name "), TS_NewInputBox(&player_name, 16), TS_NewLabel("Colour "),
                     TS_NewIntInputBox(&player_colour, 4), TS_NewLabel("Volume "),
                     TS_NewSpinControl(&volume, 0, 15), TS_NewLabel("Mouse speed "),
                     TS_NewFloatSpinControl(&sensitivity, 0.5f, 5.0f), TS_NewLabel("Skill "),
                     TS_NewDropdownList(&difficulty, difficulties, 4), TS_NewLabel("Data file "),
                     TS_NewFileSelector(&data_file, 24, "Select a data file", data_extensions), nullptr));
    // The pane is 4 rows high and the table has 10, so there is something to scroll.
    TS_AddWidgets(window, TS_NewSeparator("Controls"), TS_NewScrollPane(30, 4, ControlsTable()));
}

// Closes whichever window is active until none is left. It serves as the Quit action and, in main,
// as the clean-up when the event loop is not run.
void QuitAll(TS_Widget *, void *) {
    while (TS_GetActiveWindow() != nullptr) {
        TS_CloseWindow(TS_GetActiveWindow());
    }
}

// Labels, buttons, separators, struts and nested tables.
TS_Window *OpenWidgetsWindow() {
    TS_Window *window = TS_NewWindow("Widgets");
    TS_SetWindowPosition(window, TS_HORIZ_LEFT, TS_VERT_TOP, 1, 2);
    TS_SetWindowHelpURL(window, "https://tamber-zarn.example/ts-demo");

    TS_Label *centred = TS_NewLabel("Labels may hold\nseveral lines");
    TS_SetWidgetAlign(centred, TS_ALIGN_CENTER);
    TS_Label *coloured = TS_NewLabel("in any colour");
    TS_SetFGColor(coloured, TS_COLOR_YELLOW);
    TS_SetWidgetAlign(coloured, TS_ALIGN_CENTER);
    TS_Label *right = TS_NewLabel("or to the right");
    TS_SetWidgetAlign(right, TS_ALIGN_RIGHT);

    // The nested box and tables take argument lists closed by nullptr. TS_TABLE_OVERFLOW_RIGHT
    // fills the second cell of the last row, letting the wide label run across both columns. The
    // final strut has no height and just holds the window at least 30 columns wide.
    TS_AddWidgets(window, TS_NewSeparator("Labels"), centred, coloured, right, TS_NewSeparator("Buttons"),
                  TS_NewButton2("Show a message box", OpenMessage, nullptr),
                  TS_NewButton2("Open another window", OpenAnotherWindow, nullptr),
                  TS_NewButton2("Entry widgets", OpenEntryWindow, nullptr),
                  TS_NewHorizBox(TS_NewButton("Left"), TS_NewStrut(4, 1), TS_NewButton("Right"), nullptr),
                  TS_NewSeparator("Table"),
                  TS_MakeTable(2, TS_NewLabel("Name "), TS_NewLabel("Value"), TS_NewLabel("Speed"),
                               TS_NewButton("fast"), TS_NewLabel("Wide spanning label"),
                               TS_TABLE_OVERFLOW_RIGHT, nullptr),
                  TS_NewStrut(30, 0));

    TS_WindowAction *quit = TS_NewWindowAction('q', "Quit");
    TS_SignalConnect(quit, "pressed", QuitAll, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, quit);
    return window;
}

// Check boxes, radio buttons and a conditional.
TS_Window *OpenChoicesWindow() {
    TS_Window *window = TS_NewWindow("Choices");
    TS_SetWindowPosition(window, TS_HORIZ_RIGHT, TS_VERT_TOP, 78, 2);

    // The three radio buttons share sound_mode and differ in the value each stands for. The
    // conditional watches the same variable, so its label shows while the value is 2, as it is at
    // the start; TS_If instead gets a plain value when the window is built.
    TS_AddWidgets(window, TS_NewSeparator("Check boxes"), TS_NewCheckBox("Full screen", &fullscreen),
                  TS_NewInvertedCheckBox("Hide the grid", &show_grid), TS_NewSeparator("Radio buttons"),
                  TS_NewRadioButton("No sound", &sound_mode, 0), TS_NewRadioButton("Speaker", &sound_mode, 1),
                  TS_NewRadioButton("Sound card", &sound_mode, 2),
                  TS_NewConditional(&sound_mode, 2, TS_NewLabel("  (shown for the sound card)")),
                  TS_If(1, TS_NewLabel("  (an optional label)")));
    // The index is a position in the window's widget list, so adding or removing a widget ahead of
    // it changes which one is selected.
    TS_SelectWidget(window, window->widgets[3]);
    TS_SetWindowAction(window, TS_WINDOW_LEFT, TS_NewWindowAbortAction(window));
    return window;
}

// Turns a cell into the pixel at its centre: the cell's left or top edge plus half a cell. With a
// window 640 pixels wide and 80 columns, cell 10 gives 80 + 4 = 84. Multiplying before dividing
// keeps the integer division from losing the fraction of a cell's width. TS_SDLWindow must not be
// null.
void WarpMouseToCell(int x, int y) {
    int ww, wh;
    SDL_GetWindowSize(TS_SDLWindow, &ww, &wh);
    SDL_WarpMouseInWindow(TS_SDLWindow, x * ww / TS_SCREEN_W + ww / (2 * TS_SCREEN_W),
                          y * wh / TS_SCREEN_H + wh / (2 * TS_SCREEN_H));
    // No event loop runs before the screenshot, so the warp has to be pumped through here for the
    // frame to see the new mouse position.
    SDL_PumpEvents();
}

// Draws one frame and saves what the renderer shows.
int SaveScreenshot(const char *path) {
    TS_DrawDesktop();
    // The surface belongs to the SDL window and must not be freed here.
    SDL_Surface *surface = SDL_GetWindowSurface(TS_SDLWindow);
    if (surface == nullptr || SDL_SaveBMP(surface, path) != 0) {
        fprintf(stderr, "ts-demo: cannot save %s: %s\n", path, SDL_GetError());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const char *screenshot = nullptr;
    // -1 means no mouse position was given. The --mouse branch has an empty body because sscanf
    // fills both values inside its condition.
    int mouse_x = -1, mouse_y = -1;
    bool message = false, entry = false;
    for (int i = 1; i < argc; ++i) {
        // An option that lacks its value fails this test and falls through to the usage message.
        if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (strcmp(argv[i], "--mouse") == 0 && i + 1 < argc &&
                   sscanf(argv[++i], "%d,%d", &mouse_x, &mouse_y) == 2) {
        } else if (strcmp(argv[i], "--message") == 0) {
            message = true;
        } else if (strcmp(argv[i], "--entry") == 0) {
            entry = true;
        } else {
            fprintf(stderr, "usage: ts-demo [--screenshot FILE.bmp [--mouse X,Y] [--message] [--entry]]\n");
            return 2;
        }
    }

    // As the program does: SIGTERM and SIGINT end the demo instead of arriving as Escape.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hint above has to be set before SDL starts, so it comes ahead of this call.
    if (!TS_Init()) {
        fprintf(stderr, "Failed to initialize GUI\n");
        return 1;
    }
    TS_SetDesktopTitle("Text-mode toolkit demo");
    // Windows opened later lie on top, so the optional ones follow, with the message box last.
    OpenChoicesWindow();
    OpenWidgetsWindow();
    if (entry) {
        OpenEntryWindow(nullptr, nullptr);
    }
    if (message) {
        OpenMessage(nullptr, nullptr);
    }

    int status = 0;
    // The toolkit can start without an SDL window, and both the mouse warp and the screenshot need
    // one, so this case is ruled out first.
    if (screenshot != nullptr && TS_SDLWindow == nullptr) {
        fprintf(stderr, "ts-demo: a screenshot needs the SDL window, not a terminal\n");
        status = 1;
        QuitAll(nullptr, nullptr);
    } else if (screenshot != nullptr) {
        if (mouse_x >= 0) {
            WarpMouseToCell(mouse_x, mouse_y);
        }
        status = SaveScreenshot(screenshot);
        QuitAll(nullptr, nullptr);
    } else {
        TS_RunEventLoop();
    }
    TS_Shutdown();
    return status;
}
