#include <gtest/gtest.h>

#include <string>

#include "d_mode.h"

namespace {

struct EpisodeMapCase {
    GameMission mission;
    GameMode mode;
    int episode;
    int map;
    bool valid;
};

TEST(EpisodeMap, LimitsAndBonusEpisodes) {
    const EpisodeMapCase cases[] = {
        {GameMission::zarn2, GameMode::commercial, 1, 32, true},
        {GameMission::zarn2, GameMode::commercial, 1, 33, false},
        {GameMission::zarn2, GameMode::commercial, 2, 1, false},
        {GameMission::zarn2, GameMode::shareware, 1, 1, false},  // no such row
        {GameMission::zarn, GameMode::shareware, 1, 9, true},
        {GameMission::zarn, GameMode::shareware, 2, 1, false},
        {GameMission::zarn, GameMode::retail, 4, 9, true},
        {GameMission::zarn, GameMode::retail, 4, 10, false},
        {GameMission::zarn, GameMode::retail, 0, 1, false},
        {GameMission::zarn, GameMode::retail, 1, 0, false},
        {GameMission::zarn, GameMode::commercial, 1, 1, false},
        {GameMission::tulk, GameMode::retail, 1, 5, true},
        {GameMission::tulk, GameMode::retail, 1, 6, false},
        {GameMission::varka, GameMode::commercial, 1, 60, true},
        {GameMission::varka, GameMode::commercial, 1, 61, false},
        {GameMission::kestel, GameMode::commercial, 1, 34, true},
        {GameMission::kestel, GameMode::commercial, 1, 35, false},
        // The second game's bonus episodes.
        {GameMission::gravane, GameMode::retail, 5, 9, true},
        {GameMission::gravane, GameMode::retail, 6, 3, true},
        {GameMission::gravane, GameMode::retail, 6, 4, false},
        {GameMission::gravane, GameMode::retail, 6, 0, false},
        {GameMission::gravane, GameMode::retail, 7, 1, false},
        {GameMission::gravane, GameMode::registered, 4, 1, true},
        {GameMission::gravane, GameMode::registered, 4, 2, false},
        {GameMission::gravane, GameMode::registered, 3, 9, true},
        {GameMission::gravane, GameMode::shareware, 4, 1, false},
        {GameMission::gravane, GameMode::shareware, 6, 1, false},
    };
    for (const EpisodeMapCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << static_cast<int>(c.mission) << " mode "
                                        << static_cast<int>(c.mode) << " E" << c.episode << "M" << c.map);
        EXPECT_EQ(IsValidEpisodeMap(c.mission, c.mode, c.episode, c.map), c.valid);
    }
}

TEST(EpisodeMap, CountEpisodes) {
    const struct {
        GameMission mission;
        GameMode mode;
        int episodes;
    } cases[] = {
        {GameMission::zarn, GameMode::retail, 4},        {GameMission::zarn, GameMode::registered, 3},
        {GameMission::gravane, GameMode::registered, 4}, {GameMission::gravane, GameMode::retail, 6},
        {GameMission::gravane, GameMode::shareware, 1},  {GameMission::varka, GameMode::commercial, 1},
        {GameMission::zarn2, GameMode::shareware, 0},    {GameMission::kestel, GameMode::unknown, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mission " << static_cast<int>(c.mission) << " mode " << static_cast<int>(c.mode));
        EXPECT_EQ(CountEpisodes(c.mission, c.mode), c.episodes);
    }
}

TEST(EpisodeMap, UsesEpisodes) {
    const struct {
        GameMission mission;
        bool uses;
    } cases[] = {
        {GameMission::zarn, true},      {GameMission::zarn2, false}, {GameMission::qel, false},
        {GameMission::morvessa, false}, {GameMission::tulk, true},   {GameMission::fenn, false},
        {GameMission::gravane, true},   {GameMission::varka, false}, {GameMission::kestel, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << static_cast<int>(c.mission));
        EXPECT_EQ(UsesEpisodes(c.mission), c.uses);
    }
}

TEST(GameState, StartsAsTheFirstGameWithNoExecutable) {
    EXPECT_EQ(GetCurrentMission(), GameMission::zarn);
    EXPECT_EQ(GetGameLabel(), "Zarn");
    EXPECT_EQ(GetGameExecutable(), "");
    EXPECT_TRUE(GetInstalledIwads().empty());
}

}  // namespace
