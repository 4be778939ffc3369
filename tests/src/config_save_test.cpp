// The saved format (checked against hand-written files), saving to other paths, and
// the atomic replacement that keeps the previous file whenever a save fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config_values.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "test_files.h"

namespace fs = std::filesystem;
using tamber_test::DirEntries;
using tamber_test::ReadFile;
using tamber_test::ReadTestData;
using tamber_test::TestDir;
using tamber_test::WriteFile;

namespace {

// Tells a file rewritten in place, which keeps its inode number, from one replaced by a new file
// under the same name. A failed stat gives 0, so a missing file does not compare equal to an
// existing one.
ino_t Inode(const fs::path &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// M_SaveConfigFiles can also take a list of failures, so its address does not fit a callback
// without arguments. This wrapper does, and it drops the result.
void SaveConfigFiles() {
    M_SaveConfigFiles();
}

// Runs save and returns what it wrote to stderr. Callers compare the whole text, so an extra
// message fails a test just as a missing one does.
std::string CaptureSaveErrors(const std::function<void()> &save) {
    testing::internal::CaptureStderr();
    save();
    return testing::internal::GetCapturedStderr();
}

// Program variables for every variable of a collection, bound with values that cover
// each type's formatting (the expected files were written from the same values).
struct BoundCollection {
    // The configuration code keeps pointers to these elements. A deque leaves its elements where
    // they are when it grows at the end, while a vector could move them and leave earlier bindings
    // dangling. The object must also live until the save is done.
    std::deque<int> ints;
    std::deque<float> floats;
    std::deque<std::string> strings;

    explicit BoundCollection(const ConfigCollection &collection) {
        // Key codes are handed out by table position and repeat after eight, so the variable at
        // index 9 gets KEYS[1], which is 182. Changing this list or its order changes the expected
        // files.
        static const int KEYS[] = {97, 182, 45, 157, 300, 0, 27, 217};
        for (int i = 0; i < collection.count; ++i) {
            const ConfigVariable &variable = collection.variables[i];
            switch (variable.type) {
                case DEFAULT_INT:
                    // Gives negative and positive numbers: index 0 is bound to -50, index 7 to -1
                    // and index 8 to 6.
                    M_BindInt(variable.name, &ints.emplace_back(i * 7 - 50));
                    break;
                case DEFAULT_INT_HEX:
                    M_BindInt(variable.name, &ints.emplace_back(0x388));
                    break;
                case DEFAULT_KEY:
                    M_BindInt(variable.name, &ints.emplace_back(KEYS[i % 8]));
                    break;
                case DEFAULT_FLOAT:
                    // Steps of a quarter are exact in binary, so the printed digits do not depend
                    // on rounding: index 0 gives -3, index 12 gives 0 and index 13 gives 0.25.
                    M_BindFloat(variable.name, &floats.emplace_back(i * 0.25f - 3));
                    break;
                case DEFAULT_STRING:
                    // Every fifth position holds an empty string, to cover how that is written:
                    // index 10 gets "", index 11 gets "value 11".
                    M_BindString(variable.name,
                                 &strings.emplace_back(i % 5 == 0 ? "" : "value " + std::to_string(i)));
                    break;
            }
        }
    }
};

TEST(ConfigSave, EveryBoundVariableInTableOrder) {
    // Both objects have to stay alive up to the save, which reads the values through the bound
    // pointers.
    BoundCollection main(M_MainCollection());
    BoundCollection extra(M_ExtraCollection());
    M_SaveConfigFilesAs("main.cfg", "extra.cfg");
    EXPECT_EQ(ReadFile("main.cfg"), ReadTestData("config/main_every_variable.cfg"));
    EXPECT_EQ(ReadFile("extra.cfg"), ReadTestData("config/extra_every_variable.cfg"));
}

// Binds the variables of the round-trip files with their defaults.
struct RoundTripVariables {
    int mouse_sensitivity = 5, sfx_volume = 8, show_messages = 1, screenblocks = 10, usegamma = 0;
    int key_fire = 157, key_use = 32, key_strafe = 184, key_speed = 182;
    std::string savedir = "varkdata/", back_flat = "", nickname = "", chatmacro0, chatmacro1, chatmacro2;
    std::string video_driver = "", window_position = "center", music_pack_path = "", player_name = "";
    int fullscreen = 0, opl_io_port = 0x388;
    float libsamplerate_scale = 0.65f, mouse_acceleration = 2.0f;

    // Binds the addresses of this object's own members. It must therefore stay in place and
    // outlive the loads and saves that use it; a copy would not be bound.
    RoundTripVariables() {
        // The first entry names std::pair so that the element type can be deduced; the plain
        // braces after it are converted to that type.
        for (auto [name, target] : {std::pair{"mouse_sensitivity", &mouse_sensitivity},
                                    {"sfx_volume", &sfx_volume},
                                    {"show_messages", &show_messages},
                                    {"screenblocks", &screenblocks},
                                    {"usegamma", &usegamma},
                                    {"key_fire", &key_fire},
                                    {"key_use", &key_use},
                                    {"key_strafe", &key_strafe},
                                    {"key_speed", &key_speed},
                                    {"fullscreen", &fullscreen},
                                    {"opl_io_port", &opl_io_port}}) {
            M_BindInt(name, target);
        }
        for (auto [name, target] : {std::pair{"savedir", &savedir},
                                    {"back_flat", &back_flat},
                                    {"nickname", &nickname},
                                    {"chatmacro0", &chatmacro0},
                                    {"chatmacro1", &chatmacro1},
                                    {"chatmacro2", &chatmacro2},
                                    {"video_driver", &video_driver},
                                    {"window_position", &window_position},
                                    {"music_pack_path", &music_pack_path},
                                    {"player_name", &player_name}}) {
            M_BindString(name, target);
        }
        M_BindFloat("libsamplerate_scale", &libsamplerate_scale);
        M_BindFloat("mouse_acceleration", &mouse_acceleration);
    }
};

// Names both files on the command line and loads them. The paths also become the file names that a
// later M_SaveConfigFiles writes to, so a file that does not exist yet can be given here to choose
// where the save goes.
void LoadFrom(const std::string &main_path, const std::string &extra_path) {
    M_SetArgs({"tamber-setup", "-config", main_path, "-extraconfig", extra_path});
    tamber_test::LoadConfigFilesQuietly();
}

TEST(ConfigSave, LoadedFilesRoundTrip) {
    RoundTripVariables variables;
    WriteFile("in_main.cfg", ReadTestData("config/roundtrip_main_in.cfg"));
    WriteFile("in_extra.cfg", ReadTestData("config/roundtrip_extra_in.cfg"));
    LoadFrom("in_main.cfg", "in_extra.cfg");
    // The bound default is 0x388, so 0x220 can only have come from the file. The same holds for
    // 2.5 against the default 2.0 below.
    EXPECT_EQ(variables.opl_io_port, 0x220);
    EXPECT_EQ(variables.mouse_acceleration, 2.5f);
    // Makes sure that the input really holds a value longer than 1024 characters, so that the
    // comparisons below cover long strings as well.
    EXPECT_GT(variables.music_pack_path.size(), 1024u);

    EXPECT_TRUE(M_SaveConfigFilesAs("out_main.cfg", "out_extra.cfg"));
    EXPECT_EQ(ReadFile("out_main.cfg"), ReadTestData("config/roundtrip_main_out.cfg"));
    EXPECT_EQ(ReadFile("out_extra.cfg"), ReadTestData("config/roundtrip_extra_out.cfg"));

    // What this program saves loads back unchanged, long values included.
    LoadFrom("out_main.cfg", "out_extra.cfg");
    // The second pass reads the program's own output. Comparing its result with the same expected
    // files shows that saving and loading have reached a fixed point.
    M_SaveConfigFilesAs("again_main.cfg", "again_extra.cfg");
    EXPECT_EQ(ReadFile("again_main.cfg"), ReadTestData("config/roundtrip_main_out.cfg"));
    EXPECT_EQ(ReadFile("again_extra.cfg"), ReadTestData("config/roundtrip_extra_out.cfg"));
}

TEST(ConfigSave, SaveAsLeavesTheRealFilesAndTheirPaths) {
    int sensitivity = 5;
    int fullscreen = 1;
    M_BindInt("mouse_sensitivity", &sensitivity);
    M_BindInt("fullscreen", &fullscreen);
    const std::string real_main = "mouse_sensitivity 3\n# kept as it is\n";
    const std::string real_extra = "fullscreen 0\n";
    WriteFile("real.cfg", real_main);
    WriteFile("real_extra.cfg", real_extra);
    LoadFrom("real.cfg", "real_extra.cfg");

    sensitivity = 9;
    M_SaveConfigFilesAs("tmp.cfg", "extratmp.cfg");
    EXPECT_EQ(ReadFile("tmp.cfg"), "mouse_sensitivity             9\n");
    EXPECT_EQ(ReadFile("extratmp.cfg"),
              "fullscreen                    0\nautoload_path                 \"\"\n");
    EXPECT_EQ(ReadFile("real.cfg"), real_main);
    EXPECT_EQ(ReadFile("real_extra.cfg"), real_extra);
    EXPECT_EQ(M_MainCollection().file_name, "real.cfg");
    EXPECT_EQ(M_ExtraCollection().file_name, "real_extra.cfg");

    M_SaveConfigFiles();
    EXPECT_EQ(ReadFile("real.cfg"), "mouse_sensitivity             9\n");
    EXPECT_EQ(DirEntries(TestDir()),
              (std::set<std::string>{"real.cfg", "real_extra.cfg", "tmp.cfg", "extratmp.cfg", ".local"}));
}

TEST(ConfigSave, ReplacesTheFileALinkPointsToAndKeepsItsMode) {
    int sensitivity = 5;
    int fullscreen = 1;
    M_BindInt("mouse_sensitivity", &sensitivity);
    M_BindInt("fullscreen", &fullscreen);
    WriteFile("profile/real.cfg", "old\n");
    // A mode that differs from the usual one for new files, so a replacement made without copying
    // the mode would show.
    chmod("profile/real.cfg", 0640);
    fs::create_directory("install");
    // A relative target is resolved from the directory that holds the link, so this one leads from
    // "install" to "profile/real.cfg".
    fs::create_symlink("../profile/real.cfg", "install/default.cfg");
    // A chain of two links, the last one dangling: the file is made where it points.
    fs::create_symlink(TestDir() / "profile" / "extra_link", "install/extra.cfg");
    // Resolved from "profile", so the chain install/extra.cfg, profile/extra_link ends at
    // profile/extra.cfg, which does not exist yet. Resolving the target from "install" or from the
    // working directory would put the file in the wrong place.
    fs::create_symlink("extra.cfg", "profile/extra_link");
    LoadFrom("install/default.cfg", "install/extra.cfg");

    const std::string errors = CaptureSaveErrors(SaveConfigFiles);
    EXPECT_EQ(errors, "");
    // Renaming a new file over a link would replace the link itself, so the links must be followed
    // before the file is replaced.
    EXPECT_TRUE(fs::is_symlink("install/default.cfg"));
    EXPECT_TRUE(fs::is_symlink("install/extra.cfg"));
    EXPECT_TRUE(fs::is_symlink("profile/extra_link"));
    EXPECT_EQ(ReadFile("profile/real.cfg"), "mouse_sensitivity             5\n");
    EXPECT_EQ(ReadFile("profile/extra.cfg"),
              "fullscreen                    1\nautoload_path                 \"\"\n");
    EXPECT_EQ(fs::status("profile/real.cfg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Neither the directory of the links nor the one of the real files keeps a temporary copy.
    EXPECT_EQ(DirEntries("install"), (std::set<std::string>{"default.cfg", "extra.cfg"}));
    EXPECT_EQ(DirEntries("profile"), (std::set<std::string>{"real.cfg", "extra_link", "extra.cfg"}));
}

TEST(ConfigSave, FailedWritesAreReportedAndChangeNothing) {
    struct Case {
        const char *what;
        std::string main_path;
        std::string reason;
    };
    const Case cases[] = {
        {"under a regular file", "plain/main.cfg", strerror(ENOTDIR)},
        {"in a missing directory", "missing/main.cfg", strerror(ENOENT)},
        {"over a directory", "folder", strerror(EISDIR)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int sensitivity = 5;
        int fullscreen = 1;
        M_BindInt("mouse_sensitivity", &sensitivity);
        M_BindInt("fullscreen", &fullscreen);
        WriteFile("plain", "a regular file\n");
        WriteFile("folder/inside.txt", "kept\n");
        LoadFrom(c.main_path, "extra.cfg");

        const std::string errors = CaptureSaveErrors(SaveConfigFiles);
        EXPECT_EQ(errors, "Failed to save configuration file '" + c.main_path + "': " + c.reason + "\n");
        bool saved_as = true;
        CaptureSaveErrors([&] { saved_as = M_SaveConfigFilesAs(c.main_path, "extra.cfg"); });
        EXPECT_FALSE(saved_as);
        // The other file is still saved.
        EXPECT_EQ(ReadFile("extra.cfg"),
                  "fullscreen                    1\nautoload_path                 \"\"\n");
        EXPECT_EQ(ReadFile("plain"), "a regular file\n");
        EXPECT_EQ(DirEntries("folder"), std::set<std::string>{"inside.txt"});
        EXPECT_EQ(DirEntries(TestDir()), (std::set<std::string>{"plain", "folder", "extra.cfg", ".local"}));
        fs::remove("extra.cfg");
    }
}

// A FIFO gets the text when someone reads it; without a reader the save fails at once
// instead of waiting for one. Neither is replaced by a file.
TEST(ConfigSave, PipeIsWrittenToNotReplacedAndNeverWaitedFor) {
    int sensitivity = 5;
    M_BindInt("mouse_sensitivity", &sensitivity);
    ASSERT_EQ(mkfifo("pipe.cfg", 0644), 0);
    alarm(20);  // a save that waits for a reader ends the test program instead of hanging it

    // The list receives one entry for each file that failed, with the path as it was given and the
    // system's reason, matching the message on stderr.
    std::vector<ConfigSaveFailure> failures;
    std::string errors = CaptureSaveErrors([&] { M_SaveConfigFilesAs("pipe.cfg", "extra.cfg", &failures); });
    // ENXIO is what opening a FIFO for writing without blocking reports while nobody has it open
    // for reading.
    EXPECT_EQ(errors, "Failed to save configuration file 'pipe.cfg': " + std::string(strerror(ENXIO)) + "\n");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, "pipe.cfg");
    EXPECT_EQ(failures[0].reason, strerror(ENXIO));

    // O_NONBLOCK lets the reading end open at once although no writer exists yet. It has to be
    // open before the save below for that save to succeed.
    const int reader = open("pipe.cfg", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    errors = CaptureSaveErrors([] { EXPECT_TRUE(M_SaveConfigFilesAs("pipe.cfg", "extra.cfg")); });
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(fs::is_fifo("pipe.cfg"));
    char received[256] = {};
    // The line has 32 bytes: the name padded to 30 columns, the digit and the line end. One byte
    // of the zeroed buffer is left over, so the text stays terminated for the comparison below.
    EXPECT_EQ(read(reader, received, sizeof(received) - 1), 32);
    close(reader);
    // Cancels the pending alarm, which would otherwise end the program during a later test.
    alarm(0);
    EXPECT_STREQ(received, "mouse_sensitivity             5\n");
}

// A link whose text names no file ("pipe:[N]", as /dev/stdout and /dev/fd/N give for a
// pipe) leads to where the text is written, as it is; nothing is made beside it.
TEST(ConfigSave, APipeBehindALinkIsWrittenTo) {
    int sensitivity = 5;
    M_BindInt("mouse_sensitivity", &sensitivity);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string through_fd = "/dev/fd/" + std::to_string(fds[1]);
    ASSERT_TRUE(fs::read_symlink("/proc/self/fd/" + std::to_string(fds[1])).string().starts_with("pipe:["));
    const int saved_stdout = dup(STDOUT_FILENO);
    ASSERT_EQ(dup2(fds[1], STDOUT_FILENO), STDOUT_FILENO);
    bool saved = false;
    const std::string errors =
        CaptureSaveErrors([&] { saved = M_SaveConfigFilesAs(through_fd, "/dev/stdout"); });
    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    close(fds[1]);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(saved);
    std::string received(256, '\0');
    const ssize_t got = read(fds[0], received.data(), received.size());
    close(fds[0]);
    received.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    // The extra file holds no bound variable: nothing was written for it.
    EXPECT_EQ(received, "mouse_sensitivity             5\n");
    EXPECT_EQ(DirEntries(TestDir()), std::set<std::string>{});
}

// A file that exists but was not read (more than 16 MiB) is not replaced by what was
// loaded instead: its save fails with the reason and the other file is saved as usual.
TEST(ConfigSave, AFileThatWasNotReadIsNotReplaced) {
    int sensitivity = 5;
    int fullscreen = 1;
    M_BindInt("mouse_sensitivity", &sensitivity);
    M_BindInt("fullscreen", &fullscreen);
    const std::string big = "mouse_sensitivity 3\n" + std::string(17 * 1024 * 1024, '#') + "\n";
    WriteFile("big.cfg", big);
    LoadFrom("big.cfg", "extra.cfg");
    ASSERT_EQ(sensitivity, 5);

    const std::string reason = "it holds more than 16 MiB and was not read";
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<ConfigSaveFailure> failures;
        bool saved = true;
        const std::string errors = CaptureSaveErrors([&] { saved = M_SaveConfigFiles(&failures); });
        EXPECT_FALSE(saved);
        EXPECT_EQ(errors, "Failed to save configuration file 'big.cfg': " + reason + "\n");
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].path, "big.cfg");
        EXPECT_EQ(failures[0].reason, reason);
        EXPECT_TRUE(ReadFile("big.cfg") == big);
        EXPECT_EQ(ReadFile("extra.cfg"),
                  "fullscreen                    1\nautoload_path                 \"\"\n");
    }
    // Copies elsewhere (a launch's temporary files) are written.
    EXPECT_TRUE(M_SaveConfigFilesAs("copy.cfg", "copy-extra.cfg"));
    EXPECT_EQ(ReadFile("copy.cfg"), "mouse_sensitivity             5\n");
}

// A float too large for 32 bits is saved as the largest float, which loads back as
// such (an "inf" would load as 0).
TEST(ConfigSave, InfiniteFloatsAreSavedAsTheLargestFloat) {
    float acceleration = std::numeric_limits<float>::infinity();
    float scale = -std::numeric_limits<float>::infinity();
    M_BindFloat("mouse_acceleration", &acceleration);
    M_BindFloat("libsamplerate_scale", &scale);
    M_SaveConfigFilesAs("main.cfg", "extra.cfg");
    // The largest finite 32-bit float written out in full with six decimals.
    const std::string largest = "340282346638528859811704183484516925440.000000";
    // The order in the file is that of the table and not that of the binding: libsamplerate_scale
    // was bound second and comes first.
    EXPECT_EQ(ReadFile("extra.cfg"), "libsamplerate_scale           -" + largest +
                                         "\nmouse_acceleration            " + largest + "\n");
    LoadFrom("main.cfg", "extra.cfg");
    // Both variables still held infinity before the load, so a load that skipped these lines would
    // fail here.
    EXPECT_EQ(acceleration, std::numeric_limits<float>::max());
    EXPECT_EQ(scale, -std::numeric_limits<float>::max());
}

// A file with other names is written in place, so that every name shows the new text.
TEST(ConfigSave, HardLinkedFileIsRewrittenForEveryName) {
    int sensitivity = 5;
    M_BindInt("mouse_sensitivity", &sensitivity);
    WriteFile("main.cfg", std::string(200, 'o') + "\n");
    fs::create_hard_link("main.cfg", "other_name.cfg");
    const ino_t inode = Inode("main.cfg");

    EXPECT_EQ(CaptureSaveErrors([] { EXPECT_TRUE(M_SaveConfigFilesAs("main.cfg", "extra.cfg")); }), "");
    EXPECT_EQ(ReadFile("main.cfg"), "mouse_sensitivity             5\n");
    EXPECT_EQ(ReadFile("other_name.cfg"), "mouse_sensitivity             5\n");
    EXPECT_EQ(Inode("main.cfg"), inode);
    EXPECT_EQ(fs::hard_link_count("main.cfg"), 2u);
    // No journal is left beside the file; ".local" holds the user's data directory.
    EXPECT_EQ(DirEntries(TestDir()),
              (std::set<std::string>{"main.cfg", "other_name.cfg", "extra.cfg", ".local"}));
}

// Copies left by saves that were killed are removed when the file is saved again;
// those of a process still running, and other files' copies, stay.
TEST(ConfigSave, LeftoversOfEndedSavesAreRemoved) {
    int sensitivity = 5;
    M_BindInt("mouse_sensitivity", &sensitivity);
    const pid_t ended = fork();
    if (ended == 0) {
        _exit(0);
    }
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string dead = std::to_string(ended);
    const std::string alive = std::to_string(getpid());
    const std::set<std::string> kept = {
        "main.cfg",
        ".main.cfg.new-" + alive + "-3",
        ".main.cfg.new-x",
        ".main.cfg.new-" + dead + "-",
        ".other.cfg.new-" + dead + "-0",
        "extra.cfg",
    };
    for (const std::string &name : kept) {
        WriteFile(name, "left\n");
    }
    WriteFile("dir/.main.cfg.new-" + dead + "-0", "left\n");
    WriteFile(".main.cfg.new-" + dead + "-0", "left\n");
    WriteFile(".main.cfg.new-" + dead + "-17", "left\n");

    EXPECT_TRUE(M_SaveConfigFilesAs("main.cfg", "extra.cfg"));
    std::set<std::string> expected = kept;
    expected.insert({"dir", ".local"});
    EXPECT_EQ(DirEntries(TestDir()), expected);
    EXPECT_EQ(ReadFile("main.cfg"), "mouse_sensitivity             5\n");
}

// Set in the copy of this test program that runs as another user: the directory it works in.
constexpr const char OTHER_USER_VARIABLE[] = "CONFIG_SAVE_TEST_OTHER_USER_DIR";
// The same unprivileged user number that config_dirs_test.cpp switches to.
constexpr uid_t OTHER_USER = 65534;

// Runs the current test again as OTHER_USER, handing it dir (which it must be able to reach).
// The user runs a copy of this program in dir: the build tree may be closed to others.
void RunAsOtherUser(const fs::path &dir) {
    // The filter names the running test alone, so the new process enters the same test body and
    // finds its other branch through the environment variable.
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    const fs::path program = dir / "test-program";
    // /proc/self/exe is a link to the running program, so this works whatever the program is
    // called and wherever it was started.
    fs::copy_file(fs::read_symlink("/proc/self/exe"), program, fs::copy_options::overwrite_existing);
    // The paths are put between single quotes for the shell, so they must not contain a single
    // quote themselves. The variable is set through env for this one command and does not change
    // the environment of the calling process.
    const std::string command = "setpriv --reuid=" + std::to_string(OTHER_USER) +
                                " --regid=" + std::to_string(OTHER_USER) + " --clear-groups env TMPDIR='" +
                                TestDir().parent_path().string() + "' " + OTHER_USER_VARIABLE + "='" +
                                dir.string() + "' '" + program.string() + "' --gtest_filter='" + filter + "'";
    // Writes out buffered text first, so that it comes before the output of the new process.
    std::fflush(stdout);
    const int status = std::system(command.c_str());
    // A process ended by a signal has no exit status to compare. A failure here leaves this
    // function but not the test that called it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
}

// As a user without root's powers: a file the user may write is saved although its
// directory is not theirs (in place), and a read-only file is refused with the reason
// and left as it is.
TEST(ConfigSave, TheFilesPermissionDecidesNotTheDirectorys) {
    const fs::path shared = "shared/tamber-zarn.cfg";
    const fs::path read_only = "own/extra.cfg";
    // This branch runs in the second process, as the other user. The part after it prepares the
    // files as root, starts that process and inspects what it left.
    if (const char *dir = std::getenv(OTHER_USER_VARIABLE)) {
        ASSERT_EQ(geteuid(), OTHER_USER);
        fs::current_path(dir);
        int sensitivity = 5;
        int fullscreen = 1;
        M_BindInt("mouse_sensitivity", &sensitivity);
        M_BindInt("fullscreen", &fullscreen);
        LoadFrom(shared.string(), read_only.string());
        // The 3 comes from the file, which shows that it was found and read before the save is
        // tried.
        EXPECT_EQ(sensitivity, 3);
        sensitivity = 8;
        std::vector<ConfigSaveFailure> failures;
        // One of the two files fails, so the result is false, while the shared file is still
        // written with the 8.
        const std::string errors = CaptureSaveErrors([&] { EXPECT_FALSE(M_SaveConfigFiles(&failures)); });
        EXPECT_EQ(errors, "Failed to save configuration file 'own/extra.cfg': " +
                              std::string(strerror(EACCES)) + "\n");
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].path, "own/extra.cfg");
        return;
    }
    // With 321 bytes the old text is much longer than the new 32, so text left behind by writing
    // in place would be noticed.
    const std::string old_main = "mouse_sensitivity 3\n" + std::string(300, '#') + "\n";
    WriteFile(shared, old_main);
    WriteFile(read_only, "fullscreen 0\n");
    // Lets the other user reach the files and the copied program without being able to create
    // anything in the test directory itself.
    fs::permissions(TestDir(), fs::perms(0755));
    fs::permissions(read_only, fs::perms(0444));
    // The two directories are opposites. In "own" the user could replace the read-only file by
    // renaming, because that needs only the directory's permission, yet the save must refuse.
    // "shared" still belongs to root, so no new file can be made there and the save has to write
    // into the existing one.
    ASSERT_EQ(chown("own", OTHER_USER, OTHER_USER), 0);
    ASSERT_EQ(chown(read_only.c_str(), OTHER_USER, OTHER_USER), 0);
    ASSERT_EQ(chown(shared.c_str(), OTHER_USER, OTHER_USER), 0);
    const ino_t inode = Inode(shared);

