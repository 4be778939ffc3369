// The start/warp window: BuildGameWidget, then UpdateWarpAndSkill whenever the data
// file or the character class changes (warp kind and label, skill names); "Select
// level" sets the warp; "Start" hands over to StartGame.
#include "warp.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "d_iwad.h"
#include "d_mode.h"
#include "execute_game.h"
#include "help_page.h"
#include "m_misc.h"
#include "ts_button.h"
#include "ts_checkbox.h"
#include "ts_dropdown.h"
#include "ts_inputbox.h"
#include "ts_label.h"
#include "ts_separator.h"
#include "ts_table.h"
#include "ts_window.h"
#include "ts_window_action.h"

namespace {

// The order matters: OpenGameWindow offers just the first two entries for some missions and all
// four for others.
const char *game_type_names[] = {"Co-operative", "Deathmatch", "Deathmatch 2.0", "Deathmatch 3.0"};
const char *kestel_deathmatch_names[] = {"Normal deathmatch", "Items respawn"};

// The widgets of the open start/warp window that its handlers update; null while it
// is closed.
TS_Button *warp_button = nullptr;
TS_DropdownList *skill_dropdown = nullptr;
// Kept here because a level button's user data already carries its level, leaving LevelPressed no
// other way to find the window to close.
TS_Window *level_window = nullptr;

// Any non-null user data asks StartGame for a server.
int server_flag = 1;

void UpdateWarpLabel() {
    if (warp_button == nullptr) {
        return;
    }
    const MultiplayerSettings &s = multiplayer_settings;
    char label[16];  // at most 9 characters for the values the window offers
    // Kind 0 names a level by episode and map, as in "E2M3"; the other kind has a map number
    // alone, padded to two digits, as in "MAP07".
    if (s.warp_kind == 0) {
        std::snprintf(label, sizeof(label), "E%iM%i", s.warp_episode, s.warp_map);
    } else {
        std::snprintf(label, sizeof(label), "MAP%02i", s.warp_map);
    }
    TS_SetButtonLabel(warp_button, label);
}

// Serves as the "changed" handler and is also called directly with null arguments, so it must not
// use its parameters.
void UpdateWarpAndSkill(TS_Widget *, void *) {
    MultiplayerSettings &s = multiplayer_settings;
    const IwadEntry &entry = ChosenIwad();
    const int kind = UsesEpisodes(entry.mission) ? 0 : 1;
    // Compared before the new kind is stored. A level of one kind makes no sense in the other
    // (MAP15 would turn into E1M15), so a switch goes back to the first level; within the same
    // kind the chosen level is kept.
    if (kind != s.warp_kind) {
        s.warp_episode = 1;
        s.warp_map = 1;
    }
    s.warp_kind = kind;
    UpdateWarpLabel();
    if (skill_dropdown != nullptr) {
        // Swaps the names in the existing dropdown; the chosen skill number in the settings is not
        // changed.
        skill_dropdown->values = SkillNamesFor(entry.wad_name, s.player_class);
    }
}

void StartPressed(TS_Widget *, void *user_data) {
    StartGame(user_data != nullptr);
}

// Nulling the pointers makes UpdateWarpLabel and UpdateWarpAndSkill skip the widgets of a window
// that has closed.
void GameWindowClosed(TS_Widget *, void *) {
    warp_button = nullptr;
    skill_dropdown = nullptr;
}

void LevelPressed(TS_Widget *, void *user_data) {
    MultiplayerSettings &s = multiplayer_settings;
    const int value = static_cast<int>(reinterpret_cast<std::intptr_t>(user_data));
    // Undoes the packing done in OpenLevelSelectDialog: 23 becomes episode 2, map 3. One decimal
    // digit is enough because maps there run from 1 to 9. For the other kind the value is the map
    // itself and the episode is left as it was.
    if (s.warp_kind == 0) {
        s.warp_episode = value / 10;
        s.warp_map = value % 10;
    } else {
        s.warp_map = value;
    }
    UpdateWarpLabel();
    TS_CloseWindow(level_window);
}

void LevelWindowClosed(TS_Widget *, void *) {
    level_window = nullptr;
}

// One level's button, carrying its value for LevelPressed.
TS_Button *NewLevelButton(const char *label, int value) {
    // The number itself travels in the pointer, so there is nothing to allocate or free. Such a
    // pointer must never be dereferenced.
    return TS_NewButton2(label, LevelPressed, reinterpret_cast<void *>(static_cast<std::intptr_t>(value)));
}

// Builds both windows: server chooses the title, the help page and what StartPressed receives, and
// adds the game type, time limit, and network rows.
void OpenGameWindow(bool server) {
    MultiplayerSettings &s = multiplayer_settings;
    // Read once, so the rows that depend on the mission are settled when the window is built;
    // UpdateWarpAndSkill refreshes just the level and the skill names.
    const GameMission mission = GetCurrentMission();

    TS_Window *window = TS_NewWindow(server ? "Start multiplayer game" : "Level Warp");
    TS_SetTableColumns(window, 2);
    TS_SetColumnWidths(window, 12, 6);
    SetWindowHelpPage(window, server ? "setup-multi-start" : "setup-level-warp");
    TS_SignalConnect(window, "closed", GameWindowClosed, nullptr);

    TS_WindowAction *add_wads = TS_NewWindowAction('w', "Add WADs");
    TS_SignalConnect(add_wads, "pressed", OpenAddWadsDialog, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, add_wads);
    TS_WindowAction *start = TS_NewWindowAction(KC_F10, "Start");
    TS_SignalConnect(start, "pressed", StartPressed, server ? &server_flag : nullptr);
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, start);

