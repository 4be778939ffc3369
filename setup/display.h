#pragma once

struct TS_Table;
struct TS_Widget;

// The display settings: full screen or a window, the window's size, aspect-ratio
// correction, a few start-up and screenshot options, and the video driver for SDL.

// Binds the display variables the current game uses, each holding its default. Call
// before the configuration files are loaded.
void BindDisplayVariables();

// Opens the "Display Configuration" window (a "pressed" handler of the main menu).
void OpenDisplayDialog(TS_Widget *widget, void *user_data);

// Unless SDL_VIDEODRIVER was already set when first called, puts the configured
// video_driver (when bound and not empty) into the environment for SDL.
void ApplyVideoDriver();

// Refills the table with the window sizes offered for the current aspect-ratio setting,
// plus the configured size when no offered size has both its width and height; only the
// button of the configured size is marked. Three radio buttons a row.
void FillWindowSizeTable(TS_Table *table);
