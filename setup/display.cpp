/*
 * Keeps the display settings in file-local variables, binds them to configuration names and offers
 * two windows to edit some of them. FillWindowSizeTable builds the size buttons from window_width,
 * window_height and aspect_ratio_correct, and a selected button writes its size back to the first
 * two. The display window's size table travels as user data to the advanced window, whose aspect
 * check box refills it. ApplyVideoDriver stands apart and hands the bound driver name to SDL
 * through the environment, which SDL reads when its video part starts, so the call has to come
 * before that.
 */
#include "display.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>

#include "d_mode.h"
#include "help_page.h"
#include "i_platform.h"
#include "m_config.h"
#include "m_misc.h"
#include "ts_checkbox.h"
#include "ts_conditional.h"
#include "ts_radiobutton.h"
#include "ts_separator.h"
#include "ts_table.h"
#include "ts_window.h"
#include "ts_window_action.h"

namespace {

// The initial values are the defaults. Only some of these have a widget here; others, such as
// startup_delay and max_scaling_buffer_pixels, are just bound.
int video_display = 0;
int aspect_ratio_correct = 1;
int integer_scaling = 0;
int fullscreen = 1;
int fullscreen_width = 0;
int fullscreen_height = 0;
// SizeSelected writes these two as a pair. The default 800x600 is entry 1 of corrected_sizes, so
// with correction on that button starts out marked.
int window_width = 800;
int window_height = 600;
int startup_delay = 1000;
std::string video_driver;
std::string window_position;
int usegamma = 0;
int png_screenshots = 1;
int vga_porch_flash = 0;
int force_software_renderer = 0;
int max_scaling_buffer_pixels = 16000000;
int show_enzarn = 0;
int show_diskicon = 1;
int graphical_startup = 0;

// The size buttons keep a pointer to one of these as handler data, so an instance given to a
// button must outlive it; the arrays and current_size are static for that reason.
struct WindowSize {
    int w;
    int h;
};

// Offered while aspect-ratio correction is on: 4:3 once corrected (1024x800 rather
// than 1024x768, which would not scale evenly).
constexpr WindowSize corrected_sizes[] = {
    {640, 480},   {800, 600},   {960, 720},   {1024, 800},  {1280, 960},
    {1600, 1200}, {1920, 1440}, {2560, 1920}, {3200, 2400},
};

// Offered otherwise: the uncorrected 16:10 shape.
constexpr WindowSize uncorrected_sizes[] = {
    {640, 400}, {960, 600}, {1280, 800}, {1600, 1000}, {1920, 1200}, {2560, 1600}, {3200, 2000},
};

// The configured size when no offered size matches it, so that it stays choosable.
WindowSize current_size = {0, 0};

// The radio buttons bind one int: the index of the size button matching both
// window_width and window_height, kept in step with them.
int selected_size = 0;

constexpr KeyCode ADVANCED_KEY = 'a';

bool ForGames(std::initializer_list<GameMission> games) {
    const GameMission mission = GetCurrentMission();
    for (GameMission game : games) {
        if (game == mission) {
            return true;
        }
    }
    return false;
}

// The radio button itself is bound only to selected_size; this handler carries the choice over to
// the bound width and height.
void SizeSelected(TS_Widget *, void *user_data) {
    const auto *size = static_cast<const WindowSize *>(user_data);
    window_width = size->w;
    window_height = size->h;
}

// The index must be the button's position in the list shown, as selected_size is compared with it.
// The address of size is kept for the handler, so a temporary must not be passed.
void AddSizeButton(TS_Table *table, const WindowSize &size, int index) {
    char label[32];
    std::snprintf(label, sizeof(label), "%ix%i", size.w, size.h);
    TS_RadioButton *button = TS_NewRadioButton(label, &selected_size, index);
    // The handler only reads the size.
    TS_SignalConnect(button, "selected", SizeSelected, const_cast<WindowSize *>(&size));
    TS_AddWidget(table, button);
}

// The refill reads aspect_ratio_correct afresh, so the table is all that has to be passed.
void AspectRatioChanged(TS_Widget *, void *user_data) {
    FillWindowSizeTable(static_cast<TS_Table *>(user_data));
}

// The user data is the size table of the display window, which must still exist while the check
// box here can change.
void OpenAdvancedWindow(TS_Widget *, void *user_data) {
    auto *size_table = static_cast<TS_Table *>(user_data);

    TS_Window *window = TS_NewWindow("Advanced display options");
    SetWindowHelpPage(window, "setup-display");
    TS_SetColumnWidths(window, 40);

    TS_CheckBox *aspect = TS_NewCheckBox("Force correct aspect ratio", &aspect_ratio_correct);
    TS_AddWidgets(window, aspect,
                  TS_If(ForGames({GameMission::gravane, GameMission::varka, GameMission::kestel}),
                        TS_NewCheckBox("Graphical startup", &graphical_startup)),
                  TS_If(ForGames({GameMission::zarn, GameMission::gravane, GameMission::kestel}),
                        TS_NewCheckBox("Show ENZARN screen on exit", &show_enzarn)),
                  TS_NewCheckBox("Save screenshots in PNG format", &png_screenshots));

    // The size list switches between the two shapes at once.
    TS_SignalConnect(aspect, "changed", AspectRatioChanged, size_table);
}

// The first look at the environment is remembered because ApplyVideoDriver sets the same variable
// itself: a second look would take its own value for the user's.
bool video_driver_checked = false;
bool video_driver_in_environment = false;

}  // namespace

