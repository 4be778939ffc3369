// The response file of a start, a level warp or a join is built from multiplayer_settings
// by StartGameLines / JoinGameLines; StartGame and JoinGame then save the configuration
// and hand the lines to the launcher. The start/warp window lives in warp.cpp, the
// server lists in server_list.cpp.
#include "execute_game.h"

#include <cstring>
#include <string>
#include <vector>

#include "d_iwad.h"
#include "help_page.h"
#include "launch.h"
#include "m_config.h"
#include "m_misc.h"
#include "server_list.h"
#include "ts_button.h"
#include "ts_dropdown.h"
#include "ts_fileselect.h"
#include "ts_inputbox.h"
#include "ts_label.h"
#include "ts_separator.h"
#include "ts_strut.h"
#include "ts_table.h"
#include "ts_window.h"
#include "ts_window_action.h"

// Builds the text that launches a game out of the choices in multiplayer_settings, and shows the
// join window with the smaller windows that edit them. The widgets are bound straight to the
// record's fields, so the line builders read whatever was entered last, with no copying step in
// between. iwad_file is derived from iwad_index: building a game widget sets it and the dropdown's
// handler keeps it in step, so "-iwad" is written only once such a widget has been built. The
// builders only read the record and return lines, which StartGame and JoinGame pass to the
// launcher.
MultiplayerSettings multiplayer_settings;

namespace {

// The fallback entries have static storage because OfferedIwads gives out pointers to them and
// iwad_file borrows their wad_name after the call.
constexpr IwadEntry FALLBACK_ZARN = {"zarn.wad", GameMission::zarn, GameMode::registered, "Zarn"};
constexpr IwadEntry FALLBACK_GRAVANE = {"gravane.wad", GameMission::gravane, GameMode::retail, "Gravane"};
constexpr IwadEntry FALLBACK_VARKA = {"varka.wad", GameMission::varka, GameMode::commercial, "Varka"};
constexpr IwadEntry FALLBACK_KESTEL = {"kestel1.wad", GameMission::kestel, GameMode::commercial, "Kestel"};

// Skill names, easiest first.
const char *zarn_skills[NUM_SKILLS] = {"Barely a scratch", "Mind your step", "Steady as she goes",
                                       "Blood and thunder", "Beyond all reason"};
// Chosen by the data file's name instead of the current mission, see SkillNamesFor.
const char *tulk_skills[NUM_SKILLS] = {"Ember-warmed", "Kindled", "Smouldering", "Blazing",
                                       "The King's own wrath"};
const char *gravane_skills[NUM_SKILLS] = {"Cinder pup", "Ash walker", "Flame bearer", "Throne seeker",
                                          "Lord of cinders"};
const char *kestel_skills[NUM_SKILLS] = {"Salt tourist", "Drifter", "Waster", "Dune raider", "Salt madness"};
// The first index is player_class, in the order of player_class_names: class 1 with skill 2 is
// "Bell ringer".
const char *varka_skills[3][NUM_SKILLS] = {
    {"Stable hand", "Road guard", "Blade of the ford", "Bridge keeper", "Ironwood's fist"},
    {"Candle tender", "Grove listener", "Bell ringer", "Keeper of vows", "Voice of the roots"},
    {"Ink smudger", "Rune copier", "Spark binder", "Storm reader", "Master of the crossing"},
};

// The position is the number written after "-class", so the order matters: "Mage" gives "-class
// 2".
const char *player_class_names[] = {"Fighter", "Cleric", "Mage"};

// The null pointer marks the end of the list.
const char *wad_extensions[] = {"wad", "lmp", "deh", nullptr};

// The texts shown by the game dropdown; the dropdown borrows them. Refilled with each
// game widget, which only ever lists the same entries for the current game.
std::vector<const char *> game_names;

// The dropdown is bound to iwad_index, so the new choice is looked up through that field.
void GameWidgetChanged(TS_Widget *, void *) {
    multiplayer_settings.iwad_file = ChosenIwad().wad_name;
}

// The "-merge" block: the line itself, then every added file in double quotes.
void AddMergeLines(std::vector<std::string> &lines) {
    // Filled fields may have empty ones between them, so all are checked before "-merge" is
    // written. Paths in fields 0 and 3 give three lines; no paths give none.
    bool any = false;
    for (const std::string &wad : multiplayer_settings.added_wads) {
        any = any || !wad.empty();
    }
    if (!any) {
        return;
    }
    lines.push_back("-merge");
    for (const std::string &wad : multiplayer_settings.added_wads) {
        if (!wad.empty()) {
            lines.push_back("\"" + wad + "\"");
        }
    }
}

// Each field becomes a line of its own exactly as typed, without quotes, so one field can hold an
// option together with its arguments.
void AddExtraParamLines(std::vector<std::string> &lines) {
    for (const std::string &param : multiplayer_settings.extra_params) {
        if (!param.empty()) {
            lines.push_back(param);
        }
    }
}

void AddIwadLine(std::vector<std::string> &lines) {
    if (multiplayer_settings.iwad_file != nullptr) {
        lines.push_back(std::string("-iwad ") + multiplayer_settings.iwad_file);
    }
}

// The class is written zero-based, unlike the skill, which is raised by one.
void AddClassLine(std::vector<std::string> &lines) {
    if (GetCurrentMission() == GameMission::varka) {
        lines.push_back("-class " + std::to_string(multiplayer_settings.player_class));
    }
}

}  // namespace

