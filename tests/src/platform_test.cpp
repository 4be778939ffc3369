/*
 * Checks how the platform layer starts and waits for programs, opens folders, converts between
 * paths and file URLs, and looks up the running program's path. The tests use real processes and
 * files: small shell scripts stand in for programs, and what they write or return is compared with
 * the expected result. The isolation listener makes a fresh directory current for each test, so
 * relative names land there. It does not reset PATH, so each test whose result depends on PATH
 * sets or unsets it first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "i_platform.h"
#include "isolation.h"

namespace {

using tamber_test::ReadFile;
using tamber_test::TestDir;
using tamber_test::WriteFile;

// WriteFile creates missing parent directories, so a name such as "bin/xdg-open" works, but the
// file gets no execute permission until the chmod.
void WriteScript(const std::string &name, const std::string &body) {
    WriteFile(name, "#!/bin/sh\n" + body);
    chmod((TestDir() / name).c_str(), 0755);
}

// The exit status of the program at path run with the argument; -1 when it did not start.
int RunProgram(const std::string &path, const std::string &argument) {
    // Waits only after a successful start, as a failed one has no process. A program killed by a
    // signal also gives -1, so tests of failed starts call I_StartProgram directly.
    const StartedProgram program = I_StartProgram(path, argument);
    return program.error == 0 ? I_WaitProgram(program.process) : -1;
}

TEST(RunProgram, PassesOneArgumentWithoutAShellAndReturnsTheStatus) {
    WriteScript("game", "printf '%s|%s|%s' \"$#\" \"$0\" \"$1\" > args.txt\nexit 7\n");
    const std::string game = (TestDir() / "game").string();
    // A shell would split this at the space and the semicolon and run both touch commands, leaving
    // files in the current directory.
    const std::string argument = "@/tmp/x y; touch injected $(touch injected2)";
    EXPECT_EQ(RunProgram(game, argument), 7);
    EXPECT_EQ(ReadFile("args.txt"), "1|" + game + "|" + argument);
    EXPECT_FALSE(std::filesystem::exists("injected"));
    EXPECT_FALSE(std::filesystem::exists("injected2"));
}

TEST(RunProgram, StatusOfEachWayTheProgramEnds) {
    WriteScript("ok", "exit 0\n");
    WriteScript("fails", "exit 3\n");
    // The shell kills itself, so there is no exit status to return and -1 is expected.
    WriteScript("killed", "kill -KILL $$\n");
    const struct {
        const char *name;
        int expected;
    } cases[] = {{"ok", 0}, {"fails", 3}, {"killed", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunProgram((TestDir() / c.name).string(), "@args"), c.expected);
    }
}

// A program that cannot be run is known as soon as the start returns, with exec's
// reason, not later as a child that ended.
TEST(RunProgram, AProgramThatCannotStartGivesTheReason) {
    WriteFile("not-executable", "#!/bin/sh\nexit 0\n");
    // The file exists, yet exec reports ENOENT because the interpreter named after #! does not.
    WriteFile("no-interpreter", "#!/no/such/shell\nexit 0\n");
    WriteFile("not-a-program", "just text\n");
    // These two need execute permission, or exec would stop at EACCES before looking at their
    // contents.
    for (const char *name : {"no-interpreter", "not-a-program"}) {
        chmod((TestDir() / name).c_str(), 0755);
    }
    std::filesystem::create_directory("a-directory");
    const struct {
        const char *name;
        int error;
    } cases[] = {
        {"missing", ENOENT},        {"not-executable", EACCES}, {"no-interpreter", ENOENT},
        {"not-a-program", ENOEXEC}, {"a-directory", EACCES},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StartedProgram program = I_StartProgram((TestDir() / c.name).string(), "@x");
        EXPECT_EQ(program.error, c.error);
        EXPECT_EQ(program.process, -1);
    }
}

TEST(OpenFolder, HandsAFileUrlToTheDesktopOpener) {
    // The stand-in opener writes its argument into a pipe; reading it waits for the opener.
    const std::string fifo = (TestDir() / "opened").string();
    // The pipe must exist before the opener runs; otherwise the redirection would create a plain
    // file, which could be read before it is written.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteScript("bin/xdg-open", "printf '%s' \"$1\" > '" + fifo + "'\n");
    // The script's directory comes first, so it hides an installed xdg-open.
    setenv("PATH", ((TestDir() / "bin").string() + ":/usr/bin:/bin").c_str(), 1);

    std::filesystem::create_directory("my music");
    EXPECT_TRUE(I_OpenFolder("my music"));
    EXPECT_EQ(ReadFile(fifo), "file://" + TestDir().string() + "/my%20music");
}

TEST(OpenFolder, FailsWithoutAnOpener) {
    std::filesystem::create_directory("empty-bin");
    setenv("PATH", (TestDir() / "empty-bin").c_str(), 1);
    EXPECT_FALSE(I_OpenFolder(TestDir().string()));
}

TEST(FileURLPath, DecodesWhatFileURLEncodes) {
    // An unescaped # or ? would start a fragment or query, and a bare % would read as a broken
    // escape.
    for (const std::string path : {"/plain/dir/page.html", "/with space/%/caf\xC3\xA9#x?y", "/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(I_FileURLPath(I_FileURL(path)), path);
    }
    struct Case {
        const char *url;
        std::optional<std::string> path;
    };
    // Hex digits work in either case, but a cut escape, a non-hex digit or a sign, as in %+1,
    // rejects the whole URL.
    const Case cases[] = {
        {"file:///a%2Fb%2f", "/a/b/"},   {"https://example.invalid/page.html", std::nullopt},
        {"file:///a%2", std::nullopt},   {"file:///a%zz", std::nullopt},
        {"file:///a%+1b", std::nullopt}, {"FILE:///a", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(I_FileURLPath(c.url), c.path);
    }
}

TEST(ProgramPath, ResolvesABareNameThroughPath) {
    const std::string d = TestDir().string();
    WriteScript("one/tool", "exit 0\n");
    WriteScript("two/tool", "exit 0\n");
    WriteFile("plain/tool", "not executable");
    // Directories normally carry execute permission too, so a permission check alone would accept
    // this one.
    std::filesystem::create_directory("one/sub");
    WriteScript("here", "exit 0\n");
    const struct {
        std::string path;
        const char *argv0;
        std::string expected;
    } cases[] = {
        {d + "/one:" + d + "/two", "tool", d + "/one/tool"},
        {d + "/plain:" + d + "/two", "tool", d + "/two/tool"},  // a file that cannot run is passed over
        {"/nonexistent:" + d + "/two/", "tool", d + "/two/tool"},
        {d + "/one", "sub", "sub"},            // a directory is not a program
        {d + "/one", "other", "other"},        // not found: unchanged
        {d + "/one", "./tool", "./tool"},      // a path is kept as typed
        {":" + d + "/one", "here", "./here"},  // an empty entry is the current directory
        {"", "here", "./here"},
        {d + "/one", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path + " " + c.argv0);
        setenv("PATH", c.path.c_str(), 1);
        EXPECT_EQ(I_ProgramPath(c.argv0), c.expected);
    }
}

TEST(ProgramPath, WithoutPathTheNameStays) {
    // Unset differs from empty: an empty PATH finds "here" as "./here", while without PATH the
    // name is returned unchanged.
    unsetenv("PATH");
    EXPECT_EQ(I_ProgramPath("tamber-setup"), "tamber-setup");
}

TEST(AbsolutePath, OnlyALeadingSlash) {
    EXPECT_TRUE(I_IsAbsolutePath("/usr/share/games"));
    EXPECT_FALSE(I_IsAbsolutePath("usr/share"));
    EXPECT_FALSE(I_IsAbsolutePath("C:\\games"));
    EXPECT_FALSE(I_IsAbsolutePath(""));
}

}  // namespace
