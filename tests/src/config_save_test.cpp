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

std::string CaptureSaveErrors(const std::function<void()> &save) {
    testing::internal::CaptureStderr();
    save();
    return testing::internal::GetCapturedStderr();
}

// Program variables for every variable of a collection, bound with values that cover
// each type's formatting (the expected files were written from the same values).
struct BoundCollection {
    std::deque<int> ints;
    std::deque<float> floats;
    std::deque<std::string> strings;

    explicit BoundCollection(const ConfigCollection &collection) {
        static const int KEYS[] = {97, 182, 45, 157, 300, 0, 27, 217};
        for (int i = 0; i < collection.count; ++i) {
            const ConfigVariable &variable = collection.variables[i];
            switch (variable.type) {
                case DEFAULT_INT:
                    M_BindInt(variable.name, &ints.emplace_back(i * 7 - 50));
                    break;
                case DEFAULT_INT_HEX:
                    M_BindInt(variable.name, &ints.emplace_back(0x388));
                    break;
                case DEFAULT_KEY:
                    M_BindInt(variable.name, &ints.emplace_back(KEYS[i % 8]));
                    break;
                case DEFAULT_FLOAT:
                    M_BindFloat(variable.name, &floats.emplace_back(i * 0.25f - 3));
                    break;
                case DEFAULT_STRING:
                    M_BindString(variable.name,
                                 &strings.emplace_back(i % 5 == 0 ? "" : "value " + std::to_string(i)));
                    break;
            }
        }
    }
};