    RunAsOtherUser(TestDir());
    EXPECT_EQ(ReadFile(shared), "mouse_sensitivity             8\n");
    // The same inode shows that the text was written into the existing file.
    EXPECT_EQ(Inode(shared), inode);
    EXPECT_EQ(ReadFile(read_only), "fullscreen 0\n");
    EXPECT_EQ(fs::status(read_only).permissions(), fs::perms(0444));
    EXPECT_EQ(DirEntries("shared"), std::set<std::string>{"tamber-zarn.cfg"});
    EXPECT_EQ(DirEntries("own"), std::set<std::string>{"extra.cfg"});
}

// Set in the copy of this test program that runs with a full file system mounted.
constexpr const char FULL_DISK_VARIABLE[] = "CONFIG_SAVE_TEST_FULL_DIR";

void SaveOntoFullDisk(const fs::path &dir) {
    const std::string previous_main = ReadTestData("config/roundtrip_main_out.cfg");
    const std::string previous_extra = "fullscreen                    1\n";
    WriteFile(dir / "main.cfg", previous_main);
    WriteFile(dir / "extra.cfg", previous_extra);
    // A second name makes the main file's save a rewrite in place.
    fs::create_hard_link(dir / "main.cfg", dir / "main-link.cfg");

    const int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    static const char block[4096] = {};
    while (write(fd, block, sizeof(block)) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);

    RoundTripVariables variables;
    LoadFrom((dir / "main.cfg").string(), (dir / "extra.cfg").string());
    ASSERT_EQ(variables.usegamma, 4);
    variables.nickname = std::string(5000, 'n');
    variables.fullscreen = 0;

    const std::string errors = CaptureSaveErrors(SaveConfigFiles);
    const std::string reason = strerror(ENOSPC);
    EXPECT_EQ(errors, "Failed to save configuration file '" + (dir / "main.cfg").string() + "': " + reason +
                          "\nFailed to save configuration file '" + (dir / "extra.cfg").string() +
                          "': " + reason + "\n");
    EXPECT_EQ(ReadFile(dir / "main.cfg"), previous_main);
    EXPECT_EQ(ReadFile(dir / "main-link.cfg"), previous_main);
    EXPECT_EQ(ReadFile(dir / "extra.cfg"), previous_extra);
    EXPECT_EQ(DirEntries(dir), (std::set<std::string>{"main.cfg", "main-link.cfg", "extra.cfg", "filler"}));
    // The journal that did not fit beside the file was made in the data directory and removed.
    EXPECT_EQ(DirEntries(TestDir() / ".local" / "share" / "tamber-zarn"), std::set<std::string>{});
}

