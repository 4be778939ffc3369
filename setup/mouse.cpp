/*
 * Builds the two windows that edit the mouse settings and button bindings, and registers the
 * settings with the configuration code. BindMouseSettings has to run before the files are loaded;
 * the windows then work on the same variables through their addresses. A button row passes its
 * variable's address twice: to the input that edits it, and as user_data to the "set" handler.
 * That handler takes the button away from every other member of its group, including members whose
 * rows are in the other window or in none.
 */
#include "mouse.h"

#include <initializer_list>

#include "accessibility.h"
#include "d_mode.h"
#include "help_page.h"
#include "launch.h"
#include "m_config.h"
#include "m_controls.h"
#include "m_misc.h"
#include "ts_button.h"
#include "ts_checkbox.h"
#include "ts_label.h"
#include "ts_mouseinput.h"
#include "ts_separator.h"
#include "ts_spinctrl.h"
#include "ts_table.h"
#include "ts_window.h"

int use_mouse = 1;
int novert = 1;
int grabmouse = 1;
int mouse_sensitivity = 5;
int mouse_threshold = 10;
float mouse_acceleration = 2.0f;
int mouse_sensitivity_x2 = 5;
int mouse_sensitivity_y = 5;
int mouse_threshold_y = 0;
float mouse_acceleration_y = 1.0f;
int mouse_y_invert = 0;

namespace {

// The bindings that must not share a button. Turning left and right belong here
// although no window shows them, so that a button given to another control is taken
// from them too.
int *const button_group[] = {
    &mouseb_fire,        &mouseb_strafe,  &mouseb_forward,  &mouseb_strafeleft, &mouseb_straferight,
    &mouseb_backward,    &mouseb_use,     &mouseb_jump,     &mouseb_prevweapon, &mouseb_nextweapon,
    &mouseb_mouselook,   &mouseb_reverse, &mouseb_speed,    &mouseb_invleft,    &mouseb_invright,
    &mouseb_useartifact, &mouseb_invuse,  &mouseb_turnleft, &mouseb_turnright,
};

// Kept apart from button_group, so one button may serve a game control and an automap control at
// once: with mouseb_nextweapon at 3, setting mouseb_mapzoomin to 3 clears neither.
int *const map_group[] = {&mouseb_mapzoomin, &mouseb_mapzoomout, &mouseb_mapmaxzoom, &mouseb_mapfollow};

// Taking the array by reference lets N follow each group's length, so a binding added to a group
// needs no change here. If mouseb_fire is 0 and mouseb_use has just been set to 0, mouseb_fire
// becomes -1 and mouseb_use keeps 0. When the changed variable is itself -1, the other unset
// members are merely set to -1 again.
template <std::size_t N>
void ClearDuplicates(int *const (&group)[N], const int *changed) {
    for (int *member : group) {
        // Addresses are compared before values because the changed variable is in the group too;
        // without that test it would match itself and lose the button just chosen.
        if (member != changed && *member == *changed) {
            *member = -1;
        }
    }
}

// A label and a mouse input on the variable, whose "set" goes to handler.
void AddButtonRow(TS_Table *table, const char *label, int *variable, TS_WidgetSignalFunc handler) {
    TS_MouseInput *input = TS_NewMouseInput(variable);
    TS_AddWidgets(table, TS_NewLabel(label), input);
    TS_SignalConnect(input, "set", handler, variable);
}

// Rows are temporaries of the call that lists them, but the variable pointer goes on to the input
// and its signal, so it must point to something that outlives the window.
struct ButtonRow {
    const char *label;
    int *variable;
};

void AddButtonRows(TS_Table *table, std::initializer_list<ButtonRow> rows, TS_WidgetSignalFunc handler) {
    for (const ButtonRow &row : rows) {
        AddButtonRow(table, row.label, row.variable, handler);
    }
}

// Two label-and-button pairs per row.
TS_Table *NewButtonTable() {
    TS_Table *table = TS_NewTable(4);
    // The columns are label, button, label, button, 53 characters in total. AddButtonRow adds one
    // pair, so two successive calls share a table row.
    TS_SetColumnWidths(table, 16, 11, 16, 10);
    return table;
}

// Adds two widgets, which is one full row of the two-column window it is used on.
void AddSpinRow(TS_Table *table, const char *label, int *variable, int min, int max) {
    TS_AddWidgets(table, TS_NewLabel(label), TS_NewSpinControl(variable, min, max));
}

// Both acceleration settings share the range 1.0 to 5.0, and their defaults, 2.0 and 1.0, lie
// within it.
void AddFloatSpinRow(TS_Table *table, const char *label, float *variable) {
    TS_AddWidgets(table, TS_NewLabel(label), TS_NewFloatSpinControl(variable, 1.0f, 5.0f));
}

}  // namespace

