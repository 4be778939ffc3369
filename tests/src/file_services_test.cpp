/*
 * Checks the file, path and environment helpers of m_misc.h against real files and variables.
 * Relative paths land in the test's own directory, which is also the current one, so the tests can
 * create files freely. Most helpers report failure through their result, as false, an empty
 * optional, an empty handle or a nonzero code, and the tests provoke those failures as well as the
 * successes. M_EnvLookup differs in that it remembers earlier answers.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "isolation.h"
#include "m_misc.h"

namespace {

using tamber_test::ReadFile;
using tamber_test::WriteFile;

// Each row lists the stored files, the name asked for and the name expected back. Only a fixed set
// of spellings is tried, so zArN2.wad is not found although it differs only in case. The rows need
// a file system that tells upper from lower case.
TEST(FindFileAnyCase, TriesTheCaseVariantsInOrder) {
    const struct {
        std::vector<const char *> stored;
        const char *asked;
        std::optional<std::string> expected;
    } cases[] = {
        {{"zarn2.wad"}, "zarn2.wad", "zarn2.wad"},
        {{"zarn2.wad"}, "ZARN2.WAD", "zarn2.wad"},
        {{"ZARN2.WAD"}, "zarn2.wad", "ZARN2.WAD"},
        {{"ZARN2.wad"}, "zarn2.wad", "ZARN2.wad"},
        {{"Zarn2.wad"}, "zarn2.wad", "Zarn2.wad"},
        {{"Readme"}, "README", "Readme"},
        {{"zarn2.wad", "ZARN2.WAD"}, "Zarn2.Wad", "zarn2.wad"},  // lower case comes before upper
        {{"sub/ZARN2.WAD"}, "sub/zarn2.wad", "sub/ZARN2.WAD"},
        {{"sub/zarn2.wad"}, "SUB/zarn2.wad", std::nullopt},  // the directory part is never changed
        {{"zArN2.wad"}, "zarn2.wad", std::nullopt},
        {{".Hidden"}, ".hidden", std::nullopt},  // neither a dot after the first character nor step 5 helps
        {{}, "missing.wad", std::nullopt},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        // A directory for each row keeps earlier files out of the search: zarn2.wad from case0
        // would otherwise answer the third row, which expects ZARN2.WAD. The last row stores
        // nothing, so even its directory is absent.
        const std::string dir = "case" + std::to_string(round++) + "/";
        for (const char *name : c.stored) {
            WriteFile(dir + name, "x");
        }
        std::optional<std::string> found = M_FindFileAnyCase(dir + c.asked);
        if (c.expected) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, dir + *c.expected);
        } else {
            // The streamed *found is evaluated only when the check fails, which is when it holds a
            // value.
            EXPECT_FALSE(found.has_value()) << *found;
        }
    }
}

TEST(FindFileAnyCase, FindsADirectory) {
    std::filesystem::create_directories("games/Zarn");
    EXPECT_EQ(M_FindFileAnyCase("games/Zarn"), "games/Zarn");
    EXPECT_EQ(M_FindFileAnyCase("games/ZARN"), "games/Zarn");
}

TEST(FileOps, ExistsForFilesAndDirectoriesOnly) {
    WriteFile("file.txt", "x");
    std::filesystem::create_directory("dir");
    // A path that runs through a plain file and an empty path both count as absent.
    const struct {
        const char *path;
        bool expected;
    } cases[] = {
        {"file.txt", true}, {"dir", true}, {"missing", false}, {"file.txt/below", false}, {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(M_FileOrDirExists(c.path), c.expected);
    }
}

TEST(FileOps, WriteWholeFileReportsEveryFailure) {
    // The length of 4 keeps the zero byte, so a writer that stopped at a terminator would be
    // noticed.
    const std::string data("a\0b\n", 4);
    EXPECT_TRUE(M_WriteWholeFile("out.bin", data.data(), data.size()));
    EXPECT_EQ(ReadFile(tamber_test::TestDir() / "out.bin"), data);

    WriteFile("plain", "x");
    // A plain file cannot serve as a directory, and in the next check the missing parent is not
    // created.
    EXPECT_FALSE(M_WriteWholeFile("plain/out.bin", data.data(), data.size()));
    EXPECT_FALSE(M_WriteWholeFile("nodir/out.bin", data.data(), data.size()));
}

TEST(FileOps, WriteWholeFileToAFullDeviceFails) {
    // On Linux, writes to /dev/full fail for lack of space. Systems without the device skip the
    // test.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // The buffered bytes only fail when the file is closed.
    const std::string data(100, 'x');
    EXPECT_FALSE(M_WriteWholeFile("/dev/full", data.data(), data.size()));
}

TEST(FileOps, OpenStreamLengthRemoveAndCreateDir) {
    WriteFile("ten.txt", "0123456789");
    FileHandle file = M_OpenFile("ten.txt", "rb");
    ASSERT_TRUE(file);
    // Moves off the start, so that a length measured by seeking shows up if the position is not
    // restored.
    ASSERT_EQ(std::fseek(file.get(), 3, SEEK_SET), 0);
    EXPECT_EQ(M_StreamLength(file.get()), 10);
    EXPECT_EQ(std::ftell(file.get()), 3);  // the position is kept
    // Closes the stream before the removal below, which some systems refuse for an open file.
    file.reset();

    EXPECT_FALSE(M_OpenFile("missing.txt", "rb"));
    EXPECT_EQ(M_RemoveFile("ten.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists("ten.txt"));
    EXPECT_NE(M_RemoveFile("ten.txt"), 0);

    M_CreateDir("made");
    EXPECT_TRUE(std::filesystem::is_directory("made"));
    M_CreateDir("made");            // already there: ignored
    M_CreateDir("no/parent/here");  // cannot be made: ignored
    EXPECT_FALSE(std::filesystem::exists("no"));
}

TEST(FileOps, Utf8PathsWorkAsGiven) {
    const std::string name = "Spielstände-ü.cfg";
    const std::string data = "x";
    EXPECT_TRUE(M_WriteWholeFile(name, data.data(), data.size()));
    EXPECT_TRUE(M_FileOrDirExists(name));
    // Asks the standard library too, so the name on disk is really the UTF-8 one and not just one
    // the two helpers agree on.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(name)));
}

// The split is at the last separator of either kind: a\b/c parts at the slash, a/b\c at the
// backslash. Without a separator the parent is ".", but for a file in the root it is empty.
TEST(Paths, ParentDirAndFileNamePart) {
    const struct {
        const char *path;
        const char *parent;
        const char *file_name;
    } cases[] = {
        {"zarn.cfg", ".", "zarn.cfg"},
        {"/home/u/zarn.cfg", "/home/u", "zarn.cfg"},
        {"C:\\Games\\zarn.cfg", "C:\\Games", "zarn.cfg"},
        {"a\\b/c", "a\\b", "c"},
        {"a/b\\c", "a/b", "c"},
        {"/zarn.cfg", "", "zarn.cfg"},
        {"dir/", "dir", ""},
        {"", ".", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(M_ParentDir(c.path), c.parent);
        EXPECT_EQ(M_FileNamePart(c.path), c.file_name);
    }
}

// The first answer for a name is kept, so later setenv calls go unseen. Absence is kept as well:
// TAMBER_TEST_UNSET stays nullopt after it is set.
TEST(EnvLookup, ReadsEachVariableOnceIgnoringCase) {
    setenv("TAMBER_TEST_VALUE", "first", 1);
    EXPECT_EQ(M_EnvLookup("TAMBER_TEST_VALUE"), "first");
    setenv("TAMBER_TEST_VALUE", "second", 1);
    EXPECT_EQ(M_EnvLookup("TAMBER_TEST_VALUE"), "first");
    EXPECT_EQ(M_EnvLookup("tamber_test_value"), "first");

    EXPECT_EQ(M_EnvLookup("TAMBER_TEST_UNSET"), std::nullopt);
    setenv("TAMBER_TEST_UNSET", "late", 1);
    EXPECT_EQ(M_EnvLookup("TAMBER_TEST_UNSET"), std::nullopt);

    // Uses a fresh name that is set before its first lookup. An empty value is a value and differs
    // from nullopt.
    setenv("TAMBER_TEST_EMPTY", "", 1);
    EXPECT_EQ(M_EnvLookup("TAMBER_TEST_EMPTY"), "");
}

}  // namespace
