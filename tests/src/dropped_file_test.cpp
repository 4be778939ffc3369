/*
 * Checks how M_ExpandDroppedFiles turns a command line of bare absolute paths into one with
 * options such as -iwad, -merge, -deh and -playdemo. The fixture writes small .lmp files into the
 * test directory, and the tests build lines from their absolute paths. A line goes in through
 * M_SetArgs, which must come before the expansion, and the result is read back from the globals
 * myargv and myargc.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "isolation.h"
#include "m_argv.h"

namespace {

using Args = std::vector<std::string>;

class DroppedFiles : public testing::Test {
  protected:
    // Only the .lmp files exist on disk. The wads, patches and text files in the cases are never
    // created, so their names alone must decide their kind.
    void SetUp() override {
        dir_ = tamber_test::TestDir().string() + "/";
        // Demo headers: an old-style one, a versioned one, and two that are not demos.
        tamber_test::WriteFile("demo.lmp",
                               std::string("\x02\x03\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
        // The explicit length 12 keeps the zero bytes, at which a plain C string would end.
        tamber_test::WriteFile("demo2.LMP",
                               std::string("\x6d\x05\x09\x63\x00\x00\x00\x00\x00\x00\x00\x00", 12));
        tamber_test::WriteFile("notdemo.lmp",
                               std::string("\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
        tamber_test::WriteFile("badver.lmp",
                               std::string("\x6e\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
        tamber_test::WriteFile("short.lmp", std::string("\x01\x01\x01", 3));
    }

    std::string Path(const std::string &name) const { return dir_ + name; }

    // Ends in a slash, so Path can append a bare name.
    std::string dir_;
};

// Groups come out in a fixed order, but names within a group keep the order they were dropped in:
// b.wad stays ahead of a.wad, while demo.lmp, dropped first, ends up last behind -playdemo.
TEST_F(DroppedFiles, RewritesAndOrdersByKind) {
    const struct {
        const char *name;
        Args dropped;
        Args expected;
    } cases[] = {
        {"main file and a wad",
         {Path("zarn2.wad"), Path("mod.wad")},
         {"-iwad", Path("zarn2.wad"), "-merge", Path("mod.wad")}},
        {"a second main file is merged",
         {Path("gravane.wad"), Path("zarn2.wad")},
         {"-iwad", Path("gravane.wad"), "-merge", Path("zarn2.wad")}},
        {"every kind, given in reverse",
         {Path("demo.lmp"), Path("fix.deh"), Path("b.wad"), Path("notes.txt"), Path("a.wad"),
          Path("ZARN.WAD"), Path("more.BEX"), Path("readme")},
         {Path("notes.txt"), Path("readme"), "-iwad", Path("ZARN.WAD"), "-merge", Path("b.wad"),
          Path("a.wad"), "-deh", Path("fix.deh"), Path("more.BEX"), "-playdemo", Path("demo.lmp")}},
        {"patch endings", {Path("x.gvh"), Path("y.kdh")}, {"-deh", Path("x.gvh"), Path("y.kdh")}},
        {"versioned demo", {Path("demo2.LMP")}, {"-playdemo", Path("demo2.LMP")}},
        {"only the first demo plays",
         {Path("demo2.LMP"), Path("demo.lmp")},
         {"-merge", Path("demo.lmp"), "-playdemo", Path("demo2.LMP")}},
        {"lumps that are not demos are merged",
         {Path("notdemo.lmp"), Path("badver.lmp"), Path("short.lmp"), Path("missing.lmp")},
         {"-merge", Path("notdemo.lmp"), Path("badver.lmp"), Path("short.lmp"), Path("missing.lmp")}},
        {"other files only", {Path("a.txt"), Path("b.wad.txt")}, {Path("a.txt"), Path("b.wad.txt")}},
        {"the base name follows a backslash too", {dir_ + "x\\zarn2.wad"}, {"-iwad", dir_ + "x\\zarn2.wad"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Args line = {"/games/tamber-setup"};
        line.insert(line.end(), c.dropped.begin(), c.dropped.end());
        M_SetArgs(line);
        M_ExpandDroppedFiles();
        Args expected = {"/games/tamber-setup"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        // Compares the whole vector, so a wrong order fails as well as a wrong option.
        EXPECT_EQ(myargv, expected);
        EXPECT_EQ(myargc, static_cast<int>(expected.size()));
    }
}

// A FIFO named like a demo (nobody writes to it) and a device that reads as zeros (a demo
// header) are not demos, and probing them never waits: an alarm ends a test that hangs.
TEST_F(DroppedFiles, FifosAndDevicesAreNeitherReadNorWaitedOn) {
    ASSERT_EQ(mkfifo(Path("fifo-demo.lmp").c_str(), 0644), 0);
    // Root may make a node of the zero device; another user tests the FIFO alone.
    const bool device = mknod(Path("zero-demo.lmp").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0;
    // If probing blocks on the FIFO, SIGALRM ends the process after 20 seconds.
    alarm(20);
    Args line = {"/games/tamber-setup", Path("fifo-demo.lmp")};
    Args expected = {"/games/tamber-setup", "-merge", Path("fifo-demo.lmp")};
    if (device) {
        line.push_back(Path("zero-demo.lmp"));
        expected.push_back(Path("zero-demo.lmp"));
    }
    // A real demo dropped last must still get -playdemo, which shows that the special files before
    // it did not take that place.
    line.push_back(Path("demo.lmp"));
    expected.insert(expected.end(), {"-playdemo", Path("demo.lmp")});
    M_SetArgs(line);
    M_ExpandDroppedFiles();
    // Cancels the pending alarm so it cannot end a later test in the same process.
    alarm(0);
    EXPECT_EQ(myargv, expected);
}

// One unsuitable argument is enough to keep the whole line: zarn2.wad followed by the relative
// mod.wad gets no -iwad either.
TEST_F(DroppedFiles, AnythingButAbsolutePathsLeavesTheLineAlone) {
    const Args cases[] = {
        {"prog"},
        {"prog", Path("zarn2.wad"), "mod.wad"},
        {"prog", Path("zarn2.wad"), "-nogui"},
        {"prog", Path("zarn2.wad").insert(0, 1, '@')},
        {"prog", Path("zarn2.wad").insert(0, 1, '-')},
        {"prog", "/a"},  // too short to be a file path
        {"prog", "C:\\games\\zarn2.wad"},
        {"prog", ""},
    };
    for (const Args &line : cases) {
        SCOPED_TRACE(line.back());
        M_SetArgs(line);
        M_ExpandDroppedFiles();
        EXPECT_EQ(myargv, line);
    }
}

}  // namespace
