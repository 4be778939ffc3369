#include <gtest/gtest.h>

#include <string>

#include "d_iwad.h"

namespace {

TEST(IwadNames, KnownNamesIgnoringCase) {
    const struct {
        const char *name;
        bool known;
    } cases[] = {
        {"zarn2.wad", true},     {"ZARN2.WAD", true},     {"Kestel1.Wad", true},
        {"opalmire1.wad", true}, {"gravane1.wad", true},  {"zarn3.wad", false},
        {"zarn2.wa", false},     {"zarn2.wad ", false},   {"", false},
        {"mod.wad", false},      {"/x/zarn2.wad", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsIwadName(c.name), c.known);
    }
}

TEST(IwadNames, FileNameForTakesTheFirstMatchingRow) {
    const struct {
        GameMission mission;
        GameMode mode;
        const char *file;
    } cases[] = {
        {GameMission::zarn, GameMode::retail, "zarn.wad"},
        {GameMission::zarn, GameMode::shareware, "zarn1.wad"},
        {GameMission::zarn2, GameMode::commercial, "zarn2.wad"},
        {GameMission::gravane, GameMode::shareware, "gravane1.wad"},
        {GameMission::kestel, GameMode::shareware, "unknown.wad"},
        {GameMission::zarn, GameMode::unknown, "unknown.wad"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_STREQ(IwadFileNameFor(c.mission, c.mode), c.file);
    }
}

TEST(IwadNames, DescriptionForUnknownModeTakesTheMissionsFirstRow) {
    // Titles are looked up through the table rows, so these hold whatever the titles read.
    EXPECT_STREQ(IwadDescriptionFor(GameMission::gravane, GameMode::unknown), iwads[13].description);
    EXPECT_STREQ(iwads[13].wad_name, "gravane.wad");
    EXPECT_STREQ(IwadDescriptionFor(GameMission::gravane, GameMode::shareware), iwads[14].description);
    EXPECT_STREQ(IwadDescriptionFor(GameMission::zarn2, GameMode::unknown), iwads[0].description);
    EXPECT_STREQ(IwadDescriptionFor(GameMission::zarn, GameMode::retail), iwads[3].description);
    EXPECT_STREQ(IwadDescriptionFor(GameMission::kestel, GameMode::retail), "Unknown game?");
}

TEST(IwadNames, EveryRowHasItsOwnFileAndTitle) {
    for (const IwadEntry &a : iwads) {
        SCOPED_TRACE(a.wad_name);
        EXPECT_NE(std::string(a.description), "");
        for (const IwadEntry &b : iwads) {
            if (&a != &b) {
                EXPECT_STRNE(a.wad_name, b.wad_name);
                EXPECT_STRNE(a.description, b.description);
            }
        }
    }
}

}  // namespace
