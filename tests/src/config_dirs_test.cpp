// Configuration directory, save-game directory, the music-pack directory and its README.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "i_platform.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_dirs.h"
#include "test_files.h"

namespace fs = std::filesystem;
using tamber_test::ReadFile;
using tamber_test::ReadTestData;
using tamber_test::TestDir;
using tamber_test::WriteFile;

namespace {

// Where SDL puts the per-user directory under the isolated XDG_DATA_HOME.
fs::path PrefDir() {
    // SDL creates this directory only when the code under test asks for it, so a missing one also
    // shows that nothing asked. The last part is fixed, so only tests whose directory is named
    // tamber-zarn can compare against it.
    return TestDir() / ".local" / "share" / "tamber-zarn";
}

// Result can't be deduced from a lambda, because template deduction makes no conversion to a
// function pointer. Callers that pass one name the type, as in CaptureStdout<std::string>(...).
template <typename Result>
std::string CaptureStdout(Result (*call)(), Result *result) {
    // Text already waiting in stdio's buffer would otherwise be written after the redirection and
    // be counted as output of the call.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    *result = call();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// A void call has no result to store, so it needs this overload; a plain function name such as
// M_ChooseConfigDir picks it.
std::string CaptureStdout(void (*call)()) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    call();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(ConfigDir, IsTheExecutableDirectoryAndIsCreated) {
    const fs::path install = TestDir() / "games" / "install";
    // Only the parent is made here. The install directory itself has to come from
    // M_ChooseConfigDir, which the last check relies on.
    fs::create_directories(install.parent_path());
    M_SetArgs({(install / "tamber-zarn-setup").string()});
    M_FindExecutableDir();
    M_ChooseConfigDir();
    EXPECT_EQ(config_dir, install.string() + "/");
    EXPECT_EQ(config_dir, exe_dir);
    EXPECT_TRUE(fs::is_directory(install));
}

// A program that runs from an installed prefix (its help pages in share/ beside bin/)
// keeps its users' files in their data directory even when it may write in bin/, as
// root may; the same layout without the installed data is a portable copy.
TEST(ConfigDir, AnInstalledProgramNeverSavesInItsDirectory) {
    // The help directory under share/ is what marks the prefix as installed. bin stays writable
    // throughout, so permissions can't be the reason for the choice.
    const fs::path prefix = TestDir() / "prefix";
    const fs::path bin = prefix / "bin";
    fs::create_directories(bin);
    fs::create_directories(prefix / "share" / "tamber-setup" / "help");
    M_SetArgs({(bin / "tamber-zarn-setup").string()});
    M_FindExecutableDir();
    M_ChooseConfigDir();
    EXPECT_EQ(config_dir, PrefDir().string() + "/");

    // The load and save run for real because config_dir alone wouldn't prove where the files go:
    // both must land in the user's directory and bin must stay empty.
    int fullscreen = 0;
    M_BindInt("fullscreen", &fullscreen);
    M_UseConfigFileNames("default.cfg", "tamber-zarn.cfg");
    M_SetArgs({(bin / "tamber-zarn-setup").string()});
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    M_LoadConfigFiles();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(M_SaveConfigFiles());
    EXPECT_TRUE(fs::is_empty(bin));
    EXPECT_TRUE(fs::exists(PrefDir() / "default.cfg"));
    EXPECT_TRUE(fs::exists(PrefDir() / "tamber-zarn.cfg"));

    // With the help pages gone the same bin counts as a portable copy. M_FindExecutableDir isn't
    // repeated: the executable's directory is unchanged, and M_ChooseConfigDir has to look at the
    // disk afresh on each call.
    fs::remove_all(prefix / "share");
    M_ChooseConfigDir();
    EXPECT_EQ(config_dir, bin.string() + "/");
}

// As root, permissions stop nothing: become the unprivileged user 65534 for the rest of
// this (child) process, as setpriv --reuid=65534 --regid=65534 --clear-groups would.
bool BecomeAnotherUser() {
    // Without root the permission bits already apply, so there is nothing to give up.
    if (geteuid() != 0) {
        return true;
    }
    // The order matters: groups and gid can be changed only while the process is still root, so
    // the uid goes last. Setting the real, effective and saved ids together leaves no way back,
    // which is why this is called only inside the child of an EXPECT_EXIT.
    return setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 &&
           setresuid(65534, 65534, 65534) == 0;
}

TEST(ConfigDir, AReadOnlyProgramDirectoryGivesTheUserDataDirectory) {
    // The installed program's directory is the system's; the user's data directory is
    // the user's own and does not exist yet.
    const fs::path bin = TestDir() / "usr" / "bin";
    fs::create_directories(bin);
    // Read and search but no write, for the owner too. This is what makes the program directory
    // unusable for saving once the process isn't root.
    fs::permissions(bin, fs::perms(0555));
    const fs::path user_home = TestDir() / "user";
    fs::create_directories(user_home);
    // The other user must be able to pass through the test directory to reach both bin and its own
    // home.
    fs::permissions(TestDir(), fs::perms(0755));
    // User 65534 doesn't own this directory, yet has to create data/tamber-zarn in it, hence write
    // permission for all.
    fs::permissions(user_home, fs::perms(0777));
    setenv("XDG_DATA_HOME", (user_home / "data").c_str(), 1);
    const std::string user_dir = (user_home / "data" / "tamber-zarn").string() + "/";

    // The ids, arguments and config_dir change in the child only, while the files it writes remain
    // for the check on bin afterwards. The exit code tells which step failed: 2 the change of
    // user, 3 the chosen directory, 4 the main file's path, 5 the saved files.
    EXPECT_EXIT(
        {
            if (!BecomeAnotherUser()) {
                std::exit(2);
            }
            M_SetArgs({(bin / "tamber-zarn-setup").string()});
            M_FindExecutableDir();
            M_ChooseConfigDir();
            if (config_dir != user_dir || !fs::is_directory(user_dir)) {
                std::exit(3);
            }
            int fullscreen = 0;
            M_BindInt("fullscreen", &fullscreen);
            M_UseConfigFileNames("default.cfg", "tamber-zarn.cfg");
            M_LoadConfigFiles();  // prints "saving config in" with the main file's path
            if (M_MainCollection().file_name != user_dir + "default.cfg") {
                std::exit(4);
            }
            M_SaveConfigFiles();
            std::exit(fs::exists(user_dir + "default.cfg") && fs::exists(user_dir + "tamber-zarn.cfg") ? 0
                                                                                                       : 5);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_empty(bin));
}

TEST(ConfigDir, WithoutAUserDataDirectoryTheProgramDirectoryStays) {
    const fs::path bin = TestDir() / "usr" / "bin";
    fs::create_directories(bin);
    fs::permissions(bin, fs::perms(0555));
    fs::permissions(TestDir(), fs::perms(0755));
    // A regular file in the middle of the path: no directory can be created below it, whoever
    // asks, so SDL has no user directory to offer.
    WriteFile("not-a-dir", "");
    setenv("XDG_DATA_HOME", (TestDir() / "not-a-dir" / "data").c_str(), 1);
    const std::string program_dir = bin.string() + "/";

    // Program directory and message are compared in the child, since the parent sees neither its
    // config_dir nor its captured text. Exit code 3 means that one of them differed.
    EXPECT_EXIT(
        {
            if (!BecomeAnotherUser()) {
                std::exit(2);
            }
            M_SetArgs({(bin / "tamber-zarn-setup").string()});
            M_FindExecutableDir();
            const std::string output = CaptureStdout(M_ChooseConfigDir);
            const bool ok =
                config_dir == program_dir &&
                output == "M_ChooseConfigDir: SDL_GetPrefPath failed, config stays in " + program_dir + "\n";
            std::exit(ok ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SaveDir, FollowsTheCommandLine) {
    M_SetArgs({(TestDir() / "install" / "tamber-varka-setup").string()});
    M_FindExecutableDir();
    M_ChooseConfigDir();
    // Kept because -cdrom is expected to give the configuration directory. The loop replaces the
    // arguments but never chooses the directory again, so this value holds for all the cases.
    const std::string install = config_dir;
    WriteFile("existing/save0.dsg", "kept");

    struct Case {
        std::vector<std::string> args;
        std::string expected;
        std::string output;
    };
    // The third case shows two rules at once: option names ignore case, and -savedir wins over
    // -cdrom. The last shows that an option without its value counts as absent, with no message.
    const Case cases[] = {
        {{}, "", ""},
        {{"-savedir", "fresh"}, "fresh/", "Save directory changed to fresh/.\n"},
        {{"-SAVEDIR", "existing", "-cdrom"}, "existing/", "Save directory changed to existing/.\n"},
        {{"-cdrom"}, install, ""},
        {{"-savedir"}, "", ""},  // no directory follows
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // The program's name takes the first place, as in argv, so the options start at index 1.
        std::vector<std::string> args = {"tamber-varka-setup"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        M_SetArgs(args);
        std::string result;
        EXPECT_EQ(CaptureStdout<std::string>([] { return M_ResolveSaveDir("varka.wad"); }, &result),
                  c.output);
        EXPECT_EQ(result, c.expected);
    }
    // The relative names are resolved against the current directory. Resolving creates a missing
    // directory and leaves the contents of an existing one alone.
    EXPECT_TRUE(fs::is_directory("fresh"));
    EXPECT_EQ(ReadFile("existing/save0.dsg"), "kept");
}

TEST(MusicPackDir, EmptySettingGetsTheUserDirectoryAndReadme) {
    setenv("TAMBER_HELP_URL", "https://help.test/", 1);
    std::string music_pack_path;
    M_BindString("music_pack_path", &music_pack_path);
    // The old text is the longer one on purpose: a rewrite that didn't truncate the file would
    // leave its tail of dots behind the new text.
    WriteFile(PrefDir() / "music-packs" / "README.txt",
              "an older text that is longer than the new one " + std::string(400, '.'));
    EXPECT_EQ(CaptureStdout(M_SetMusicPackDir), "");
    EXPECT_EQ(music_pack_path, (PrefDir() / "music-packs").string());
    EXPECT_EQ(ReadFile(PrefDir() / "music-packs" / "README.txt"),
              ReadTestData("config/music_pack_README.txt"));

    // The directory is written with the next save.
    M_SaveConfigFilesAs("main.cfg", "extra.cfg");
    // The whole file is this one line, for the one setting bound here, and it holds the path that
    // M_SetMusicPackDir stored through the binding.
    EXPECT_EQ(ReadFile("extra.cfg"), "music_pack_path               \"" + music_pack_path + "\"\n");
}

// A README that already says it all is left as it is (its time of change stays).
TEST(MusicPackDir, AnUpToDateReadmeIsNotWrittenAgain) {
    setenv("TAMBER_HELP_URL", "https://help.test/", 1);
    const fs::path readme = PrefDir() / "music-packs" / "README.txt";
    WriteFile(readme, ReadTestData("config/music_pack_README.txt"));
    const auto old_time = fs::file_time_type(std::chrono::hours(24 * 365));
    // A whole number of hours, 8760 after the file clock's epoch, so no fraction is lost when the
    // file system stores it. A rewrite would stamp the present time even if the text came out
    // equal.
    fs::last_write_time(readme, old_time);
    M_SetMusicPackDir();
    EXPECT_EQ(fs::last_write_time(readme), old_time);
    EXPECT_EQ(ReadFile(readme), ReadTestData("config/music_pack_README.txt"));
}

TEST(MusicPackDir, ASetDirectoryIsLeftAlone) {
    std::string music_pack_path = "/srv/music";
    M_BindString("music_pack_path", &music_pack_path);
    M_SetMusicPackDir();
    EXPECT_EQ(music_pack_path, "/srv/music");
    // A setting that isn't empty ends the work early: not even the user directory or the README is
    // made.
    EXPECT_FALSE(fs::exists(PrefDir()));
}

TEST(MusicPackDir, UnboundSettingStillPreparesTheDirectory) {
    setenv("TAMBER_HELP_URL", "https://help.test/", 1);
    M_SetMusicPackDir();
    // The setting is known by name but has no variable behind it, so there is nowhere to store the
    // path. The directory and README must be made all the same.
    EXPECT_FALSE(M_FindConfigVariable("music_pack_path")->is_bound);
    EXPECT_EQ(ReadFile(PrefDir() / "music-packs" / "README.txt"),
              ReadTestData("config/music_pack_README.txt"));
}

// The help setting wins; without it the offline pages are found from the program's
// directory: installed beside it, or in the source tree when it runs from the build
// tree. A local page gets its file's extension, and the README names the music-pack page.
TEST(HelpPages, AddressesFollowTheSettingThenTheOfflinePages) {
    // The blank and the percent sign check the escaping: "my games%" has to become "my%20games%25"
    // in the address.
    const fs::path prefix = TestDir() / "my games%";
    fs::create_directories(prefix / "share" / "tamber-setup" / "help");
    const std::string installed = "file://" + TestDir().string() + "/my%20games%25/share/tamber-setup/help/";
    const std::string source = std::string("file://") + TAMBER_SOURCE_DIR + "/data/help/";
    // Neither a share/ directory beside it nor the build tree, so no offline pages can be found
    // from here.
    const std::string elsewhere = (TestDir() / "portable" / "tamber-zarn-setup").string();

    struct Case {
        const char *setting;  // TAMBER_HELP_URL, unset when null
        std::string program;
        std::optional<std::string> base;  // of the pages' addresses, none when there is no help
        const char *extension;
    };
    const Case cases[] = {
        {"https://help.test/zarn/", elsewhere, "https://help.test/zarn/", ""},
        {"https://help.test/zarn", elsewhere, "https://help.test/zarn/", ""},
        {"file:///srv/help", elsewhere, "file:///srv/help/", ".html"},
        {nullptr, (prefix / "bin" / "tamber-zarn-setup").string(), installed, ".html"},
        {"", (prefix / "bin" / "tamber-zarn-setup").string(), installed, ".html"},
        {nullptr, std::string(TAMBER_BUILD_DIR) + "/tamber-zarn-setup", source, ".html"},
        {nullptr, elsewhere, std::nullopt, ""},
    };
    // Each case runs in a child, as the environment is read once per run.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.setting ? c.setting : "(unset)") << " " << c.program);
        EXPECT_EXIT(
            {
                if (c.setting != nullptr) {
                    // Set in the child only, so the next case doesn't inherit it.
                    setenv("TAMBER_HELP_URL", c.setting, 1);
                }
                M_SetArgs({c.program});
                M_FindExecutableDir();
                M_SetMusicPackDir();
                const std::string readme = ReadFile(PrefDir() / "music-packs" / "README.txt");
                const std::optional<std::string> expected =
                    c.base ? std::optional(*c.base + "setup-sound" + c.extension) : std::nullopt;
                const std::string last_lines = c.base ? "\n\nFor more information check here:\n\n  <" +
                                                            *c.base + "wiki/index.php/Digital_music_packs" +
                                                            c.extension + ">\n\n"
                                                      : "in-game music with high quality versions.\n";
                const bool ok = M_HelpPageURL("setup-sound") == expected && readme.ends_with(last_lines);
                if (!ok) {
                    // gtest shows the child's stderr when the exit code is wrong, so the address
                    // and README that didn't match can be read in the failure message.
                    std::fprintf(stderr, "%s\n%s", M_HelpPageURL("setup-sound").value_or("(none)").c_str(),
                                 readme.c_str());
                }
                std::exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(MusicPackDir, MissingUserDirectoryIsReported) {
    WriteFile("not-a-dir", "");
    // Here the data home itself is a regular file. The setting then stays empty, and the message
    // is the only sign of the failure.
    setenv("XDG_DATA_HOME", (TestDir() / "not-a-dir").c_str(), 1);
    std::string music_pack_path;
    M_BindString("music_pack_path", &music_pack_path);
    EXPECT_EQ(CaptureStdout(M_SetMusicPackDir),
              "M_SetMusicPackDir: SDL_GetPrefPath failed, music pack directory not set\n");
    EXPECT_EQ(music_pack_path, "");
}

}  // namespace

TEST(HelpPageText, ReadsTheTextFormBesideALocalPage) {
    // The blank in the directory's name makes I_FileURL and M_HelpPageText agree on escaping: the
    // text is found only if the address is turned back into the real path.
    WriteFile("my help/page.html", "<h1>Page</h1>");
    WriteFile("my help/page.txt", "Page\n\nText.\n");
    WriteFile("my help/alone.html", "<h1>Alone</h1>");
    const std::string dir = (TestDir() / "my help").string();
    struct Case {
        std::string url;
        std::optional<std::string> text;
    };
    // Only a local .html address with a .txt file beside it has a text form. The address of the
    // .txt itself, a name without extension, a page standing alone and a web address all give
    // none.
    const Case cases[] = {
        {I_FileURL(dir + "/page.html"), "Page\n\nText.\n"},
        {I_FileURL(dir + "/alone.html"), std::nullopt},
        {I_FileURL(dir + "/page.txt"), std::nullopt},
        {I_FileURL(dir + "/page"), std::nullopt},
        {"https://help.example.invalid/page.html", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        // The text comes back unchanged, its final line break included.
        EXPECT_EQ(M_HelpPageText(c.url), c.text);
    }
}
