#pragma once

struct TS_Window;

// A small window listing a window's actions by their labels, for a game controller,
// which has no button for a letter key: choosing one acts as the action's key does. The
// controller's Y opens it for the active window where that window does nothing with Y's
// key (F2).

// Opens the menu of the window's actions on top of it; null when the window has none.
TS_Window *TS_OpenActionMenu(TS_Window *window);

// The action menu that is open, or null.
TS_Window *TS_ActionMenu();