    TS_Widget *game = BuildGameWidget();
    TS_AddWidgets(window, TS_NewLabel("Game"), game);
    // Connected only when the game widget is a dropdown; a widget of another class gets no handler
    // here.
    if (game->widget_class == &ts_dropdown_class) {
        // After the game widget's own handler, so that iwad_file is already the new one.
        TS_SignalConnect(game, "changed", UpdateWarpAndSkill, nullptr);
    }
    if (mission == GameMission::varka) {
        TS_Widget *player_class = BuildClassWidget();
        TS_SignalConnect(player_class, "changed", UpdateWarpAndSkill, nullptr);
        TS_AddWidgets(window, TS_NewLabel("Character class "), player_class);
    }
    skill_dropdown = TS_NewDropdownList(&s.skill, SkillNamesFor(s.iwad_file, s.player_class), NUM_SKILLS);
    TS_AddWidgets(window, TS_NewLabel("Skill"), skill_dropdown);
    // The question mark is a placeholder until the UpdateWarpAndSkill call at the end sets the
    // real label.
    warp_button = TS_NewButton2("?", OpenLevelSelectDialog, nullptr);
    TS_AddWidgets(window, TS_NewLabel("Level warp"), warp_button);

    if (server) {
        TS_DropdownList *game_type;
        if (mission == GameMission::kestel) {
            game_type = TS_NewDropdownList(&s.kestel_deathmatch, kestel_deathmatch_names, 2);
        } else if (mission == GameMission::gravane || mission == GameMission::varka) {
            game_type = TS_NewDropdownList(&s.game_type, game_type_names, 2);
        } else {
            game_type = TS_NewDropdownList(&s.game_type, game_type_names, 4);
        }
        TS_AddWidgets(window, TS_NewLabel("Game type"), game_type);
        TS_AddWidgets(window, TS_NewLabel("Time limit"),
                      TS_NewHorizBox(TS_NewIntInputBox(&s.time_limit, 2), TS_NewLabel("minutes")));
    }

    TS_AddWidget(window, TS_NewSeparator("Monster options"));
    // The inverted box shows the opposite of its variable: ticking "Monsters enabled" sets
    // no_monsters to 0. The overflow marker takes up the second column, giving each check box a
    // row of its own.
    TS_AddWidgets(window, TS_NewInvertedCheckBox("Monsters enabled", &s.no_monsters), TS_TABLE_OVERFLOW_RIGHT,
                  TS_NewCheckBox("Fast monsters", &s.fast_monsters), TS_TABLE_OVERFLOW_RIGHT,
                  TS_NewCheckBox("Respawning monsters", &s.respawn_monsters), TS_TABLE_OVERFLOW_RIGHT);

