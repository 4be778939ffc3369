#include "d_mode.h"

#include "d_iwad.h"

namespace {

struct EpisodeLimit {
    GameMission mission;
    GameMode mode;
    int episodes;
    int maps;
};

constexpr EpisodeLimit episode_limits[] = {
    {GameMission::zarn, GameMode::shareware, 1, 9},     {GameMission::zarn, GameMode::registered, 3, 9},
    {GameMission::zarn, GameMode::retail, 4, 9},        {GameMission::zarn2, GameMode::commercial, 1, 32},
    {GameMission::qel, GameMode::commercial, 1, 32},    {GameMission::morvessa, GameMode::commercial, 1, 32},
    {GameMission::tulk, GameMode::retail, 1, 5},        {GameMission::fenn, GameMode::commercial, 1, 32},
    {GameMission::gravane, GameMode::shareware, 1, 9},  {GameMission::gravane, GameMode::registered, 3, 9},
    {GameMission::gravane, GameMode::retail, 5, 9},     {GameMission::varka, GameMode::commercial, 1, 60},
    {GameMission::kestel, GameMode::commercial, 1, 34},
};

// The current game; only the choice changes it.
GameMission current_mission = GameMission::zarn;
std::string current_label = "Zarn";
std::string game_executable;
std::vector<const IwadEntry *> installed_iwads;

}  // namespace

GameMission GetCurrentMission() {
    return current_mission;
}

const std::string &GetGameLabel() {
    return current_label;
}

const std::string &GetGameExecutable() {
    return game_executable;
}

const std::vector<const IwadEntry *> &GetInstalledIwads() {
    return installed_iwads;
}

bool IsValidEpisodeMap(GameMission mission, GameMode mode, int episode, int map) {
    // Two bonus episodes of the second game hold fewer maps than the others.
    if (mission == GameMission::gravane) {
        if (mode == GameMode::retail && episode == 6) {
            return map >= 1 && map <= 3;
        }
        if (mode == GameMode::registered && episode == 4) {
            return map == 1;
        }
    }
    for (const EpisodeLimit &limit : episode_limits) {
        if (limit.mission == mission && limit.mode == mode) {
            return episode >= 1 && episode <= limit.episodes && map >= 1 && map <= limit.maps;
        }
    }
    return false;
}

int CountEpisodes(GameMission mission, GameMode mode) {
    int episodes = 0;
    while (IsValidEpisodeMap(mission, mode, episodes + 1, 1)) {
        ++episodes;
    }
    return episodes;
}

bool UsesEpisodes(GameMission mission) {
    return mission == GameMission::zarn || mission == GameMission::tulk || mission == GameMission::gravane;
}
