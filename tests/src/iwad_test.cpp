/*
 * Checks which data file names are known, which directories are searched and in what order, and
 * which stored file a search returns. The tests build small file trees in the test directory, set
 * the arguments and environment, then call the search functions. That order matters: the directory
 * list is kept once built, so arguments and variables must be in place before the first call that
 * needs it. The later tests compare the search with a plain probing of the directories and count
 * directory listings with inotify.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "d_iwad.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_misc.h"

namespace {

// The whole name has to match apart from letter case: a cut-off name, a trailing space or a
// leading path makes it unknown.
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

// Mission and mode must both match a row. kestel with shareware has no row, and the unknown mode
// matches none, so both end in the fallback unknown.wad.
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

// For titles the unknown mode accepts any row of the mission, unlike in IwadFileNameFor(). A known
// mode still needs its own row, so kestel with retail gets the fallback text. The row numbers
// depend on the table's order and change when rows move.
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
            // Rows are told apart by address; a comparison of contents would skip two identical
            // rows instead of reporting them.
            if (&a != &b) {
                EXPECT_STRNE(a.wad_name, b.wad_name);
                EXPECT_STRNE(a.description, b.description);
            }
        }
    }
}

}  // namespace

namespace {

using tamber_test::TestDir;
using tamber_test::WriteFile;

std::string InTestDir(const std::string &relative) {
    return (TestDir() / relative).string();
}

// The order is current directory, executable's directory, ZARNWADDIR, the parts of ZARNWADPATH,
// the user's data directory, the system's, then the fixed ones in the root. The test sets neither
// XDG variable, so those paths rest on the environment it starts with.
TEST(IwadSearchDirs, BuiltInOrderFromEveryPlace) {
    M_SetArgs({InTestDir("bin/tamber-setup")});
    setenv("ZARNWADDIR", "/opt/zarn data", 1);
    // The empty part between the semicolons stays in the list as an empty string.
    setenv("ZARNWADPATH", "a;;b", 1);
    const std::string data_home = InTestDir(".local/share");
    const std::string data_dir = InTestDir("xdg-data");
    const std::vector<std::string> expected = {
        ".",
        InTestDir("bin"),
        "/opt/zarn data",
        "a",
        "",
        "b",
        data_home + "/games/zarn",
        data_home + "/games/gravane",
        data_home + "/games/varka",
        data_home + "/games/kestel",
        data_dir + "/games/zarn",
        data_dir + "/games/gravane",
        data_dir + "/games/varka",
        data_dir + "/games/kestel",
        "/zarn2",
        "/morvessa",
        "/qel",
        "/zarn_se",
        "/zarn",
        "/zarns",
        "/zarnsw",
        "/gravane",
        "/grvne_se",
        "/varka",
        "/varkadk",
        "/kestel",
    };
    EXPECT_EQ(GetIwadSearchDirs(), expected);
}

// A program name without a directory gives a second "." entry. An empty XDG_DATA_DIRS counts as
// unset, so /usr/local/share and /usr/share take its place.
TEST(IwadSearchDirs, UnsetDataDirectoriesFallBackToTheUsualOnes) {
    M_SetArgs({"tamber-setup"});
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_DATA_DIRS", "", 1);
    const std::string home = TestDir().string();
    const std::vector<std::string> expected_start = {
        ".",
        ".",
        home + "/.local/share/games/zarn",
        home + "/.local/share/games/gravane",
        home + "/.local/share/games/varka",
        home + "/.local/share/games/kestel",
        "/usr/local/share/games/zarn",
        "/usr/local/share/games/gravane",
        "/usr/local/share/games/varka",
        "/usr/local/share/games/kestel",
        "/usr/share/games/zarn",
        "/usr/share/games/gravane",
        "/usr/share/games/varka",
        "/usr/share/games/kestel",
        "/zarn2",
    };
    const std::vector<std::string> &dirs = GetIwadSearchDirs();
    ASSERT_GE(dirs.size(), expected_start.size());
    EXPECT_EQ(std::vector<std::string>(dirs.begin(), dirs.begin() + expected_start.size()), expected_start);
}

// With dots at 0 and 1 and the home directory's four entries at 2 to 5, /srv/share takes 6 to 9
// and the fixed list starts at 10. ZARNWADPATH differs: it keeps its empty parts.
TEST(IwadSearchDirs, EmptyPartsOfTheSystemListAreSkipped) {
    M_SetArgs({"tamber-setup"});
    setenv("XDG_DATA_DIRS", ":/srv/share::", 1);
    const std::vector<std::string> &dirs = GetIwadSearchDirs();
    ASSERT_GE(dirs.size(), 11u);
    EXPECT_EQ(dirs[6], "/srv/share/games/zarn");
    EXPECT_EQ(dirs[9], "/srv/share/games/kestel");
    EXPECT_EQ(dirs[10], "/zarn2");
}

TEST(IwadSearchDirs, The129thDirectoryIsDropped) {
    M_SetArgs({"tamber-setup"});
    std::string path;
    // The separator goes in front of each part but the first, as an empty part would take one of
    // the 128 places.
    for (int i = 0; i < 200; ++i) {
        path += (i == 0 ? "p" : ";p") + std::to_string(i);
    }
    setenv("ZARNWADPATH", path.c_str(), 1);
    // ".", the executable's directory, then p0 ... : p125 is the 128th entry.
    WriteFile("p125/zarn.wad", "x");
    WriteFile("p126/gravane.wad", "x");

    // Both files exist on disk; the second search comes back empty because p126, the 129th entry,
    // is not in the list.
    EXPECT_EQ(FindFileInSearchDirs("zarn.wad"), "p125/zarn.wad");
    EXPECT_EQ(FindFileInSearchDirs("gravane.wad"), std::nullopt);
    ASSERT_EQ(GetIwadSearchDirs().size(), MAX_IWAD_DIRS);
    EXPECT_EQ(GetIwadSearchDirs().back(), "p125");
}

// A search entry can be the data file itself. It is returned as written when its last part matches
// the name asked for, and is no hit for another name.
TEST(IwadSearch, EnvironmentEntryMayNameTheFileItself) {
    M_SetArgs({"tamber-setup"});
    const std::string file = InTestDir("store/gravane.wad");
    WriteFile(file, "x");
    setenv("ZARNWADDIR", file.c_str(), 1);

    EXPECT_EQ(FindFileInSearchDirs("gravane.wad"), file);
    EXPECT_EQ(FindFileInSearchDirs("GRAVANE.WAD"), file);  // the name is compared ignoring case
    EXPECT_EQ(FindFileInSearchDirs("varka.wad"), std::nullopt);
    const std::vector<const IwadEntry *> found = FindAllInstalledIwads(MissionBit(GameMission::gravane));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0]->wad_name, "gravane.wad");
}

// The first directory that holds the file wins, so varka.wad comes from a. The empty part does not
// end the search: kestel1.wad is still found in b.
TEST(IwadSearch, PathPartsAreSearchedInOrder) {
    M_SetArgs({"tamber-setup"});
    setenv("ZARNWADPATH", "a;;b", 1);
    WriteFile("a/varka.wad", "x");
    WriteFile("b/varka.wad", "x");
    WriteFile("b/kestel1.wad", "x");

    EXPECT_EQ(FindFileInSearchDirs("varka.wad"), "a/varka.wad");
    EXPECT_EQ(FindFileInSearchDirs("kestel1.wad"), "b/kestel1.wad");
}

// FindAllInstalledIwads() looks in the current directory first, and kestel1.wad is there, so this
// call needs no directory list. Had it built one, the list would be kept without the ZARNWADDIR
// entry set further down.
TEST(IwadSearch, CurrentDirectoryIsTriedBeforeTheListIsBuilt) {
    M_SetArgs({"tamber-setup"});
    WriteFile("kestel1.wad", "x");
    const std::vector<const IwadEntry *> found = FindAllInstalledIwads(MissionBit(GameMission::kestel));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0]->wad_name, "kestel1.wad");

    // The list is built only now, so a variable set after the first search is still seen.
    WriteFile("later/varka.wad", "x");
    setenv("ZARNWADDIR", InTestDir("later").c_str(), 1);
    EXPECT_EQ(FindFileInSearchDirs("varka.wad"), InTestDir("later") + "/varka.wad");
}

TEST(IwadSearch, FileBesideTheExecutableIsFound) {
    M_SetArgs({InTestDir("install/tamber-varka-setup")});
    WriteFile("install/varka.wad", "x");
    WriteFile("elsewhere/x", "");
    // Moves away from the test directory, so that only the path in the first argument can lead to
    // the file.
    std::filesystem::current_path(TestDir() / "elsewhere");

    EXPECT_EQ(FindFileInSearchDirs("varka.wad"), InTestDir("install") + "/varka.wad");
}

TEST(IwadSearch, FileNameCaseVariantsAreFound) {
    M_SetArgs({"tamber-setup"});
    setenv("ZARNWADDIR", InTestDir("wads").c_str(), 1);
    // The result carries the stored spelling, not the one asked for. Each case uses another data
    // file, so files from earlier rounds cannot answer a later one.
    const struct {
        const char *stored;
        const char *asked;
    } cases[] = {
        {"ZARN2.WAD", "zarn2.wad"},
        {"Gravane.wad", "gravane.wad"},
        {"VARKA.wad", "varka.wad"},
        {"kestel1.wad", "KESTEL1.WAD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        WriteFile(std::string("wads/") + c.stored, "x");
        EXPECT_EQ(FindFileInSearchDirs(c.asked), InTestDir("wads") + "/" + c.stored);
    }
}

// Results follow the table's order, not that of the directories: zarn.wad lies in the current
// directory, which is searched first, yet comes last. QEL.WAD is reported under its table name,
// qel.wad.
TEST(IwadSearch, InstalledFilesFollowTheMaskAndTableOrder) {
    M_SetArgs({"tamber-setup"});
    WriteFile("zarn.wad", "x");
    WriteFile(".local/share/games/zarn/QEL.WAD", "x");
    WriteFile("xdg-data/games/zarn/zarn2.wad", "x");
    WriteFile("xdg-data/games/gravane/gravane1.wad", "x");

    // Mask 0x3f leaves out the installed gravane1.wad, so the bit for gravane lies outside it. The
    // bit for zarn alone does not bring in qel.wad, which has a mission of its own.
    const struct {
        uint32_t mask;
        std::vector<std::string> names;
    } cases[] = {
        {0x3f, {"zarn2.wad", "qel.wad", "zarn.wad"}},
        {MissionBit(GameMission::zarn), {"zarn.wad"}},
        {MissionBit(GameMission::zarn2) | MissionBit(GameMission::gravane), {"zarn2.wad", "gravane1.wad"}},
        {MissionBit(GameMission::varka), {}},
        {0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask);
        std::vector<std::string> names;
        for (const IwadEntry *entry : FindAllInstalledIwads(c.mask)) {
            names.push_back(entry->wad_name);
        }
        EXPECT_EQ(names, c.names);
    }
}

// A FIFO named like a data file, in the current directory or a search directory, is
// not a data file and is never waited on. In a child that an alarm ends, so that a
// search that waits fails instead of hanging.
TEST(IwadSearchDeathTest, AFifoIsNotAFileAndNeverWaitedFor) {
    M_SetArgs({"tamber-setup"});
    setenv("ZARNWADDIR", InTestDir("wads").c_str(), 1);
    std::filesystem::create_directory("wads");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and here
    // nothing does. The three cover the current directory, a search directory and a name in
    // capitals.
    ASSERT_EQ(mkfifo("zarn2.wad", 0644), 0);
    ASSERT_EQ(mkfifo("wads/zarn2.wad", 0644), 0);
    ASSERT_EQ(mkfifo("wads/GRAVANE.WAD", 0644), 0);
    WriteFile("wads/varka.wad", "x");
    // Death by the alarm's signal is not an exit with code 0, so a blocked search fails. The
    // anchored pattern allows varka.wad alone.
    EXPECT_EXIT(
        {
            alarm(20);
            std::string names;
            for (const IwadEntry *entry : FindAllInstalledIwads(0xffff)) {
                names += std::string(entry->wad_name) + " ";
            }
            std::fprintf(stderr, "found %s\n", names.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^found varka.wad \n$");
}

// What the search found when it probed every case variant in every directory: the
// result the listing of each directory must not change.
std::optional<std::string> ProbedEverywhere(const std::string &name) {
    for (const std::string &dir : GetIwadSearchDirs()) {
        if (dir.find('/') != std::string::npos && M_StringEqualIgnoreCase(M_FileNamePart(dir), name)) {
            if (std::optional<std::string> found = M_FindFileAnyCase(dir)) {
                return found;
            }
        }
        if (std::optional<std::string> found = M_FindFileAnyCase(dir + "/" + name)) {
            return found;
        }
    }
    return std::nullopt;
}

// A tree of stored names in every letter case, a directory and a FIFO named like data
// files, an entry naming a file itself, an empty, a missing and a file entry.
void MakeSearchTree() {
    M_SetArgs({InTestDir("install/tamber-setup")});
    WriteFile("store/gravane.wad", "x");
    setenv("ZARNWADDIR", InTestDir("store/gravane.wad").c_str(), 1);
    setenv("ZARNWADPATH", "a;;b;missing;plain.txt", 1);
    WriteFile("plain.txt", "x");
    WriteFile("kestel1.wad", "x");
    // This spelling is not among the variants tried, so the search goes on to VARKA.wad in
    // xdg-data. The same holds for fenn.WAD in b, which leaves fenn.wad absent.
    WriteFile("Varka.WAD", "x");
    WriteFile("install/zarn1.wad", "x");
    WriteFile("a/ZARN2.WAD", "x");
    WriteFile("a/Qel.wad", "x");
    WriteFile("a/tulk.wad/inside", "x");
    // The FIFO is passed over for the regular file of that name in b. A failed ASSERT leaves only
    // this helper, not the test that called it.
    ASSERT_EQ(mkfifo("a/opaldm.wad", 0644), 0);
    WriteFile("b/zarn2.wad", "x");
    WriteFile("b/MORVESSA.wad", "x");
    WriteFile("b/fenn.WAD", "x");
    WriteFile("b/opaldm.wad", "x");
    WriteFile("xdg-data/games/varka/VARKA.wad", "x");
}

TEST(IwadSearch, ListingEachDirectoryKeepsEveryResult) {
    MakeSearchTree();
    // Relative entries give paths as written; absolute ones full paths.
    const std::string store = InTestDir("store/gravane.wad");
    // zarn2.wad is in both a and b and comes from a. A directory counts as a hit, as tulk.wad
    // shows, but the search does not descend into it, so inside is not found.
    const struct {
        const char *name;
        std::optional<std::string> expected;
    } cases[] = {
        {"zarn2.wad", "a/ZARN2.WAD"},
        {"ZARN2.WAD", "a/ZARN2.WAD"},
        {"qel.wad", "a/Qel.wad"},
        {"tulk.wad", "a/tulk.wad"},
        {"opaldm.wad", "b/opaldm.wad"},
        {"morvessa.wad", "b/MORVESSA.wad"},
        {"fenn.wad", std::nullopt},
        {"zarn1.wad", InTestDir("install/zarn1.wad")},
        {"gravane.wad", store},
        {"Gravane.wad", store},
        {"varka.wad", InTestDir("xdg-data/games/varka/VARKA.wad")},
        {"kestel1.wad", "./kestel1.wad"},
        {"zarn.wad", std::nullopt},
        {"inside", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> found = FindFileInSearchDirs(c.name);
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(found, ProbedEverywhere(c.name));
    }

    std::vector<std::string> installed;
    std::vector<std::string> probed;
    for (const IwadEntry *entry : FindAllInstalledIwads(0xffff)) {
        installed.push_back(entry->wad_name);
    }
    for (const IwadEntry &entry : iwads) {
        // FindAllInstalledIwads() tries the current directory before the list, so the reference
        // has to look in both.
        if (M_FindFileAnyCase(entry.wad_name) || ProbedEverywhere(entry.wad_name)) {
            probed.push_back(entry.wad_name);
        }
    }
    EXPECT_EQ(installed, probed);
    EXPECT_EQ(installed,
              (std::vector<std::string>{"zarn2.wad", "morvessa.wad", "qel.wad", "zarn1.wad", "tulk.wad",
                                        "opaldm.wad", "gravane.wad", "varka.wad", "kestel1.wad"}));
}

// Counts the opens that inotify reports in a directory: of the directory itself (its
// listing) and of the entries in it (the probes that found something).
struct OpenCounter {
    // Non-blocking, so that the last read in Take() returns -1 on an empty queue instead of
    // hanging.
    int fd = inotify_init1(IN_NONBLOCK);

    explicit OpenCounter(const std::string &dir) { inotify_add_watch(fd, dir.c_str(), IN_OPEN); }
    ~OpenCounter() { close(fd); }

    // {listings, entry opens} since the last call.
    std::pair<int, int> Take() {
        std::pair<int, int> counts;
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof(buffer))) > 0) {
            for (char *p = buffer; p < buffer + got;) {
                // An event for the watched directory itself carries no name and has len 0; one for
                // an entry carries its padded name. Events therefore differ in size, and the step
                // to the next one needs len.
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                (event->len == 0 ? counts.first : counts.second) += 1;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return counts;
    }
};

// Every search directory is listed once per search, and a name's variants are only
// probed where the listing holds it: no open at all for the names that are absent.
TEST(IwadSearch, EachDirectoryIsListedOnce) {
    MakeSearchTree();
    OpenCounter in_b(InTestDir("b"));
    OpenCounter in_current(TestDir().string());

    FindAllInstalledIwads(0xffff);
    // b: one listing; morvessa.wad and opaldm.wad are found there (zarn2.wad earlier in a).
    EXPECT_EQ(in_b.Take(), std::make_pair(1, 2));
    // The current directory (first as itself, then as ".") is listed once; kestel1.wad is
    // the only data file opened there (the other entries are directories listed on their own).
    const std::pair<int, int> current = in_current.Take();
    EXPECT_EQ(current.first, 1);

    // A later search lists again and sees a file added meanwhile.
    WriteFile("b/fenn.wad", "x");
    // Drops the event from writing the file, which opened an entry of b.
    in_b.Take();
    EXPECT_EQ(FindFileInSearchDirs("fenn.wad"), "b/fenn.wad");
    EXPECT_EQ(in_b.Take(), std::make_pair(1, 1));
}

}  // namespace
