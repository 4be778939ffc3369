#pragma once

#include <string>
#include <vector>

#include "d_mode.h"

struct IwadEntry;
struct TS_Widget;

// The choices of the start, join and level-warp windows for one start of the game, the
// response file made from them, and the join window. Nothing here is saved: the
// choices last for the run, so that reopening a window shows them again.

inline constexpr int NUM_EXTRA_PARAMS = 10;
inline constexpr int NUM_ADDED_WADS = 10;
inline constexpr int NUM_SKILLS = 5;

struct MultiplayerSettings {
    int iwad_index = -1;              // position in OfferedIwads(); corrected when a game widget is built
    const char *iwad_file = nullptr;  // wad_name of that entry (borrowed)
    int skill = 2;                    // 0-4, written as 1-5
    int player_class = 0;             // 0-2, third game only
    int game_type = 0;                // co-operative, deathmatch, deathmatch 2.0, deathmatch 3.0
    int kestel_deathmatch = 0;        // fourth game: normal deathmatch or items respawn
    int no_monsters = 0;
    int fast_monsters = 0;
    int respawn_monsters = 0;
    int time_limit = 0;  // minutes; 0 or less is no limit
    int udp_port = 2342;
    int private_server = 0;  // 1: not registered with the master server
    int warp_kind = 1;       // 0: episode and map; 1: map alone
    int warp_episode = 1;
    int warp_map = 1;
    std::string extra_params[NUM_EXTRA_PARAMS];  // free-form response-file lines
    std::string added_wads[NUM_ADDED_WADS];      // further data files to load
    std::string connect_address;                 // host or dotted address, optionally ":port"
};

// The program-wide record.
extern MultiplayerSettings multiplayer_settings;

// The entry used when none of the game's main data files is installed.
const IwadEntry &FallbackIwad(GameMission mission);

// The main data files offered: the installed ones in their order, or else the
// fallback entry of the current game alone.
std::vector<const IwadEntry *> OfferedIwads();

// The offered entry at iwad_index; the first one while iwad_index is not valid.
const IwadEntry &ChosenIwad();

// The five skill names for the data file (by name), the current game and the third
// game's character class.
const char **SkillNamesFor(const char *iwad_file, int player_class);

// The "Game" choice: a dropdown of the offered entries bound to iwad_index when there
// are several (its "changed" sets iwad_file before later handlers run), else a label
// of the only one. Corrects iwad_index and sets iwad_file.
TS_Widget *BuildGameWidget();

// The third game's character class dropdown, bound to player_class.
TS_Widget *BuildClassWidget();

// The response-file lines of a start (server flag set) or a level warp, and of joining.
std::vector<std::string> StartGameLines(bool server);
std::vector<std::string> JoinGameLines();

// Starts the game with the lines of a start or a level warp (LAUNCH_SaveAndRun): the
// program ends once the game has; it returns when the game could not be started, a
// message box saying why.
void StartGame(bool server);
// As StartGame with the join lines; without an address it only says so and returns.
void JoinGame();

// "Add WADs": ten path fields for added_wads.
void OpenAddWadsDialog(TS_Widget *widget, void *user_data);
// "Extra command line parameters": ten text fields for extra_params.
void OpenExtraParametersDialog(TS_Widget *widget, void *user_data);

// "Join multiplayer game": the game, the class (third game), the server's address,
// which the server lists can fill in, and "Connect".
void OpenJoinGameDialog(TS_Widget *widget, void *user_data);
