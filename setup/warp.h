#pragma once

struct TS_Widget;

// The window that starts the game on a chosen level: as a network server ("Start
// multiplayer game") or alone ("Level Warp"), with its "Select level" table.

void OpenStartGameDialog(TS_Widget *widget, void *user_data);
void OpenLevelWarpDialog(TS_Widget *widget, void *user_data);

// "Select level": a button for every level of the chosen data file; pressing one sets
// the warp and closes the table. Opened by the start/warp window's level button.
void OpenLevelSelectDialog(TS_Widget *widget, void *user_data);