const IwadEntry &FallbackIwad(GameMission mission) {
    switch (mission) {
        case GameMission::gravane:
            return FALLBACK_GRAVANE;
        case GameMission::varka:
            return FALLBACK_VARKA;
        case GameMission::kestel:
            return FALLBACK_KESTEL;
        default:
            return FALLBACK_ZARN;
    }
}

// The result is never empty; ChosenIwad and BuildGameWidget rely on this when they use element 0
// without a check.
std::vector<const IwadEntry *> OfferedIwads() {
    std::vector<const IwadEntry *> offered = GetInstalledIwads();
    if (offered.empty()) {
        offered.push_back(&FallbackIwad(GetCurrentMission()));
    }
    return offered;
}

// The reference leads to the entry itself and not into the local vector, which is gone after the
// return. The initial iwad_index of -1 yields the first entry.
const IwadEntry &ChosenIwad() {
    const std::vector<const IwadEntry *> offered = OfferedIwads();
    const int index = multiplayer_settings.iwad_index;
    if (index >= 0 && index < static_cast<int>(offered.size())) {
        return *offered[index];
    }
    return *offered[0];
}

const char **SkillNamesFor(const char *iwad_file, int player_class) {
    // The file name is tested before the mission, so "tulk.wad" gets its own names whatever the
    // current game is. A null name goes straight on to the mission.
    if (iwad_file != nullptr && std::strcmp(iwad_file, "tulk.wad") == 0) {
        return tulk_skills;
    }
    switch (GetCurrentMission()) {
        case GameMission::varka:
            // A class outside 0-2 uses the first row instead of reading past the table.
            return varka_skills[player_class >= 0 && player_class < 3 ? player_class : 0];
        case GameMission::kestel:
            return kestel_skills;
        case GameMission::gravane:
            return gravane_skills;
        default:
            return zarn_skills;
    }
}

TS_Widget *BuildGameWidget() {
    const std::vector<const IwadEntry *> offered = OfferedIwads();
    MultiplayerSettings &s = multiplayer_settings;
    // The index is corrected before it is used as a subscript; both -1 and an index past the end
    // of the list become 0.
    if (s.iwad_index < 0 || s.iwad_index >= static_cast<int>(offered.size())) {
        s.iwad_index = 0;
    }
    // Set here as well as in the "changed" handler, because a label has no such handler and a
    // dropdown may be left untouched.
    s.iwad_file = offered[s.iwad_index]->wad_name;
    if (offered.size() == 1) {
        return TS_NewLabel(offered[0]->description);
    }
    // All names are added before data() is taken, since a growing vector can move its array.
    game_names.clear();
    for (const IwadEntry *entry : offered) {
        game_names.push_back(entry->description);
    }
    TS_DropdownList *dropdown =
        TS_NewDropdownList(&s.iwad_index, game_names.data(), static_cast<int>(game_names.size()));
    TS_SignalConnect(dropdown, "changed", GameWidgetChanged, nullptr);
    return dropdown;
}

TS_Widget *BuildClassWidget() {
    return TS_NewDropdownList(&multiplayer_settings.player_class, player_class_names, 3);
}

// With untouched settings, no game widget built and a game without classes, a level warp gives
// "-skill 3" and "-warp 1"; the server flag adds "-server" and "-port 2342".
std::vector<std::string> StartGameLines(bool server) {
    const MultiplayerSettings &s = multiplayer_settings;
    std::vector<std::string> lines;
    AddExtraParamLines(lines);
    AddIwadLine(lines);
    lines.push_back("-skill " + std::to_string(s.skill + 1));
    AddClassLine(lines);
    if (s.no_monsters) {
        lines.push_back("-nomonsters");
    }
    if (s.fast_monsters) {
        lines.push_back("-fast");
    }
    if (s.respawn_monsters) {
        lines.push_back("-respawn");
    }
    // Kind 0 writes two numbers, so episode 2 and map 5 become "-warp 2 5"; any other kind writes
    // the map alone.
    if (s.warp_kind == 0) {
        lines.push_back("-warp " + std::to_string(s.warp_episode) + " " + std::to_string(s.warp_map));
    } else {
        lines.push_back("-warp " + std::to_string(s.warp_map));
    }
    if (server) {
        lines.push_back("-server");
        lines.push_back("-port " + std::to_string(s.udp_port));
        // At most one mode line is written. A game_type of 1 wins over kestel_deathmatch, which in
        // turn wins over a game_type of 3; with both fields at 0 there is no line and the game is
        // co-operative.
        if (s.game_type == 1) {
            lines.push_back("-deathmatch");
        } else if (s.game_type == 2 || s.kestel_deathmatch != 0) {
            lines.push_back("-altdeath");
        } else if (s.game_type == 3) {
            lines.push_back("-dm3");
        }
        if (s.time_limit > 0) {
            lines.push_back("-timer " + std::to_string(s.time_limit));
        }
        if (s.private_server) {
            lines.push_back("-privateserver");
        }
    }
    AddMergeLines(lines);
    return lines;
}

