/*
 * Builds the setup windows in which the player assigns keys, and keeps two controls that are
 * active together from ending up on one key. Rows are held in tables of label and variable
 * address; the dialogs pick the tables that suit the current game and turn each entry into a key
 * input that edits the global in place. When an input reports a new key, ClearDuplicateKeys looks
 * the variable's address up in the key groups and zeroes its rivals there. The "Always run" box is
 * the exception to editing in place: it works on a stand-alone flag that is derived from
 * joyb_speed on opening and written back on change.
 */
#include "keyboard.h"

#include <string>

#include "d_mode.h"
#include "help_page.h"
#include "launch.h"
#include "m_config.h"
#include "m_controls.h"
#include "m_misc.h"
#include "ts_button.h"
#include "ts_checkbox.h"
#include "ts_keyinput.h"
#include "ts_label.h"
#include "ts_scrollpane.h"
#include "ts_separator.h"
#include "ts_strut.h"
#include "ts_table.h"
#include "ts_window.h"

// Both are bound by address to configuration variables, so the values here are the defaults that
// stay when a configuration file does not set them.
int vanilla_keyboard_mapping = 1;
int runcentering = 1;

namespace {

// Mirrors joyb_speed while the main window is open: a speed of 20 or more runs always.
int always_run = 0;

// The two speeds written back must stay on opposite sides of the threshold, or the box would show
// the wrong state at the next opening: 29 >= 20 reads as on, 2 < 20 as off.
constexpr int ALWAYS_RUN_THRESHOLD = 20;
constexpr int ALWAYS_RUN_SPEED = 29;
constexpr int NORMAL_SPEED = 2;

// The key groups. Within a group no two controls may share a key; a variable is in at
// most one group, and each list ends with a null entry.
int *const game_control_keys[] = {
    &key_left,
    &key_right,
    &key_up,
    &key_down,
    &key_alt_up,
    &key_alt_down,
    &key_reverse,
    &key_toggleautorun,
    &key_togglenovert,
    &key_strafeleft,
    &key_straferight,
    &key_fire,
    &key_alt_strafeleft,
    &key_alt_straferight,
    &key_use,
    &key_strafe,
    &key_speed,
    &key_jump,
    &key_flyup,
    &key_flydown,
    &key_flycenter,
    &key_lookup,
    &key_lookdown,
    &key_lookcenter,
    &key_invleft,
    &key_invright,
    &key_invquery,
    &key_invUse,
    &key_invPop,
    &key_mission,
    &key_invKey,
    &key_invHome,
    &key_invEnd,
    &key_invDrop,
    &key_useartifact,
    &key_pause,
    &key_useHealth,
    &key_weapon1,
    &key_weapon2,
    &key_weapon3,
    &key_weapon4,
    &key_weapon5,
    &key_weapon6,
    &key_weapon7,
    &key_weapon8,
    &key_arti_quartz,
    &key_arti_urn,
    &key_arti_bomb,
    &key_arti_tome,
    &key_arti_ring,
    &key_arti_chaosdevice,
    &key_arti_shadowsphere,
    &key_arti_wings,
    &key_arti_torch,
    &key_arti_morph,
    &key_arti_all,
    &key_arti_health,
    &key_arti_poisonbag,
    &key_arti_blastradius,
    &key_arti_teleport,
    &key_arti_teleportother,
    &key_arti_egg,
    &key_arti_invulnerability,
    &key_prevweapon,
    &key_nextweapon,
    &key_demospeed,
    nullptr,
};

// These may share keys with the other groups, so key_menu_up and key_up can both sit on the same
// arrow key. key_menu_confirm and key_menu_abort have rows in "Other keys" but belong to no group:
// setting them clears nothing, and setting another key never clears them.
int *const menu_navigation_keys[] = {
    &key_menu_activate, &key_menu_up,      &key_menu_down, &key_menu_left, &key_menu_right,
    &key_menu_back,     &key_menu_forward, &key_menu_del,  nullptr,
};

// The message keys belong here too, so giving key_multi_msg the key of key_menu_save leaves the
// save shortcut unset.
int *const shortcut_keys[] = {
    &key_menu_help,
    &key_menu_save,
    &key_menu_load,
    &key_menu_volume,
    &key_menu_detail,
    &key_menu_qsave,
    &key_menu_endgame,
    &key_menu_messages,
    &key_spy,
    &key_menu_qload,
    &key_menu_quit,
    &key_menu_gamma,
    &key_menu_nextlevel,
    &key_menu_reloadlevel,
    &key_menu_incscreen,
    &key_menu_decscreen,
    &key_menu_screenshot,
    &key_menu_cleanscreenshot,
    &key_message_refresh,
    &key_multi_msg,
    &key_multi_msgplayer[0],
    &key_multi_msgplayer[1],
    &key_multi_msgplayer[2],
    &key_multi_msgplayer[3],
    nullptr,
};

// Kept apart from the game controls, so that panning the map can use the same keys as moving the
// player.
int *const map_keys[] = {
    &key_map_north,   &key_map_south,     &key_map_east,    &key_map_west,   &key_map_zoomin,
    &key_map_zoomout, &key_map_toggle,    &key_map_maxzoom, &key_map_follow, &key_map_grid,
    &key_map_mark,    &key_map_clearmark, &key_map_overlay, &key_map_rotate, nullptr,
};

// A new group takes effect only once it is listed here. The lists differ in length and are reached
// through bare pointers, which is why each needs its null end.
int *const *const key_groups[] = {game_control_keys, menu_navigation_keys, shortcut_keys, map_keys};

// Compares addresses, not key values: two variables that hold the same key are still told apart.
bool GroupHolds(int *const *group, const int *variable) {
    for (; *group != nullptr; ++group) {
        if (*group == variable) {
            return true;
        }
    }
    return false;
}

// One key row: its label and the key variable it edits.
struct KeyRow {
    // The label is a bare pointer. The tables use string literals, which live as long as the
    // program.
    const char *label;
    int *variable;
};

// A label and a key input on the variable, whose "set" clears its duplicates.
void AddKeyRow(TS_Table *table, const char *label, int *variable) {
    // The input and the handler get the same address: the input stores the new key through it, and
    // the handler uses it both to read that key and to find the group. The variable must therefore
    // outlive the window, as the globals do.
    TS_KeyInput *input = TS_NewKeyInput(variable);
    TS_AddWidgets(table, TS_NewLabel(label), input);
    TS_SignalConnect(input, "set", ClearDuplicateKeys, variable);
}

// The row count N is deduced from the array, so row tables need no null end, unlike the key
// groups.
template <std::size_t N>
void AddKeyRows(TS_Table *table, const KeyRow (&rows)[N]) {
    for (const KeyRow &row : rows) {
        AddKeyRow(table, row.label, row.variable);
    }
}

// A heading of a secondary window, after a blank row when gap is set.
void AddSectionLabel(TS_Table *table, const char *title, bool gap) {
    if (gap) {
        TS_AddWidgets(table, TS_NewStrut(0, 1), TS_TABLE_EOL);
    }
    // The dashes and spaces take 6 characters and the terminator 1, which leaves room for a title
    // of 57.
    char buf[64];
    M_FormatBounded(buf, sizeof(buf), " - %s - ", title);
    TS_AddWidgets(table, TS_NewLabel(buf), TS_TABLE_EOL);
}

// The secondary windows: a table of label and key columns in a scroll pane 13 rows
// high that takes the table's width.
TS_Table *NewScrolledKeyWindow(const char *title, int label_width) {
    TS_Window *window = TS_NewWindow(title);
    SetWindowHelpPage(window, "setup-keyboard");
    TS_Table *table = TS_NewTable(2);
    TS_SetColumnWidths(table, label_width, 9);
    TS_AddWidget(window, TS_NewScrollPane(0, 13, table));
    // The table is already inside the pane and the window; callers fill it afterwards, section by
    // section, in display order.
    return table;
}

// Runs only when the box is toggled, so a custom speed survives merely opening the window. With
// joyb_speed at 25 the box starts checked; clearing it stores 2, and checking it again stores 29,
// not 25.
void AlwaysRunChanged(TS_Widget *, void *) {
    joyb_speed = always_run ? ALWAYS_RUN_SPEED : NORMAL_SPEED;
}

// The rows of "Extra keyboard controls".
constexpr KeyRow view_rows[] = {
    {"Look up", &key_lookup},
    {"Look down", &key_lookdown},
    {"Center view", &key_lookcenter},
};

// Edits the same three variables as view_rows; only the labels differ.
constexpr KeyRow view_rows_first_game[] = {
    {"Look up [*]", &key_lookup},
    {"Look down [*]", &key_lookdown},
    {"Center view [*]", &key_lookcenter},
};

// The alternative keys are in the same group as the main ones, so "Move Forward (alt.)" cannot
// repeat the key of "Move Forward": the one set last keeps it.
constexpr KeyRow movement_rows[] = {
    {"Move Forward (alt.)", &key_alt_up},        {"Move Backward (alt.)", &key_alt_down},
    {"Strafe Left (alt.)", &key_alt_strafeleft}, {"Strafe Right (alt.)", &key_alt_straferight},
    {"Toggle always run", &key_toggleautorun},   {"Toggle vert. mouse", &key_togglenovert},
};

constexpr KeyRow flying_rows[] = {
    {"Fly up", &key_flyup},
    {"Fly down", &key_flydown},
    {"Fly center", &key_flycenter},
};

constexpr KeyRow inventory_rows[] = {
    {"Inventory left", &key_invleft},
    {"Inventory right", &key_invright},
    {"Use artifact", &key_useartifact},
};

// The use row here edits key_invUse, whereas the shorter inventory list edits key_useartifact.
constexpr KeyRow inventory_rows_kestel[] = {
    {"Inventory left", &key_invleft}, {"Inventory right", &key_invright},
    {"Home", &key_invHome},           {"End", &key_invEnd},
    {"Query", &key_invquery},         {"Drop", &key_invDrop},
    {"Show weapons", &key_invPop},    {"Show mission", &key_mission},
    {"Show keys", &key_invKey},       {"Use", &key_invUse},
    {"Use health", &key_useHealth},
};

constexpr KeyRow artifact_rows_gravane[] = {
    {"Healing draught", &key_arti_quartz},
    {"Greater healing", &key_arti_urn},
    {"Timed charge", &key_arti_bomb},
    {"Book of might", &key_arti_tome},
    {"Warding ring", &key_arti_ring},
    {"Escape charm", &key_arti_chaosdevice},
    {"Veil of shade", &key_arti_shadowsphere},
    {"Flight feathers", &key_arti_wings},
    {"Lantern", &key_arti_torch},
    {"Changeling seed", &key_arti_morph},
};

constexpr KeyRow artifact_rows_varka[] = {
    {"Use all items", &key_arti_all},       {"Quick healing", &key_arti_health},
    {"Gas pouch", &key_arti_poisonbag},     {"Repulsion disc", &key_arti_blastradius},
    {"Homeward sigil", &key_arti_teleport}, {"Banishing sigil", &key_arti_teleportother},
    {"Beast charm", &key_arti_egg},         {"Iron skin", &key_arti_invulnerability},
};

constexpr KeyRow weapon_rows[] = {
    {"Weapon 1", &key_weapon1},       {"Weapon 2", &key_weapon2}, {"Weapon 3", &key_weapon3},
    {"Weapon 4", &key_weapon4},       {"Weapon 5", &key_weapon5}, {"Weapon 6", &key_weapon6},
    {"Weapon 7", &key_weapon7},       {"Weapon 8", &key_weapon8}, {"Previous weapon", &key_prevweapon},
    {"Next weapon", &key_nextweapon},
};

// The rows of "Other keys".
constexpr KeyRow menu_navigation_rows[] = {
    {"Activate menu", &key_menu_activate},     {"Move cursor up", &key_menu_up},
    {"Move cursor down", &key_menu_down},      {"Move slider left", &key_menu_left},
    {"Move slider right", &key_menu_right},    {"Go to previous menu", &key_menu_back},
    {"Activate menu item", &key_menu_forward}, {"Confirm action", &key_menu_confirm},
    {"Cancel action", &key_menu_abort},        {"Delete savegame", &key_menu_del},
};

// Rows are arranged by topic, not by key group. key_pause and key_demospeed are in the game
// control group and so compete with movement and weapon keys, while key_demo_quit is in no group
// and can share any key.
constexpr KeyRow shortcut_rows[] = {
    {"Pause game", &key_pause},
    {"Help screen", &key_menu_help},
    {"Save game", &key_menu_save},
    {"Load game", &key_menu_load},
    {"Sound volume", &key_menu_volume},
    {"Toggle detail", &key_menu_detail},
    {"Quick save", &key_menu_qsave},
    {"End game", &key_menu_endgame},
    {"Toggle messages", &key_menu_messages},
    {"Quick load", &key_menu_qload},
    {"Quit game", &key_menu_quit},
    {"Toggle gamma", &key_menu_gamma},
    {"Multiplayer spy", &key_spy},
    {"Go to next level", &key_menu_nextlevel},
    {"Restart level/demo", &key_menu_reloadlevel},
    {"Increase screen size", &key_menu_incscreen},
    {"Decrease screen size", &key_menu_decscreen},
    {"Save a screenshot", &key_menu_screenshot},
    {"Save a clean screenshot", &key_menu_cleanscreenshot},
    {"Display last message", &key_message_refresh},
    {"Finish recording demo", &key_demo_quit},
    {"Fast-forward demo", &key_demospeed},
};

constexpr KeyRow map_rows[] = {
    {"Toggle map", &key_map_toggle},    {"Zoom in", &key_map_zoomin},
    {"Zoom out", &key_map_zoomout},     {"Maximum zoom out", &key_map_maxzoom},
    {"Follow mode", &key_map_follow},   {"Pan north", &key_map_north},
    {"Pan south", &key_map_south},      {"Pan east", &key_map_east},
    {"Pan west", &key_map_west},        {"Toggle grid", &key_map_grid},
    {"Mark location", &key_map_mark},   {"Clear all marks", &key_map_clearmark},
    {"Overlay mode", &key_map_overlay}, {"Rotate mode", &key_map_rotate},
};

}  // namespace

