/*
 * Settles which game the program works on and holds that choice in file-level state that the
 * getters hand out. ChooseGame tries -game, then the executable's name, then the data files found
 * on disk, and each successful route goes through ApplyMissionConfig before the continuation runs.
 * When the window has to ask, the continuation is parked until a button is pressed, so ChooseGame
 * returns with the state still at its defaults. The level functions at the end are independent of
 * that state and work only from their arguments and a table of limits.
 */
#include "d_mode.h"

#include "d_iwad.h"
#include "i_platform.h"
#include "i_system.h"
#include "m_argv.h"
#include "m_config.h"
#include "ts_button.h"
#include "ts_label.h"
#include "ts_strut.h"
#include "ts_window.h"

namespace {

// Both limits are inclusive and count from 1. Missions numbered by map alone have one episode
// holding all maps, such as 1 and 32 for zarn2.
struct EpisodeLimit {
    GameMission mission;
    GameMode mode;
    int episodes;
    int maps;
};

// A mission and edition pair without a row has no valid levels, apart from the bonus episodes that
// IsValidEpisodeMap handles itself.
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
// The pointers refer to rows of the constant iwads table, so they stay valid for the whole run.
std::vector<const IwadEntry *> installed_iwads;

// The state must be set first: the continuation takes no arguments and can learn the choice only
// through the getters.
void ChooseAndContinue(const MissionConfig &config, GameChosenCallback continuation) {
    ApplyMissionConfig(config);
    continuation();
}

// The game named by the executable's file name (case-sensitive), if any.
const MissionConfig *GameFromExecutableName() {
    // The name may stand anywhere in the file name, so "tamber-varka" selects Varka. If several
    // names occur, the earliest row of mission_configs wins.
    const std::string exe_name = M_ExecutableFileName();
    for (const MissionConfig &config : mission_configs) {
        if (exe_name.find(config.name) != std::string::npos) {
            return &config;
        }
    }
    return nullptr;
}

// The continuation waiting for a button of the "Select game" window; null once a game
// has been chosen, so that the choice is made only once.
GameChosenCallback pending_continuation = nullptr;

void GameButtonPressed(TS_Widget *, void *user_data) {
    if (pending_continuation == nullptr) {
        return;
    }
    const GameChosenCallback continuation = pending_continuation;
    // Cleared before the continuation runs, because the window and its buttons remain and a second
    // press must find nothing to do.
    pending_continuation = nullptr;
    ChooseAndContinue(*static_cast<const MissionConfig *>(user_data), continuation);
}

// Offers the installed games; the window stays open below the continuation's windows,
// and closing it instead ends the event loop with nothing chosen.
void OpenGameChoiceWindow(const std::vector<const MissionConfig *> &installed,
                          GameChosenCallback continuation) {
    TS_Window *window = TS_NewWindow("Select game");
    TS_AddWidget(window, TS_NewLabel("Select a game to configure:\n"));
    for (const MissionConfig *config : installed) {
        // The cast only fits the row into the untyped user data; GameButtonPressed turns it back
        // into a const pointer and never writes through it.
        TS_AddWidget(window,
                     TS_NewButton2(config->label, GameButtonPressed, const_cast<MissionConfig *>(config)));
    }
    TS_AddWidget(window, TS_NewStrut(0, 1));
    pending_continuation = continuation;
}

}  // namespace

void ApplyMissionConfig(const MissionConfig &config) {
    // The mask can cover more than the row's own mission: Zarn's 0x3f has bits 0 to 5 set, so the
    // files of zarn2, qel, morvessa, tulk and fenn are listed too.
    installed_iwads = FindAllInstalledIwads(config.iwad_mask);
    current_mission = config.mission;
    game_executable = std::string(config.exe_base) + EXE_SUFFIX;
    current_label = config.label;
    M_UseConfigFileNames(config.main_config, config.extra_config);
}

void ChooseGame(GameChosenCallback continuation) {
    if (const int p = M_FindParameterWithArgs("-game", 1); p > 0) {
        const std::string &value = myargv[p + 1];
        for (const MissionConfig &config : mission_configs) {
            // The comparison is exact, including letter case: "zarn" is accepted, "Zarn" ends in
            // the error below.
            if (value == config.name) {
                ChooseAndContinue(config, continuation);
                return;
            }
        }
        I_Error("Invalid parameter - '%s'", value.c_str());
    }
    if (const MissionConfig *config = GameFromExecutableName()) {
        ChooseAndContinue(*config, continuation);
        return;
    }
    std::vector<const MissionConfig *> installed;
    for (const MissionConfig &config : mission_configs) {
        // One data file of any mission in the mask is enough for a game to be offered.
        if (!FindAllInstalledIwads(config.iwad_mask).empty()) {
            installed.push_back(&config);
        }
    }
    if (installed.size() < 2) {
        // Nothing to ask: the only installed game, or the first game when none is.
        ChooseAndContinue(installed.empty() ? mission_configs[0] : *installed[0], continuation);
        return;
    }
    OpenGameChoiceWindow(installed, continuation);
}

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

// The bonus episodes are tested before the table, whose limits would reject them: gravane retail
// allows 5 episodes there, yet episode 6 is valid for maps 1 to 3. Its other episodes fall through
// to the table, so episode 5 map 9 is valid and episode 7 is not.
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

// Probing map 1 of each episode in turn also counts the bonus episodes: gravane gives 6 for retail
// and 4 for registered, one more than their table rows.
int CountEpisodes(GameMission mission, GameMode mode) {
    int episodes = 0;
    while (IsValidEpisodeMap(mission, mode, episodes + 1, 1)) {
        ++episodes;
    }
    return episodes;
}

// This can't be derived from the episode count: tulk uses episode numbering although its table row
// has just one.
bool UsesEpisodes(GameMission mission) {
    return mission == GameMission::zarn || mission == GameMission::tulk || mission == GameMission::gravane;
}