TEST(ConfigSave, FullDiskKeepsThePreviousFilesByteForByte) {
    if (const char *dir = std::getenv(FULL_DISK_VARIABLE)) {
        SaveOntoFullDisk(dir);
        return;
    }
    // Run this test again in a private mount namespace with a tiny file system mounted
    // in the test's directory; it disappears with the namespace.
    const fs::path mount_point = TestDir() / "tiny";
    fs::create_directory(mount_point);
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    // The words after the script become its $0, $1 and $2: mount point, program and filter. This
    // keeps the paths out of the script's own quoting. unshare -r makes the caller root inside a
    // new user namespace, which is what permits the mount. If the mount fails, "&&" stops the
    // script with an error status, and exec makes the test program's status that of the whole
    // command.
    const std::string command =
        std::string("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs \"$0\" && ") + FULL_DISK_VARIABLE +
        "=\"$0\" exec \"$1\" --gtest_filter=\"$2\"' '" + mount_point.string() + "' '" +
        fs::read_symlink("/proc/self/exe").string() + "' '" + filter + "'";
    std::fflush(stdout);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
    // The mount was visible in the private namespace alone, so out here the directory has stayed
    // empty. Files in it would mean that the inner run had written to the normal disk.
    EXPECT_TRUE(fs::is_empty(mount_point));
}

}  // namespace