    if (server) {
        TS_AddWidget(window, TS_NewSeparator("Advanced"));
        TS_AddWidgets(window, TS_NewLabel("UDP port"), TS_NewIntInputBox(&s.udp_port, 5),
                      TS_NewInvertedCheckBox("Register with master server", &s.private_server),
                      TS_TABLE_OVERFLOW_RIGHT);
    }

    TS_AddWidgets(window, TS_NewButton2("Add extra parameters...", OpenExtraParametersDialog, nullptr),
                  TS_TABLE_OVERFLOW_RIGHT);

    // Must come after warp_button and skill_dropdown are set, since it skips null ones. It also
    // brings warp_kind into line with the chosen data file before the level window can be opened.
    UpdateWarpAndSkill(nullptr, nullptr);
}

}  // namespace

void OpenStartGameDialog(TS_Widget *, void *) {
    OpenGameWindow(true);
}

void OpenLevelWarpDialog(TS_Widget *, void *) {
    OpenGameWindow(false);
}

void OpenLevelSelectDialog(TS_Widget *, void *) {
    const MultiplayerSettings &s = multiplayer_settings;
    const IwadEntry &entry = ChosenIwad();

    TS_Window *window = TS_NewWindow("Select level");
    level_window = window;
    TS_SignalConnect(window, "closed", LevelWindowClosed, nullptr);
    TS_Button *current = nullptr;
    TS_Table *table;
    char label[16];

    if (s.warp_kind == 1) {
        // Six columns of ten maps each: column c holds maps 10c+1 to 10c+10.
        table = TS_NewTable(6);
        for (int i = 0; i < 60; ++i) {
            // The table fills row by row, so i / 6 is the row and i % 6 the column. For i = 8 that
            // is row 1, column 2, giving 1 + 20 + 1 = MAP22.
            const int map = i / 6 + 10 * (i % 6) + 1;
            // A missing map still takes an empty cell; without it the later buttons would slide
            // into the wrong columns.
            if (!IsValidEpisodeMap(entry.mission, entry.mode, 1, map)) {
                TS_AddWidget(table, TS_TABLE_EMPTY);
                continue;
            }
            std::snprintf(label, sizeof(label), " MAP%02d ", map);
            TS_Button *button = NewLevelButton(label, map);
            TS_AddWidget(table, button);
            if (map == s.warp_map) {
                current = button;
            }
        }
    } else {
        // One column per episode, maps 1 to 9 downwards.
        const int episodes = CountEpisodes(entry.mission, entry.mode);
        const bool tulk = std::strcmp(entry.wad_name, "tulk.wad") == 0;
        // Asks for at least one column even when there are no episodes; the loops then add no
        // buttons.
        table = TS_NewTable(episodes > 0 ? episodes : 1);
        for (int map = 1; map <= 9; ++map) {
            for (int episode = 1; episode <= episodes; ++episode) {
                // For this data file the buttons are limited to E1M1 to E1M5. Positions beyond
                // that add no cell at all, unlike the invalid levels below.
                if (tulk && (episode > 1 || map > 5)) {
                    continue;
                }
                if (!IsValidEpisodeMap(entry.mission, entry.mode, episode, map)) {
                    TS_AddWidget(table, TS_TABLE_EMPTY);
                    continue;
                }
                std::snprintf(label, sizeof(label), " E%dM%d ", episode, map);
                // Packs both numbers into one value for LevelPressed: E3M4 becomes 34.
                TS_Button *button = NewLevelButton(label, episode * 10 + map);
                TS_AddWidget(table, button);
                if (episode == s.warp_episode && map == s.warp_map) {
                    current = button;
                }
            }
        }
    }

    TS_AddWidget(window, table);
    // Starts the selection on the level now set. It stays null when that level has no button in
    // the table, and the window then keeps its own initial selection.
    if (current != nullptr) {
        TS_SelectWidget(window, current);
    }
}