// The current game must be settled before this call, since it decides whether runcentering is
// bound at all.
void BindKeyboardSettings() {
    M_BindInt("vanilla_keyboard_mapping", &vanilla_keyboard_mapping);
    if (GetCurrentMission() == GameMission::kestel) {
        M_BindInt("runcentering", &runcentering);
    }
}

void ClearDuplicateKeys(TS_Widget *, void *user_data) {
    // The cast relies on AddKeyRow having passed an int address as the user data.
    int *const changed = static_cast<int *>(user_data);
    // Groups cover the controls of all games, whichever is running. Setting "Fire/Attack" in Zarn
    // can thus clear key_arti_urn, although Zarn shows no row for it.
    for (int *const *group : key_groups) {
        if (!GroupHolds(group, changed)) {
            continue;
        }
        for (int *const *member = group; *member != nullptr; ++member) {
            // The address test spares the variable just set, which naturally matches its own
            // value. If key_use takes the key that key_jump holds, key_jump becomes 0 while a map
            // key with that value stays. When the new value is itself 0, the other unset keys
            // match too, but writing 0 over 0 changes nothing.
            if (*member != changed && **member == *changed) {
                **member = 0;
            }
        }
    }
}

void OpenExtraKeysDialog(TS_Widget *, void *) {
    const GameMission mission = GetCurrentMission();
    const bool first_game = mission == GameMission::zarn;
    const bool gravane = mission == GameMission::gravane;
    const bool varka = mission == GameMission::varka;
    const bool kestel = mission == GameMission::kestel;

    TS_Table *table = NewScrolledKeyWindow("Extra keyboard controls", 21);

    AddSectionLabel(table, "View", false);
    if (first_game) {
        AddKeyRows(table, view_rows_first_game);
    } else {
        AddKeyRows(table, view_rows);
    }

    AddSectionLabel(table, "Movement", false);
    AddKeyRows(table, movement_rows);
    if (first_game) {
        AddKeyRow(table, "Quick Reverse", &key_reverse);
    }

    if (gravane || varka) {
        AddSectionLabel(table, "Flying", true);
        AddKeyRows(table, flying_rows);
    }

    if (gravane || varka) {
        AddSectionLabel(table, "Inventory", true);
        AddKeyRows(table, inventory_rows);
    } else if (kestel) {
        // Kestel gets inventory rows but neither the flying nor the artifact section.
        AddSectionLabel(table, "Inventory", true);
        AddKeyRows(table, inventory_rows_kestel);
    }

    if (gravane) {
        AddSectionLabel(table, "Artifacts", true);
        AddKeyRows(table, artifact_rows_gravane);
    } else if (varka) {
        AddSectionLabel(table, "Artifacts", true);
        AddKeyRows(table, artifact_rows_varka);
    }

    // In Zarn this heading follows "Quick Reverse" directly, without a blank row.
    AddSectionLabel(table, "Weapons", !first_game);
    AddKeyRows(table, weapon_rows);
}