// The names are the keys used in the configuration files, so they must stay as spelled. The mouse
// buttons and dclick_use, which the windows also edit, are not bound here.
void BindMouseSettings() {
    M_BindInt("use_mouse", &use_mouse);
    M_BindInt("novert", &novert);
    M_BindInt("grabmouse", &grabmouse);
    M_BindInt("mouse_sensitivity", &mouse_sensitivity);
    M_BindInt("mouse_threshold", &mouse_threshold);
    M_BindFloat("mouse_acceleration", &mouse_acceleration);
    M_BindInt("mouse_sensitivity_x2", &mouse_sensitivity_x2);
    M_BindInt("mouse_sensitivity_y", &mouse_sensitivity_y);
    M_BindInt("mouse_threshold_y", &mouse_threshold_y);
    M_BindFloat("mouse_acceleration_y", &mouse_acceleration_y);
    M_BindInt("mouse_y_invert", &mouse_y_invert);
    M_BindInt("tamber_mouselook", &port_options.mouselook);
}

// user_data must be the address of an int, as AddButtonRow supplies it; it is read at once, so
// null is not allowed.
void ClearDuplicateMouseButtons(TS_Widget *, void *user_data) {
    ClearDuplicates(button_group, static_cast<const int *>(user_data));
}

void ClearDuplicateMapMouseButtons(TS_Widget *, void *user_data) {
    ClearDuplicates(map_group, static_cast<const int *>(user_data));
}

void OpenMouseDialog(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Mouse configuration");
    TS_SetTableColumns(window, 2);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, NewTestControlsAction());
    SetWindowHelpPage(window, "setup-mouse");

    // Each overflow marker takes the second column beside its checkbox, so the next checkbox
    // starts a new row. The novert box is inverted because the variable means the opposite of its
    // label: the default 1 shows as unticked, and ticking it stores 0.
    TS_AddWidgets(window, TS_NewCheckBox("Enable mouse", &use_mouse), TS_TABLE_OVERFLOW_RIGHT,
                  TS_NewInvertedCheckBox("Allow vertical mouse movement", &novert), TS_TABLE_OVERFLOW_RIGHT,
                  TS_NewCheckBox("Grab mouse in windowed mode", &grabmouse), TS_TABLE_OVERFLOW_RIGHT,
                  TS_NewCheckBox("Double click acts as \"use\"", &dclick_use), TS_TABLE_OVERFLOW_RIGHT);

    TS_AddWidget(window, TS_NewSeparator("Mouse motion"));
    AddSpinRow(window, "Speed (h/turn)", &mouse_sensitivity, 0, 255);
    AddSpinRow(window, "Speed (h/strafe)", &mouse_sensitivity_x2, 0, 255);
    AddFloatSpinRow(window, "Acceleration (h)", &mouse_acceleration);
    AddSpinRow(window, "Acceleration threshold (h)", &mouse_threshold, 0, 32);
    AddSpinRow(window, "Speed (v)", &mouse_sensitivity_y, 0, 255);
    AddFloatSpinRow(window, "Acceleration (v)", &mouse_acceleration_y);
    AddSpinRow(window, "Acceleration threshold (v)", &mouse_threshold_y, 0, 32);

    TS_AddWidget(window, TS_NewSeparator("Buttons"));
    // Only two members of the group have rows here, yet the handler covers the whole group: giving
    // "Use" the button held by mouseb_forward clears that binding although its row is in the other
    // window.
    AddButtonRow(window, "Fire/Attack", &mouseb_fire, ClearDuplicateMouseButtons);
    AddButtonRow(window, "Use", &mouseb_use, ClearDuplicateMouseButtons);

    TS_AddWidget(window, TS_NewButton2("More controls...", OpenExtraMouseButtonsDialog, nullptr));
}

