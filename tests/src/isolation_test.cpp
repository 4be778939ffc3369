/*
 * Checks the test support itself: each test gets an empty current directory, HOME and TEMP
 * pointing there, and an environment cleared of settings that could change results.
 */
#include "isolation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

TEST(Isolation, EachTestStartsInItsOwnEmptyDirectory) {
    const std::filesystem::path dir = tamber_test::TestDir();
    EXPECT_EQ(std::filesystem::current_path(), dir);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    for (const char *name : {"HOME", "TEMP"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(getenv(name), nullptr);
        EXPECT_EQ(std::string(getenv(name)), dir.string());
    }
    EXPECT_EQ(getenv("TEXTSCREEN_FONT"), nullptr);
    EXPECT_EQ(getenv("ZARNWADDIR"), nullptr);
    EXPECT_STREQ(getenv("SDL_VIDEODRIVER"), "dummy");
}

TEST(Isolation, WriteFileCreatesParentsAndReadsBack) {
    tamber_test::WriteFile("a/b/c.txt", "one\ntwo\n");
    EXPECT_EQ(tamber_test::ReadFile(tamber_test::TestDir() / "a/b/c.txt"), "one\ntwo\n");
    // A missing file reads as empty, so ReadFile alone cannot prove that a file exists.
    EXPECT_EQ(tamber_test::ReadFile(tamber_test::TestDir() / "missing"), "");
}

}  // namespace
