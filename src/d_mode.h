#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IwadEntry;

// The games and expansions; bit n of a mission mask stands for mission n.
enum class GameMission : int32_t {
    zarn = 0,
    zarn2 = 1,
    qel = 2,
    morvessa = 3,
    tulk = 4,
    fenn = 5,
    gravane = 6,
    varka = 7,
    kestel = 8,
};

// The edition of a main data file; `unknown` matches any edition in the title lookup.
enum class GameMode : int32_t {
    shareware = 0,
    registered = 1,
    commercial = 2,
    retail = 3,
    unknown = 4,
};

// The mask bit of one mission.
constexpr uint32_t MissionBit(GameMission mission) {
    return uint32_t{1} << static_cast<int32_t>(mission);
}

// One configurable game.
struct MissionConfig {
    const char *label;  // shown in the game choice and the window title
    GameMission mission;
    uint32_t iwad_mask;        // missions whose main data files belong to this game
    const char *name;          // matched against -game and the executable name
    const char *main_config;   // main configuration file name
    const char *extra_config;  // extra configuration file name
    const char *exe_base;      // the game executable's base name
};

inline constexpr MissionConfig mission_configs[] = {
    {"Zarn", GameMission::zarn, 0x3f, "zarn", "default.cfg", "tamber-zarn.cfg", "tamber-zarn"},
    {"Gravane", GameMission::gravane, 0x40, "gravane", "gravane.cfg", "tamber-gravane.cfg", "tamber-gravane"},
    {"Varka", GameMission::varka, 0x80, "varka", "varka.cfg", "tamber-varka.cfg", "tamber-varka"},
    {"Kestel", GameMission::kestel, 0x100, "kestel", "kestel.cfg", "tamber-kestel.cfg", "tamber-kestel"},
};

// Run once the game is chosen.
using GameChosenCallback = void (*)();

// Chooses the game from -game, the executable's file name or, when several games are
// installed, a "Select game" window, and runs the continuation: before returning, or
// later from the window's buttons. An unknown -game value is fatal.
void ChooseGame(GameChosenCallback continuation);

// Makes a row the current game: mission, label, executable, installed data files and
// the configuration file names.
void ApplyMissionConfig(const MissionConfig &config);

GameMission GetCurrentMission();
// "Zarn" until a game is chosen.
const std::string &GetGameLabel();
// The game executable's file name (no suffix on this platform); empty until a game is chosen.
const std::string &GetGameExecutable();
// The current game's installed main data files, in table order.
const std::vector<const IwadEntry *> &GetInstalledIwads();

// Whether a level given as episode and map exists in this mission and edition.
bool IsValidEpisodeMap(GameMission mission, GameMode mode, int episode, int map);
// The number of consecutive episodes from 1 that have a first map; 0 when there is none.
int CountEpisodes(GameMission mission, GameMode mode);
// Whether the mission's levels are numbered by episode and map (rather than by map alone).
bool UsesEpisodes(GameMission mission);