void OpenOtherKeysDialog(TS_Widget *, void *) {
    const GameMission mission = GetCurrentMission();
    TS_Table *table = NewScrolledKeyWindow("Other keys", 25);

    AddSectionLabel(table, "Menu navigation", false);
    AddKeyRows(table, menu_navigation_rows);

    AddSectionLabel(table, "Shortcut keys", true);
    AddKeyRows(table, shortcut_rows);

    AddSectionLabel(table, "Map", true);
    AddKeyRows(table, map_rows);

    // The fourth game keeps no message keys in its configuration files, so rows for
    // them would edit keys that could never be saved.
    if (mission == GameMission::kestel) {
        // Sections meant for every game must be added above this return.
        return;
    }
    AddSectionLabel(table, "Multiplayer", true);
    AddKeyRow(table, "Send message", &key_multi_msg);
    const int players = mission == GameMission::varka ? CHAT_PLAYER_KEYS : 4;
    for (int i = 0; i < players; ++i) {
        char label[32];
        // Players are counted from 1 on screen and from 0 in the array: i = 0 gives "- to player
        // 1" and edits key_multi_msgplayer[0].
        M_FormatBounded(label, sizeof(label), "- to player %i", i + 1);
        AddKeyRow(table, label, &key_multi_msgplayer[i]);
    }
}

