// In-place saves (a hard-linked file) killed at every step: the file ends as the old or
// the new text, never a mixture, once the next load has finished or dropped the journal.
// The kills come from strace, which sends SIGKILL on entry to the Nth call of a syscall.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_savefile.h"
#include "test_files.h"

namespace fs = std::filesystem;
using tamber_test::DirEntries;
using tamber_test::ReadFile;
using tamber_test::TestDir;
using tamber_test::WriteFile;

namespace {

// Set in the copy of this program that strace runs: the parent test's directory.
constexpr const char CHILD_VARIABLE[] = "SAVEFILE_JOURNAL_TEST_PARENT_DIR";

// The old text is longer than the new and differs from its first byte, so that a new
// text written over the old one without the cut shows as neither.
const std::string OLD_TEXT = "mouse_sensitivity 3\n" + std::string(3000, '#') + "\n";
const std::string NEW_TEXT = "fullscreen 1\nmouse_sensitivity             9\n";

fs::path DataDir() {
    return TestDir() / ".local" / "share" / "tamber-zarn";
}

// Journals left in the user's data directory.
std::set<std::string> DataDirJournals() {
    std::set<std::string> journals;
    if (fs::is_directory(DataDir())) {
        for (const std::string &name : DirEntries(DataDir())) {
            if (name.starts_with("journal-")) {
                journals.insert(name);
            }
        }
    }
    return journals;
}

// Writes text into the existing file in place, so its other names keep seeing it.
void Overwrite(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The copy of the test program that strace runs: saves NEW_TEXT into the parent's
// main.cfg with the parent's data directory, then ends without the exit handlers
// (the leak check cannot run under strace).
void SaveAsChild(const char *parent_dir) {
    setenv("XDG_DATA_HOME", (fs::path(parent_dir) / ".local" / "share").c_str(), 1);
    const bool saved = M_SaveFile((fs::path(parent_dir) / "main.cfg").string(), NEW_TEXT);
    _exit(saved ? 0 : 1);
}

// Runs the current test's save in a child that strace kills on entry to the nth call of
// syscall; true when it was killed, false when the save ran to its end.
bool SaveKilledAt(const std::string &syscall, int n) {
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    fs::create_directories(TestDir() / "child-tmp");
    const std::string command =
        "TMPDIR='" + (TestDir() / "child-tmp").string() + "' " + CHILD_VARIABLE + "='" + TestDir().string() +
        "' strace -f -qq -o /dev/null -e trace=" + syscall + " -e inject=" + syscall +
        ":signal=KILL:when=" + std::to_string(n) + " '" + fs::read_symlink("/proc/self/exe").string() +
        "' --gtest_filter='" + filter + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == 0 || code == 128 + SIGKILL) << command << ": " << code;
    return code != 0;
}

// Every step of the rewrite: the journal's writes and flushes, the reservation, the
// seek, the writes over the file, the cut, the flushes and the journal's removal.
TEST(SaveJournal, KillAtAnyStepLeavesTheOldOrTheNewText) {
    if (const char *parent_dir = std::getenv(CHILD_VARIABLE)) {
        SaveAsChild(parent_dir);
    }
    WriteFile("main.cfg", OLD_TEXT);
    fs::create_hard_link("main.cfg", "other-name.cfg");
    std::set<std::string> results;
    bool saw_mixture = false;
    for (const char *syscall : {"write", "fsync", "fallocate", "lseek", "ftruncate", "unlink"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(syscall) + " #" + std::to_string(n));
            ASSERT_LT(n, 100);
            const bool killed = SaveKilledAt(syscall, n);
            const std::string left = ReadFile("main.cfg");
            saw_mixture = saw_mixture || (left != OLD_TEXT && left != NEW_TEXT);

            M_FinishInterruptedSave("main.cfg");
            const std::string loaded = ReadFile("main.cfg");
            EXPECT_TRUE(loaded == OLD_TEXT || loaded == NEW_TEXT) << loaded.substr(0, 80);
            EXPECT_EQ(ReadFile("other-name.cfg"), loaded);
            EXPECT_FALSE(fs::exists(".main.cfg.journal"));
            EXPECT_EQ(DataDirJournals(), std::set<std::string>{});
            results.insert(loaded == NEW_TEXT ? "new" : "old");
            Overwrite("main.cfg", OLD_TEXT);
            if (!killed) {
                EXPECT_EQ(loaded, NEW_TEXT);
                break;
            }
        }
    }
    // The kills landed before, inside and after the rewrite.
    EXPECT_TRUE(saw_mixture);
    EXPECT_EQ(results, (std::set<std::string>{"old", "new"}));
    EXPECT_EQ(fs::hard_link_count("main.cfg"), 2u);
}

