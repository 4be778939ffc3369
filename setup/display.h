#pragma once

struct TS_Table;
struct TS_Widget;

// The display settings: full screen or a window, the window's size, aspect-ratio
// correction and a few start-up and screenshot options.

// Binds the display variables the current game uses, each holding its default. Call
// before the configuration files are loaded.
void BindDisplayVariables();

// Opens the "Display Configuration" window (a "pressed" handler of the main menu).
void OpenDisplayDialog(TS_Widget *widget, void *user_data);

// Refills the table with the window sizes offered for the current aspect-ratio setting,
// plus the configured size when it matches no offered width. Three radio buttons a row.
void FillWindowSizeTable(TS_Table *table);