void OpenKeyboardDialog(TS_Widget *, void *) {
    const GameMission mission = GetCurrentMission();
    // Must come before the check box is built, as the flag is not kept in step with joyb_speed
    // while the window is closed.
    always_run = joyb_speed >= ALWAYS_RUN_THRESHOLD ? 1 : 0;

    TS_Window *window = TS_NewWindow("Keyboard configuration");
    SetWindowHelpPage(window, "setup-keyboard");
    // Two label and key pairs with a narrow gap column between them. Rows must add up to these
    // five cells to stay aligned.
    TS_SetTableColumns(window, 5);
    TS_SetColumnWidths(window, 15, 8, 2, 15, 8);

    TS_AddWidget(window, TS_NewSeparator("Movement"));
    const KeyRow pairs[][2] = {
        {{"Move Forward", &key_up}, {"Strafe Left", &key_strafeleft}},
        {{"Move Backward", &key_down}, {"Strafe Right", &key_straferight}},
        {{"Turn Left", &key_left}, {"Run", &key_speed}},
        {{"Turn Right", &key_right}, {"Strafe On", &key_strafe}},
    };
    // Each pass fills one row: two cells for the left control, an empty one for the gap, two for
    // the right control.
    for (const auto &pair : pairs) {
        AddKeyRow(window, pair[0].label, pair[0].variable);
        TS_AddWidget(window, TS_TABLE_EMPTY);
        AddKeyRow(window, pair[1].label, pair[1].variable);
    }
    if (mission == GameMission::zarn) {
        AddKeyRow(window, "Jump [*]", &key_jump);
    } else if (mission == GameMission::varka || mission == GameMission::kestel) {
        AddKeyRow(window, "Jump", &key_jump);
    }

    TS_AddWidget(window, TS_NewSeparator("Action"));
    AddKeyRow(window, "Fire/Attack", &key_fire);
    TS_AddWidget(window, TS_TABLE_EMPTY);
    AddKeyRow(window, "Use", &key_use);
    // Five cells again: each button spreads over a label and a key column through the overflow
    // marker, with the gap left empty between them.
    TS_AddWidgets(window, TS_NewButton2("More controls...", OpenExtraKeysDialog, nullptr),
                  TS_TABLE_OVERFLOW_RIGHT, TS_TABLE_EMPTY,
                  TS_NewButton2("Other keys...", OpenOtherKeysDialog, nullptr), TS_TABLE_OVERFLOW_RIGHT);

    TS_AddWidget(window, TS_NewSeparator("Misc."));
    TS_CheckBox *run = TS_NewCheckBox("Always run", &always_run);
    // Without this handler the box would change only the local flag, and joyb_speed would keep its
    // old value.
    TS_SignalConnect(run, "changed", AlwaysRunChanged, nullptr);
    TS_AddWidgets(window, run, TS_TABLE_EOL);
    if (mission == GameMission::kestel) {
        TS_AddWidgets(window, TS_NewCheckBox("Run centers view", &runcentering), TS_TABLE_EOL);
    }
    // Inverted because the label says the opposite of the variable: the box is checked when
    // vanilla_keyboard_mapping is 0, so it starts unchecked by default.
    TS_AddWidgets(window, TS_NewInvertedCheckBox("Use native keyboard mapping", &vanilla_keyboard_mapping),
                  TS_TABLE_EOL);

    // The test launch writes the current settings to temporary configuration files for the game.
    // As the rows edit the variables directly, it tries out the keys on screen without saving them
    // to the player's own files.
    TS_SetWindowAction(window, TS_WINDOW_CENTER, NewTestControlsAction());
}