TEST(ConfigSave, EveryBoundVariableInTableOrder) {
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

    RoundTripVariables() {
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

void LoadFrom(const std::string &main_path, const std::string &extra_path) {
    M_SetArgs({"tamber-setup", "-config", main_path, "-extraconfig", extra_path});
    tamber_test::LoadConfigFilesQuietly();
}

TEST(ConfigSave, LoadedFilesRoundTrip) {
    RoundTripVariables variables;
    WriteFile("in_main.cfg", ReadTestData("config/roundtrip_main_in.cfg"));
    WriteFile("in_extra.cfg", ReadTestData("config/roundtrip_extra_in.cfg"));
    LoadFrom("in_main.cfg", "in_extra.cfg");
    EXPECT_EQ(variables.opl_io_port, 0x220);
    EXPECT_EQ(variables.mouse_acceleration, 2.5f);
    EXPECT_GT(variables.music_pack_path.size(), 1024u);

    EXPECT_TRUE(M_SaveConfigFilesAs("out_main.cfg", "out_extra.cfg"));
    EXPECT_EQ(ReadFile("out_main.cfg"), ReadTestData("config/roundtrip_main_out.cfg"));
    EXPECT_EQ(ReadFile("out_extra.cfg"), ReadTestData("config/roundtrip_extra_out.cfg"));

    // What this program saves loads back unchanged, long values included.
    LoadFrom("out_main.cfg", "out_extra.cfg");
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
              (std::set<std::string>{"real.cfg", "real_extra.cfg", "tmp.cfg", "extratmp.cfg"}));
}

TEST(ConfigSave, ReplacesTheFileALinkPointsToAndKeepsItsMode) {
    int sensitivity = 5;
    int fullscreen = 1;
    M_BindInt("mouse_sensitivity", &sensitivity);
    M_BindInt("fullscreen", &fullscreen);
    WriteFile("profile/real.cfg", "old\n");
    chmod("profile/real.cfg", 0640);
    fs::create_directory("install");
    fs::create_symlink("../profile/real.cfg", "install/default.cfg");
    // A chain of two links, the last one dangling: the file is made where it points.
    fs::create_symlink(TestDir() / "profile" / "extra_link", "install/extra.cfg");
    fs::create_symlink("extra.cfg", "profile/extra_link");
    LoadFrom("install/default.cfg", "install/extra.cfg");

    const std::string errors = CaptureSaveErrors(M_SaveConfigFiles);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(fs::is_symlink("install/default.cfg"));
    EXPECT_TRUE(fs::is_symlink("install/extra.cfg"));
    EXPECT_TRUE(fs::is_symlink("profile/extra_link"));
    EXPECT_EQ(ReadFile("profile/real.cfg"), "mouse_sensitivity             5\n");
    EXPECT_EQ(ReadFile("profile/extra.cfg"),
              "fullscreen                    1\nautoload_path                 \"\"\n");
    EXPECT_EQ(fs::status("profile/real.cfg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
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

        const std::string errors = CaptureSaveErrors(M_SaveConfigFiles);
        EXPECT_EQ(errors, "Failed to save configuration file '" + c.main_path + "': " + c.reason + "\n");
        bool saved_as = true;
        CaptureSaveErrors([&] { saved_as = M_SaveConfigFilesAs(c.main_path, "extra.cfg"); });
        EXPECT_FALSE(saved_as);
        // The other file is still saved.
        EXPECT_EQ(ReadFile("extra.cfg"),
                  "fullscreen                    1\nautoload_path                 \"\"\n");
        EXPECT_EQ(ReadFile("plain"), "a regular file\n");
        EXPECT_EQ(DirEntries("folder"), std::set<std::string>{"inside.txt"});
        EXPECT_EQ(DirEntries(TestDir()), (std::set<std::string>{"plain", "folder", "extra.cfg"}));
        fs::remove("extra.cfg");
    }
}

TEST(ConfigSave, PipeIsWrittenToNotReplaced) {
    int sensitivity = 5;
    M_BindInt("mouse_sensitivity", &sensitivity);
    ASSERT_EQ(mkfifo("pipe.cfg", 0644), 0);
    auto received = std::make_shared<std::string>();
    std::thread reader([received] { *received = ReadFile("pipe.cfg"); });
    const std::string errors = CaptureSaveErrors([] { M_SaveConfigFilesAs("pipe.cfg", "extra.cfg"); });
    if (!fs::is_fifo("pipe.cfg")) {
        reader.detach();  // it may wait forever on the pipe that was replaced
        FAIL() << "the pipe was replaced by a file";
    }
    reader.join();
    EXPECT_EQ(errors, "");
    EXPECT_EQ(*received, "mouse_sensitivity             5\n");
}

// Set in the copy of this test program that runs with a full file system mounted.
constexpr const char FULL_DISK_VARIABLE[] = "CONFIG_SAVE_TEST_FULL_DIR";

void SaveOntoFullDisk(const fs::path &dir) {
    const std::string previous_main = ReadTestData("config/roundtrip_main_out.cfg");
    const std::string previous_extra = "fullscreen                    1\n";
    WriteFile(dir / "main.cfg", previous_main);
    WriteFile(dir / "extra.cfg", previous_extra);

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

    const std::string errors = CaptureSaveErrors(M_SaveConfigFiles);
    const std::string reason = strerror(ENOSPC);
    EXPECT_EQ(errors, "Failed to save configuration file '" + (dir / "main.cfg").string() + "': " + reason +
                          "\nFailed to save configuration file '" + (dir / "extra.cfg").string() +
                          "': " + reason + "\n");
    EXPECT_EQ(ReadFile(dir / "main.cfg"), previous_main);
    EXPECT_EQ(ReadFile(dir / "extra.cfg"), previous_extra);
    EXPECT_EQ(DirEntries(dir), (std::set<std::string>{"main.cfg", "extra.cfg", "filler"}));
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
    const std::string command =
        std::string("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs \"$0\" && ") + FULL_DISK_VARIABLE +
        "=\"$0\" exec \"$1\" --gtest_filter=\"$2\"' '" + mount_point.string() + "' '" +
        fs::read_symlink("/proc/self/exe").string() + "' '" + filter + "'";
    std::fflush(stdout);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
    EXPECT_TRUE(fs::is_empty(mount_point));
}

}  // namespace