void BindDisplayVariables() {
    const GameMission mission = GetCurrentMission();

    M_BindInt("video_display", &video_display);
    M_BindInt("aspect_ratio_correct", &aspect_ratio_correct);
    M_BindInt("integer_scaling", &integer_scaling);
    M_BindInt("fullscreen", &fullscreen);
    M_BindInt("fullscreen_width", &fullscreen_width);
    M_BindInt("fullscreen_height", &fullscreen_height);
    M_BindInt("window_width", &window_width);
    M_BindInt("window_height", &window_height);
    M_BindInt("startup_delay", &startup_delay);
    // Bound as a std::string; ApplyVideoDriver casts the stored target back to that type, so the
    // two must change together.
    M_BindString("video_driver", &video_driver);
    M_BindString("window_position", &window_position);
    M_BindInt("usegamma", &usegamma);
    M_BindInt("png_screenshots", &png_screenshots);
    M_BindInt("vga_porch_flash", &vga_porch_flash);
    M_BindInt("force_software_renderer", &force_software_renderer);
    M_BindInt("max_scaling_buffer_pixels", &max_scaling_buffer_pixels);

    // The same games as for the ENZARN check box in the advanced window. The two lists must agree,
    // or the box would edit a variable that is not bound.
    if (mission == GameMission::zarn || mission == GameMission::gravane || mission == GameMission::kestel) {
        M_BindInt("show_enzarn", &show_enzarn);
    }
    if (mission == GameMission::zarn || mission == GameMission::kestel) {
        M_BindInt("show_diskicon", &show_diskicon);
    }
    // These games must match the ones given to ForGames for "Graphical startup".
    if (mission == GameMission::gravane || mission == GameMission::varka || mission == GameMission::kestel) {
        M_BindInt("graphical_startup", &graphical_startup);
    }
}

void FillWindowSizeTable(TS_Table *table) {
    TS_ClearTable(table);
    TS_SetColumnWidths(table, 14, 14, 14);
    TS_AddWidget(table, TS_NewSeparator("Window size"));

    // Only the exact value 1 selects the corrected list. The arrays differ in length and so in
    // type, which is why one side is turned into a span explicitly.
    const std::span<const WindowSize> sizes =
        aspect_ratio_correct == 1 ? std::span<const WindowSize>(corrected_sizes) : uncorrected_sizes;
    // The old index may belong to the other list, so it is dropped; -1 stands for no match yet.
    selected_size = -1;
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
        AddSizeButton(table, sizes[i], i);
        // Both sides must match: with correction on, a configured 1280x800 compared by width alone
        // would mark 1280x960.
        if (sizes[i].w == window_width && sizes[i].h == window_height) {
            selected_size = i;
        }
    }
    // With 800x600 and correction off, none of the seven sizes matches, so an eighth button with
    // index 7 is added and marked. Its size is a copy in current_size, so choosing another button
    // does not change what this one offers.
    if (selected_size < 0) {
        current_size = {window_width, window_height};
        selected_size = static_cast<int>(sizes.size());
        AddSizeButton(table, current_size, selected_size);
    }
}

void OpenDisplayDialog(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Display Configuration");
    SetWindowHelpPage(window, "setup-display");
    TS_SetColumnWidths(window, 42);
    TS_SetWindowPosition(window, TS_HORIZ_CENTER, TS_VERT_TOP, 40, 6);

    TS_Table *size_table = TS_NewTable(3);
    // The size table is tied to fullscreen being 0, since a window size has no use in full screen.
    TS_AddWidgets(window, TS_NewCheckBox("Full screen", &fullscreen),
                  TS_NewConditional(&fullscreen, 0, size_table));
    FillWindowSizeTable(size_table);

    TS_WindowAction *advanced = TS_NewWindowAction(ADVANCED_KEY, "Advanced");
    TS_SignalConnect(advanced, "pressed", OpenAdvancedWindow, size_table);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, advanced);
}

void ApplyVideoDriver() {
    if (!video_driver_checked) {
        video_driver_checked = true;
        video_driver_in_environment = std::getenv("SDL_VIDEODRIVER") != nullptr;
    }
    if (video_driver_in_environment) {
        return;  // the user's environment wins
    }
    // Through the store rather than video_driver itself: what counts is what is bound.
    const ConfigVariable *variable = M_FindConfigVariable("video_driver");
    // Without a binding the target is not to be read, and the environment stays as it is.
    if (!variable->is_bound) {
        return;
    }
    const std::string &driver = *static_cast<const std::string *>(variable->target);
    // An empty name leaves the choice of driver to SDL.
    if (!driver.empty()) {
        I_SetEnv("SDL_VIDEODRIVER", driver);
    }
}