void OpenExtraMouseButtonsDialog(TS_Widget *, void *) {
    const GameMission mission = GetCurrentMission();

    TS_Window *window = TS_NewWindow("Additional mouse buttons");
    SetWindowHelpPage(window, "setup-mouse");

    TS_Table *buttons = NewButtonTable();
    TS_AddWidget(window, buttons);
    // These eight pairs appear for every game and fill four table rows. The game-specific pairs
    // below continue in the same table, so their order decides which ones stand side by side.
    AddButtonRows(buttons,
                  {{"Move forward", &mouseb_forward},
                   {"Strafe left", &mouseb_strafeleft},
                   {"Move backward", &mouseb_backward},
                   {"Strafe right", &mouseb_straferight},
                   {"Previous weapon", &mouseb_prevweapon},
                   {"Strafe on", &mouseb_strafe},
                   {"Next weapon", &mouseb_nextweapon},
                   {"Run", &mouseb_speed}},
                  ClearDuplicateMouseButtons);

    // This block and the next differ only in their last pair: mouseb_useartifact here,
    // mouseb_invuse there.
    if (mission == GameMission::gravane || mission == GameMission::varka) {
        AddButtonRows(buttons,
                      {{"Mouselook", &mouseb_mouselook},
                       {"Inventory left", &mouseb_invleft},
                       {"Inventory right", &mouseb_invright},
                       {"Use artifact", &mouseb_useartifact}},
                      ClearDuplicateMouseButtons);
    }
    if (mission == GameMission::kestel) {
        AddButtonRows(buttons,
                      {{"Mouselook", &mouseb_mouselook},
                       {"Inventory left", &mouseb_invleft},
                       {"Inventory right", &mouseb_invright},
                       {"Use inventory", &mouseb_invuse}},
                      ClearDuplicateMouseButtons);
    }
    // For these two games Jump is the thirteenth pair, after eight common and four
    // inventory-related ones, and so begins the seventh row. The zarn block has its own Jump
    // entry, so no game shows the variable twice.
    if (mission == GameMission::varka || mission == GameMission::kestel) {
        AddButtonRow(buttons, "Jump", &mouseb_jump, ClearDuplicateMouseButtons);
    }
    if (mission == GameMission::zarn) {
        AddButtonRows(buttons,
                      {{"Quick Reverse", &mouseb_reverse},
                       {"Mouse Look [*]", &mouseb_mouselook},
                       {"Jump [*]", &mouseb_jump}},
                      ClearDuplicateMouseButtons);
    }

    TS_AddWidget(window, TS_NewSeparator("Automap"));
    TS_Table *map_buttons = NewButtonTable();
    TS_AddWidget(window, map_buttons);
    // These rows need the map handler. With the other one, a new automap button would clear game
    // controls and leave duplicates among the automap bindings.
    AddButtonRows(map_buttons,
                  {{"Zoom in", &mouseb_mapzoomin},
                   {"Zoom out", &mouseb_mapzoomout},
                   {"Max zoom out", &mouseb_mapmaxzoom},
                   {"Toggle follow", &mouseb_mapfollow}},
                  ClearDuplicateMapMouseButtons);
}