// Skill, monster and warp choices are not written when joining, even if they were set in the start
// window.
std::vector<std::string> JoinGameLines() {
    std::vector<std::string> lines;
    lines.push_back("-connect " + multiplayer_settings.connect_address);
    AddClassLine(lines);
    AddExtraParamLines(lines);
    AddIwadLine(lines);
    AddMergeLines(lines);
    return lines;
}

void StartGame(bool server) {
    LAUNCH_SaveAndRun(StartGameLines(server));
}

void JoinGame() {
    // Checked before the launcher is called, so that no bare "-connect" line is written and the
    // configuration is not saved for nothing.
    if (multiplayer_settings.connect_address.empty()) {
        TS_MessageBox(nullptr, "Please enter a server address\nto connect to.");
        return;
    }
    LAUNCH_SaveAndRun(JoinGameLines());
}

namespace {

// Each path goes into the response file between quotes; one that cannot is refused.
void AddedWadChanged(TS_Widget *, void *user_data) {
    std::string &wad = *static_cast<std::string *>(user_data);
    if (!FitsInQuotes(wad)) {
        // user_data points at the field itself, so the path is copied before the field is cleared;
        // the refusal still has to name it.
        const std::string refused = wad;
        wad.clear();
        RefuseUnquotablePath(refused);
    }
}

}  // namespace

void OpenAddWadsDialog(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Add WADs");
    // Taken by reference, because the selector and its handler keep the address of the array
    // element after this function returns.
    for (std::string &wad : multiplayer_settings.added_wads) {
        TS_FileSelector *selector = TS_NewFileSelector(&wad, 60, "Select a WAD file", wad_extensions);
        TS_SignalConnect(selector, "changed", AddedWadChanged, &wad);
        TS_AddWidget(window, selector);
    }
}

void OpenExtraParametersDialog(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Extra command line parameters");
    // By reference for the same reason as the added files: the input box edits the array element
    // in place.
    for (std::string &param : multiplayer_settings.extra_params) {
        TS_AddWidget(window, TS_NewInputBox(&param, 70));
    }
}

void OpenJoinGameDialog(TS_Widget *, void *) {
    TS_Window *window = TS_NewWindow("Join multiplayer game");
    TS_SetTableColumns(window, 2);
    TS_SetColumnWidths(window, 12, 12);
    SetWindowHelpPage(window, "setup-multi-join");

    TS_WindowAction *add_wads = TS_NewWindowAction('w', "Add WADs");
    TS_SignalConnect(add_wads, "pressed", OpenAddWadsDialog, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_CENTER, add_wads);
    TS_WindowAction *connect = TS_NewWindowAction(KC_F10, "Connect");
    // JoinGame takes no arguments, so a lambda without captures adapts it to the handler's
    // signature.
    TS_SignalConnect(
        connect, "pressed", [](TS_Widget *, void *) { JoinGame(); }, nullptr);
    TS_SetWindowAction(window, TS_WINDOW_RIGHT, connect);

    // Building the game widget also sets iwad_file, which JoinGameLines needs for its "-iwad"
    // line.
    TS_AddWidgets(window, TS_NewLabel("Game"), BuildGameWidget());
    if (GetCurrentMission() == GameMission::varka) {
        TS_AddWidgets(window, TS_NewLabel("Character class "), BuildClassWidget());
    }
    TS_AddWidget(window, TS_NewSeparator("Server"));
    TS_InputBox *address = TS_NewInputBox(&multiplayer_settings.connect_address, 30);
    TS_AddWidgets(window, TS_NewLabel("Connect to address: "), address);
    TS_AddWidgets(window,
                  TS_NewButton2(
                      "Find server on Internet...",
                      [](TS_Widget *, void *) { OpenServerListDialog(SERVER_LIST_INTERNET); }, nullptr),
                  TS_TABLE_OVERFLOW_RIGHT);
    TS_AddWidgets(window,
                  TS_NewButton2(
                      "Find server on local network...",
                      [](TS_Widget *, void *) { OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK); }, nullptr),
                  TS_TABLE_OVERFLOW_RIGHT);
    TS_AddWidgets(window, TS_NewStrut(0, 1), TS_TABLE_OVERFLOW_RIGHT);
    TS_AddWidget(window, TS_NewButton2("Add extra parameters...", OpenExtraParametersDialog, nullptr));

    // Selects the address field, so that typing goes there when the window opens.
    TS_SelectWidget(window, address);
}