// A journal that was written whole before the kill (killed on reserving the space, the
// file still old) and the same journal damaged: the whole one is finished by the next
// load of the configuration, a damaged one is dropped and the old file kept. A journal
// that cannot be made beside the file goes to the user's data directory.
TEST(SaveJournal, LoadFinishesAWholeJournalAndDropsADamagedOne) {
    if (const char *parent_dir = std::getenv(CHILD_VARIABLE)) {
        SaveAsChild(parent_dir);
    }
    struct Case {
        const char *what;
        bool beside;           // false: a directory in the journal's place beside the file
        long keep;             // bytes of the journal kept (-1: all)
        bool damaged;          // a byte of the new text changed
        const char *expected;  // "new" or "old"
    };
    const Case cases[] = {
        {"whole, beside", true, -1, false, "new"},
        {"whole, in the data directory", false, -1, false, "new"},
        {"empty", true, 0, false, "old"},
        {"cut in its first line", true, 8, false, "old"},
        {"cut after its first line", true, 30, false, "old"},
        {"one byte short", true, -2, false, "old"},
        {"a byte of the text changed", true, -1, true, "old"},
        {"a byte of the text changed, in the data directory", false, -1, true, "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("main.cfg", OLD_TEXT);
        fs::create_hard_link("main.cfg", "other-name.cfg");
        if (!c.beside) {
            fs::create_directory(".main.cfg.journal");
        }
        ASSERT_TRUE(SaveKilledAt("fallocate", 1));
        ASSERT_EQ(ReadFile("main.cfg"), OLD_TEXT);
        const std::set<std::string> in_data_dir = DataDirJournals();
        ASSERT_EQ(in_data_dir.size(), c.beside ? 0u : 1u);
        const fs::path journal = c.beside ? fs::path(".main.cfg.journal") : DataDir() / *in_data_dir.begin();
        std::string text = ReadFile(journal);
        ASSERT_GT(text.size(), NEW_TEXT.size());
        if (c.keep == -2) {
            text.pop_back();
        } else if (c.keep >= 0) {
            text.resize(static_cast<std::size_t>(c.keep));
        }
        if (c.damaged) {
            text[text.size() - NEW_TEXT.size() + 3] ^= 0x20;
        }
        Overwrite(journal, text);

        int sensitivity = 5;
        int fullscreen = 0;
        M_BindInt("mouse_sensitivity", &sensitivity);
        M_BindInt("fullscreen", &fullscreen);
        M_SetArgs({"tamber-setup", "-config", "main.cfg", "-extraconfig", "extra.cfg"});
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        M_LoadConfigFiles();
        testing::internal::GetCapturedStdout();

        const bool finished = std::string(c.expected) == "new";
        EXPECT_EQ(ReadFile("main.cfg"), finished ? NEW_TEXT : OLD_TEXT);
        EXPECT_EQ(ReadFile("other-name.cfg"), finished ? NEW_TEXT : OLD_TEXT);
        EXPECT_EQ(sensitivity, finished ? 9 : 3);
        EXPECT_EQ(DataDirJournals(), std::set<std::string>{});
        EXPECT_EQ(fs::exists(".main.cfg.journal"), !c.beside);
        fs::remove_all(".main.cfg.journal");
        fs::remove("other-name.cfg");
    }
}

}  // namespace
