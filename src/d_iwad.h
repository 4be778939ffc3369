#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "d_mode.h"

// One known main data file.
struct IwadEntry {
    const char *wad_name;  // file name
    GameMission mission;
    GameMode mode;
    const char *description;  // display title
};

// Every main data file the games accept; the order is the search order.
inline constexpr IwadEntry iwads[] = {
    {"zarn2.wad", GameMission::zarn2, GameMode::commercial, "Zarn II: The Sunken Foundry"},
    {"morvessa.wad", GameMission::morvessa, GameMode::commercial, "Morvessa: The Glass Marches"},
    {"qel.wad", GameMission::qel, GameMode::commercial, "Qel: Beneath the Ninth Bell"},
    {"zarn.wad", GameMission::zarn, GameMode::retail, "Zarn: Collector's Edition"},
    {"zarn1.wad", GameMission::zarn, GameMode::shareware, "Zarn Shareware"},
    {"zarn2f.wad", GameMission::zarn2, GameMode::commercial,
     "Zarn II: The Sunken Foundry (Overseas Edition)"},
    {"tulk.wad", GameMission::tulk, GameMode::retail, "Tulk: Ember of the Hollow King"},
    {"fenn.wad", GameMission::fenn, GameMode::commercial, "Fenn: Lanterns over the Reach"},
    {"opalmire2.wad", GameMission::zarn2, GameMode::commercial, "Opalmire: Second Tide"},
    {"opalmire1.wad", GameMission::zarn, GameMode::retail, "Opalmire: First Tide"},
    {"opaldm.wad", GameMission::zarn2, GameMode::commercial, "Opalmire: Arena Grounds"},
    {"brundsa.wad", GameMission::zarn, GameMode::retail, "Brund Saga: The Ashen Road"},
    {"brundsl.wad", GameMission::zarn, GameMode::retail, "Brund Saga: The Long Winter"},
    {"gravane.wad", GameMission::gravane, GameMode::retail, "Gravane: Throne of Cinders"},
    {"gravane1.wad", GameMission::gravane, GameMode::shareware, "Gravane Shareware"},
    {"varka.wad", GameMission::varka, GameMode::commercial, "Varka: Ironwood Crossing"},
    {"kestel1.wad", GameMission::kestel, GameMode::commercial, "Kestel: The Salt Wastes"},
};

// The most directories the search list holds; later ones are dropped.
inline constexpr std::size_t MAX_IWAD_DIRS = 128;

// True when the name is one of the known main data-file names, ignoring case.
bool IsIwadName(std::string_view name);

// The installed main data files of the missions in the mask, in table order: each is looked
// for in the current directory first, then in the search directories.
std::vector<const IwadEntry *> FindAllInstalledIwads(uint32_t mission_mask);

// The path of a file found in the search directories (an entry may also name the file
// itself); builds the list on first use. Nothing when no directory has it.
std::optional<std::string> FindFileInSearchDirs(const std::string &name);

// The search directories, built on first use and kept for the run.
const std::vector<std::string> &GetIwadSearchDirs();

// The file name of the first row with this mission and edition; "unknown.wad" when none.
const char *IwadFileNameFor(GameMission mission, GameMode mode);

// The title of the first row with this mission and edition (any edition for `unknown`);
// "Unknown game?" when none.
const char *IwadDescriptionFor(GameMission mission, GameMode mode);
