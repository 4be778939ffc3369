// Variable tables, binding, value parsing, the key save rule and the file scanner.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "config_values.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_dirs.h"

using tamber_test::ReadFile;
using tamber_test::WriteFile;

namespace {

// Points both files at main.cfg and extra.cfg in the test's directory and loads them.
void LoadFiles(const std::string &main_text, const std::string &extra_text) {
    // The paths are relative, so both files land in the current directory, and an earlier call's
    // files are overwritten. The texts must be in place before the load, which reads each file
    // once.
    WriteFile("main.cfg", main_text);
    WriteFile("extra.cfg", extra_text);
    M_SetArgs({"tamber-setup", "-nogui", "-config", "main.cfg", "-extraconfig", "extra.cfg"});
    // Text still in the stdio buffer would otherwise end up in the capture. The capture itself
    // keeps the load's report of the files it uses out of the test log; PrintsWhichFilesItUses
    // checks that report instead.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    M_LoadConfigFiles();
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
}

// The main file's text after a save.
std::string SaveMain() {
    // Saving under other names leaves main.cfg as the test wrote it. Only bound variables get a
    // line, so the returned text holds just what the calling test has bound.
    M_SaveConfigFilesAs("saved_main.cfg", "saved_extra.cfg");
    return ReadFile("saved_main.cfg");
}

// Gives the text as a regex that matches it literally.
std::string Literal(const std::string &text) {
    std::string regex;
    for (char c : text) {
        // The death tests match stderr against a regex. Without the backslashes, the "||" in an
        // assertion's text would mean alternatives, and a single part of the expected message
        // would be enough to match.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            regex += '\\';
        }
        regex += c;
    }
    return regex;
}

// The counts and positions are pinned because table order is also the order of lines in a saved
// file. Adding, removing or moving a variable means updating this test and the expected files
// together.
TEST(ConfigTables, HoldEveryVariableOnceWithItsType) {
    const ConfigCollection &main = M_MainCollection();
    const ConfigCollection &extra = M_ExtraCollection();
    EXPECT_EQ(main.count, 86);
    EXPECT_EQ(extra.count, 248);

    // One set serves both collections, so a name that appears in both tables fails just like one
    // repeated within a table.
    std::set<std::string> names;
    for (const ConfigCollection *collection : {&main, &extra}) {
        for (int i = 0; i < collection->count; ++i) {
            EXPECT_TRUE(names.insert(collection->variables[i].name).second) << collection->variables[i].name;
            // This needs a state in which nothing has been bound yet, so no binding from an
            // earlier test may be left in the tables.
            EXPECT_FALSE(collection->variables[i].is_bound);
        }
    }

    // The first and last variable of each run of one type.
    struct Case {
        const ConfigCollection *collection;
        // The check subtracts 1 to get the index: position 86, "comport", reads variables[85], the
        // last of the main table's 86 entries.
        int position;  // counted from 1
        const char *name;
        ConfigType type;
    };
    const Case cases[] = {
        {&main, 1, "mouse_sensitivity", DEFAULT_INT},
        {&main, 8, "show_messages", DEFAULT_INT},
        {&main, 9, "key_right", DEFAULT_KEY},
        {&main, 46, "key_demospeed", DEFAULT_KEY},
        {&main, 47, "use_mouse", DEFAULT_INT},
        {&main, 71, "usegamma", DEFAULT_INT},
        {&main, 72, "savedir", DEFAULT_STRING},
        {&main, 73, "messageson", DEFAULT_INT},
        {&main, 85, "chatmacro9", DEFAULT_STRING},
        {&main, 86, "comport", DEFAULT_INT},
        {&extra, 1, "video_driver", DEFAULT_STRING},
        {&extra, 19, "mouse_acceleration_y", DEFAULT_FLOAT},
        {&extra, 27, "opl_io_port", DEFAULT_INT_HEX},
        {&extra, 29, "libsamplerate_scale", DEFAULT_FLOAT},
        {&extra, 52, "mouse_acceleration", DEFAULT_FLOAT},
        {&extra, 67, "joystick_guid", DEFAULT_STRING},
        {&extra, 97, "joystick_physical_button16", DEFAULT_INT},
        {&extra, 116, "key_pause", DEFAULT_KEY},
        {&extra, 158, "key_map_rotate", DEFAULT_KEY},
        {&extra, 162, "mouseb_mapfollow", DEFAULT_INT},
        {&extra, 163, "key_weapon1", DEFAULT_KEY},
        {&extra, 205, "mouse_y_invert", DEFAULT_KEY},
        {&extra, 206, "tamber_automapoverlay", DEFAULT_INT},
        {&extra, 248, "tamber_widescreen", DEFAULT_INT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigVariable &variable = c.collection->variables[c.position - 1];
        EXPECT_STREQ(variable.name, c.name);
        EXPECT_EQ(variable.type, c.type);
    }
}

TEST(ConfigTables, ScanCodesGiveTheirKeys) {
    struct Case {
        int code;
        int key;
    };
    // The index is the code written in the file and the entry is the key the program uses; 0 means
    // that the code gives no key. Several codes may share a key: 42 and 54 both give 182, and 12
    // and 74 both give 45. The way back from key to code is therefore ambiguous, which is what the
    // save rule in ConfigKeySave has to settle.
    const Case cases[] = {
        {0, 0},    {1, 27},   {2, 49},   {14, 127}, {15, 9},  {28, 13},   {29, 157}, {30, 97},
        {42, 182}, {54, 182}, {12, 45},  {74, 45},  {55, 42}, {57, 32},   {69, 255}, {72, 173},
        {83, 211}, {84, 0},   {87, 215}, {88, 216}, {89, 0},  {126, 217}, {127, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(scan_code_table[static_cast<std::size_t>(c.code)], c.key);
    }
}

TEST(ConfigVariableLookup, IsExactAndCaseSensitive) {
    // key_invleft and key_invLeft are two separate variables, so a lookup that ignored case would
    // reach only one of them.
    EXPECT_EQ(M_FindConfigVariable("key_invleft")->name, std::string("key_invleft"));
    EXPECT_EQ(M_FindConfigVariable("key_invLeft")->name, std::string("key_invLeft"));
    EXPECT_NE(M_FindConfigVariable("key_invleft"), M_FindConfigVariable("key_invLeft"));
    // The lookup returns a pointer into the table itself, not to a copy. Binding and loading
    // depend on this, since they change the entry that a later save reads.
    EXPECT_EQ(M_FindConfigVariable("fullscreen"), &M_ExtraCollection().variables[2]);
}

TEST(ConfigVariableLookupDeathTest, UnknownNameIsFatal) {
    M_SetArgs({"tamber-setup", "-nogui"});
    // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test
    // program. An exit status keeps only its low 8 bits, so 255 is also what exit(-1) gives.
    EXPECT_EXIT(M_FindConfigVariable("Key_fire"), testing::ExitedWithCode(255),
                Literal("Unknown configuration variable: 'Key_fire'"));
    int value = 0;
    // Binding and setting by name must fail with the same message as the lookup, so a misspelled
    // name stops the program wherever it is used.
    EXPECT_EXIT(M_BindInt("no_such_thing", &value), testing::ExitedWithCode(255),
                Literal("Unknown configuration variable: 'no_such_thing'"));
    EXPECT_EXIT(M_SetByName("no_such_thing", "1"), testing::ExitedWithCode(255),
                Literal("Unknown configuration variable: 'no_such_thing'"));
}

TEST(ConfigBindingDeathTest, WrongTypeStopsWithTheExpectedType) {
    int number = 0;
    float real = 0;
    std::string text;
    // This is the text of the asserted condition as the failed assertion prints it. Rewording or
    // reordering the condition in M_BindInt breaks the match even if its meaning stays the same.
    const std::string int_types =
        "variable->type == DEFAULT_INT || variable->type == DEFAULT_INT_HEX || variable->type == DEFAULT_KEY";
    EXPECT_DEATH(M_BindInt("nickname", &number), Literal(int_types));
    EXPECT_DEATH(M_BindInt("mouse_acceleration", &number), Literal(int_types));
    EXPECT_DEATH(M_BindFloat("mouse_sensitivity", &real), Literal("variable->type == DEFAULT_FLOAT"));
    EXPECT_DEATH(M_BindString("key_fire", &text), Literal("variable->type == DEFAULT_STRING"));
}

TEST(ConfigBinding, IntegerBindingTakesKeysAndHexAndRebindingMoves) {
    int key = 0;
    int port = 0;
    // Keys and hexadecimal numbers are also held in an int; their types differ only in how the
    // value is read from and written to the file.
    M_BindInt("mouse_y_invert", &key);
    M_BindInt("opl_io_port", &port);
    EXPECT_TRUE(M_FindConfigVariable("mouse_y_invert")->is_bound);
    EXPECT_TRUE(M_FindConfigVariable("opl_io_port")->is_bound);

    // A variable has one target at a time. The second binding replaces the first, so setting 9
    // leaves first at 5 and reaches only second.
    int first = 5;
    int second = 7;
    M_BindInt("mouse_sensitivity", &first);
    M_BindInt("mouse_sensitivity", &second);
    EXPECT_TRUE(M_SetByName("mouse_sensitivity", "9"));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 9);
}

TEST(ConfigSetByName, ChangesOnlyBoundVariables) {
    int fire = 1;
    // A known but unbound name is refused with false, unlike an unknown name, which is fatal.
    // Nothing is recorded in the entry either, so file_code stays 0.
    EXPECT_FALSE(M_SetByName("key_fire", "29"));
    EXPECT_EQ(M_FindConfigVariable("key_fire")->file_code, 0);

    M_BindInt("key_fire", &fire);
    // The text is read as it would be in a file, so 29 is a scan code and the target gets its key,
    // 157. The entry remembers both numbers, which lets a later save tell whether the key has
    // changed since.
    EXPECT_TRUE(M_SetByName("key_fire", "29"));
    EXPECT_EQ(fire, 157);
    EXPECT_EQ(M_FindConfigVariable("key_fire")->file_code, 29);
    EXPECT_EQ(M_FindConfigVariable("key_fire")->loaded_value, 157);
}

TEST(ConfigParseValue, ReadsEveryType) {
    int number = 77;
    int hex = 0;
    int key = 0;
    float real = 0;
    std::string text = "old";
    M_BindInt("mouse_sensitivity", &number);
    M_BindInt("opl_io_port", &hex);
    M_BindInt("key_fire", &key);
    M_BindFloat("mouse_acceleration", &real);
    M_BindString("nickname", &text);

    struct IntCase {
        const char *name;
        int *target;
        const char *text;
        int expected;
    };
    // The cases run in order on shared targets, and "abc" depends on that: it expects the 12 left
    // by "12abc" before it. Hexadecimal values wrap to 32 bits, so 0xffffffff becomes -1. For keys
    // the number is parsed first and then looked up: 0x1e is 30, which gives 97, while negative
    // numbers and those from 128 up give 0.
    const IntCase int_cases[] = {
        {"mouse_sensitivity", &number, "42", 42},
        {"mouse_sensitivity", &number, "-7", -7},
        {"mouse_sensitivity", &number, "+5", 5},
        {"mouse_sensitivity", &number, "010", 8},  // a leading 0 is octal
        {"mouse_sensitivity", &number, "-010", -8},
        {"mouse_sensitivity", &number, "08", 0},  // octal stops at the 8
        {"mouse_sensitivity", &number, "0x1F", 31},
        {"mouse_sensitivity", &number, "0X1f", 31},  // through the %i rule
        {"mouse_sensitivity", &number, "-0x10", -16},
        {"mouse_sensitivity", &number, "0xffffffff", -1},
        {"mouse_sensitivity", &number, "12abc", 12},
        {"mouse_sensitivity", &number, "abc", 12},  // no digits: the value stays
        {"opl_io_port", &hex, "0x388", 904},
        {"opl_io_port", &hex, "904", 904},
        {"opl_io_port", &hex, "0x80000000", -2147483647 - 1},
        {"key_fire", &key, "29", 157},
        {"key_fire", &key, "42", 182},
        {"key_fire", &key, "54", 182},
        {"key_fire", &key, "74", 45},
        {"key_fire", &key, "0x1e", 97},
        {"key_fire", &key, "035", 157},  // octal 29
        {"key_fire", &key, "127", 0},
        {"key_fire", &key, "128", 0},
        {"key_fire", &key, "300", 0},
        {"key_fire", &key, "-1", 0},
    };
    for (const IntCase &c : int_cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        M_ParseConfigValue(M_FindConfigVariable(c.name), c.text);
        EXPECT_EQ(*c.target, c.expected);
    }

    struct FloatCase {
        const char *text;
        float expected;
    };
    // Both a point and a comma separate the decimals. Text without digits sets the value to 0, so
    // "abc" replaces the 2.5 from the case before it; an integer would have kept its old value.
    const FloatCase float_cases[] = {
        {"1.5", 1.5f},   {"1,5", 1.5f},     {"2,5", 2.5f},      {"-2,25", -2.25f},  {"+3.5", 3.5f},
        {"7", 7.0f},     {".5", 0.5f},      {"2.500000", 2.5f}, {"abc", 0.0f},      {"9.5", 9.5f},
        {"19,5", 19.5f}, {"10.25", 10.25f}, {"0.09", 0.09f},    {"9.000000", 9.0f},
    };
    for (const FloatCase &c : float_cases) {
        SCOPED_TRACE(c.text);
        M_ParseConfigValue(M_FindConfigVariable("mouse_acceleration"), c.text);
        EXPECT_FLOAT_EQ(real, c.expected);
    }

    // Quotes are stored as given here, even a surrounding pair. Removing that pair is the file
    // scanner's work, which ScannerEdgeCases covers.
    for (const char *value : {"plain", "", "with \"inner\" quotes", "\"quoted\""}) {
        SCOPED_TRACE(value);
        M_ParseConfigValue(M_FindConfigVariable("nickname"), value);
        EXPECT_EQ(text, value);
    }
}

TEST(ConfigKeySave, FollowsTheThreeStepRule) {
    struct Case {
        const char *loaded;  // the file's value, or null when nothing was read
        int changed_to;      // -1: the key keeps what was loaded
        const char *saved;
    };
    // Loading 74 gives key 45 and remembers 74, so an unchanged key is saved as 74; with nothing
    // loaded, 45 is searched for in the table and the first match, 12, is saved. Loading 300 gives
    // key 0 but remembers 300, so the number survives a load and save although no key belongs to
    // it.
    const Case cases[] = {
        {"29", -1, "29"},     {"42", -1, "54"},    // 182 always becomes 54, before the unchanged-key rule
        {"54", -1, "54"},     {"74", -1, "74"},    // unchanged: the file's own code, not the first match 12
        {"12", -1, "12"},     {"300", -1, "300"},  // loaded as no key, saved back as read
        {"0", -1, "0"},       {"29", 97, "30"},    // changed in a dialog: the first matching code
        {nullptr, 97, "30"},  {nullptr, 45, "12"},
        {nullptr, 182, "54"}, {nullptr, 300, "300"},  // no scan code gives it: the key value itself
        {nullptr, 0, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.loaded ? c.loaded : "-") + " " + std::to_string(c.changed_to));
        int key = 0;
        M_BindInt("key_fire", &key);
        ConfigVariable *variable = M_FindConfigVariable("key_fire");
        // These fields live in the table and outlast a loop pass. Without the reset, a case that
        // loads nothing could take the code read by an earlier case for its own file's code.
        variable->file_code = 0;
        variable->loaded_value = 0;
        if (c.loaded != nullptr) {
            LoadFiles(std::string("key_fire ") + c.loaded + "\n", "");
        }
        if (c.changed_to >= 0) {
            key = c.changed_to;
        }
        // Names are padded to 30 columns: the 8 characters of key_fire are followed by 22 spaces.
        // The comparison covers the whole file, so an extra line fails it too.
        EXPECT_EQ(SaveMain(), std::string("key_fire                      ") + c.saved + "\n");
    }
}

TEST(ConfigLoad, ScannerEdgeCases) {
    struct Case {
        const char *what;
        std::string file;
        std::string expected;
        // Cases that leave this out expect the bound default. Only the one with a name alone on
        // its line sets it, to show that scanning goes on correctly after the value taken from a
        // later line.
        int sensitivity = 5;
    };
    const std::string long_value(150, 'x');
    // The path has 13 + 1100 + 6 = 1119 characters, so a value buffer of 1024 would cut it short.
    const std::string long_path = "/home/player/" + std::string(1100, 'p') + "/music";
    // The order of trimming matters: in the carriage return case the \r must go before the quotes
    // are checked, or the closing quote would not be the last character and both quotes would
    // stay. Bytes from 0x80 up are not control characters, so the end of a UTF-8 name survives.
    const Case cases[] = {
        {"plain value", "nickname Pat\n", "Pat"},
        {"quotes removed", "nickname \"Pat Doe\"\n", "Pat Doe"},
        {"quote at start only kept", "nickname \"Pat\n", "\"Pat"},
        {"quote at end only kept", "nickname Pat\"\n", "Pat\""},
        {"a lone quote kept", "nickname \"\n", "\""},
        {"empty quotes", "nickname \"\"\n", ""},
        {"carriage return dropped", "nickname \"Pat\"\r\n", "Pat"},
        {"trailing controls dropped", "nickname Pat\t\x01\x7f\n", "Pat"},
        {"trailing spaces kept", "nickname Pat  \n", "Pat  "},
        {"inner controls kept", "nickname a\tb\n", "a\tb"},
        {"UTF-8 tail kept", "nickname Zo\xc3\xab\n", "Zo\xc3\xab"},
        {"nothing unescaped", "nickname \"a\\\"b\"\n", "a\\\"b"},
        {"tabs and blank lines around", "\n\n\tnickname \t  Pat\n\n", "Pat"},
        {"name alone takes the next line", "nickname\n\n  Next line\nmouse_sensitivity 3\n", "Next line", 3},
        {"value of 150 characters", "nickname " + long_value + "\n", long_value},
        {"long quoted path", "nickname \"" + long_path + "\"\n", long_path},
        {"last of duplicates wins", "nickname First\nnickname Second\n", "Second"},
        {"name at end of file has no value", "nickname Kept\nnickname", "Kept"},
        {"no line break at the end", "nickname Pat", "Pat"},
        {"over-long name", std::string(80, 'n') + " 5\nnickname Pat\n", "Pat"},
        {"unknown and unbound names skipped", "mystery 1\nchatmacro3 x\nnickname Pat\n", "Pat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both targets are new in each pass and must be bound again before the load, since the
        // bindings of the last pass point to variables that no longer exist.
        std::string nickname = "default";
        int sensitivity = 5;
        M_BindString("nickname", &nickname);
        M_BindInt("mouse_sensitivity", &sensitivity);
        LoadFiles(c.file, "");
        EXPECT_EQ(nickname, c.expected);
        EXPECT_EQ(sensitivity, c.sensitivity);
    }
}

TEST(ConfigLoad, EachFileReadsOnlyItsOwnVariables) {
    int fullscreen = 1;
    int sensitivity = 5;
    M_BindInt("fullscreen", &fullscreen);
    M_BindInt("mouse_sensitivity", &sensitivity);
    // The names are in the wrong files here, with values that differ from the defaults, so a
    // variable taken from the other collection's file would show.
    LoadFiles("fullscreen 0\n", "mouse_sensitivity 9\n");
    EXPECT_EQ(fullscreen, 1);
    EXPECT_EQ(sensitivity, 5);

    LoadFiles("mouse_sensitivity 9\n", "fullscreen 0\n");
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(sensitivity, 9);
}

TEST(ConfigLoad, MissingFilesKeepDefaultsAndTheNextSaveCreatesThem) {
    int sensitivity = 5;
    std::string driver = "x11";
    M_BindInt("mouse_sensitivity", &sensitivity);
    M_BindString("video_driver", &driver);
    M_SetArgs({"tamber-setup", "-config", "absent/main.cfg", "-extraconfig", "absent.cfg"});
    M_LoadConfigFiles();
    EXPECT_EQ(sensitivity, 5);
    EXPECT_EQ(driver, "x11");

    // A save creates a missing file but not its directory; without this line the main file's save
    // would fail. The paths are still those that the load chose.
    std::filesystem::create_directory("absent");
    M_SaveConfigFiles();
    EXPECT_EQ(ReadFile("absent/main.cfg"), "mouse_sensitivity             5\n");
    EXPECT_EQ(ReadFile("absent.cfg"),
              "video_driver                  \"x11\"\n"
              "autoload_path                 \"\"\n");
}

TEST(ConfigLoad, AutoloadPathIsAlwaysReadAndWritten) {
    // No test code binds autoload_path: the load does so itself. A save with no load before it
    // writes no such line.
    LoadFiles("", "autoload_path \"/games/autoload\"\n");
    M_SaveConfigFilesAs("saved_main.cfg", "saved_extra.cfg");
    EXPECT_EQ(ReadFile("saved_main.cfg"), "");
    EXPECT_EQ(ReadFile("saved_extra.cfg"), "autoload_path                 \"/games/autoload\"\n");
}

TEST(ConfigLoad, PrintsWhichFilesItUses) {
    const std::string exe = (tamber_test::TestDir() / "install" / "tamber-setup").string();
    M_SetArgs({exe});
    // The program's path must be set first, as config_dir is to become the directory it names. It
    // ends with a slash, so a file name can be appended directly.
    M_FindExecutableDir();
    M_ChooseConfigDir();
    const std::string dir = (tamber_test::TestDir() / "install").string() + "/";
    ASSERT_EQ(config_dir, dir);
    M_UseConfigFileNames("default.cfg", "tamber-zarn.cfg");

    struct Case {
        std::vector<std::string> args;
        std::string output;
        std::string main_path;
        std::string extra_path;
    };
    // A path given as a parameter is used as it stands, not placed under config_dir, and each file
    // falls back to its default name on its own. The last case follows one that chose a.cfg and
    // b.cfg, so it also shows that every load chooses the paths anew.
    const Case cases[] = {
        {{}, "saving config in " + dir + "default.cfg\n", dir + "default.cfg", dir + "tamber-zarn.cfg"},
        {{"-config", "a.cfg"},
         "\tdefault file: a.cfg\nsaving config in a.cfg\n",
         "a.cfg",
         dir + "tamber-zarn.cfg"},
        {{"-CONFIG", "a.cfg", "-extraconfig", "b.cfg"},
         "\tdefault file: a.cfg\nsaving config in a.cfg\n        extra configuration file: b.cfg\n",
         "a.cfg",
         "b.cfg"},
        // A value-taking parameter written last has no value and is not used.
        {{"-extraconfig"},
         "saving config in " + dir + "default.cfg\n",
         dir + "default.cfg",
         dir + "tamber-zarn.cfg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = {exe};
        args.insert(args.end(), c.args.begin(), c.args.end());
        M_SetArgs(args);
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        M_LoadConfigFiles();
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(M_MainCollection().file_name, c.main_path);
        EXPECT_EQ(M_ExtraCollection().file_name, c.extra_path);
    }
}

}  // namespace

namespace {

// A pipe the other end of which holds text and is closed, as "-config <(printf ...)"
// gives: its /dev/fd path. A writer process is forked for text larger than a pipe holds.
std::string PipeHolding(const std::string &text) {
    int fds[2];
    if (pipe(fds) != 0) {
        // This runs inside the child of a death test, which expects exit code 0, so a failed pipe
        // call fails that case.
        std::exit(2);
    }
    // A write larger than the pipe's capacity blocks until someone reads, so this process could
    // not both fill the pipe and then load from it.
    if (fork() == 0) {
        // With the read end closed here, the writer's write fails once the loading process is
        // gone. Otherwise it could block for good on a pipe that it holds open itself, as a forked
        // process does not inherit the alarm.
        close(fds[0]);
        const bool wrote = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // _exit skips the exit handlers and the stdio buffers copied from the parent, so no
        // buffered output is written twice.
        _exit(wrote ? 0 : 1);
    }
    // While this process holds a write end, the reader never sees the end of the data. The read
    // end stays open because the returned path refers to that descriptor.
    close(fds[1]);
    return "/dev/fd/" + std::to_string(fds[0]);
}

// Regular files and pipes are read, only up to 16 MiB; a FIFO without a writer, a pipe
// this program writes to itself and a device are never waited on; anything else reads as
// a missing file. Each case runs in a child that an alarm ends, so that a load that
// waits fails instead of hanging.
TEST(ConfigLoadDeathTest, FilesAndPipesOfAtMost16MiBAreReadWithoutWaiting) {
    constexpr off_t LIMIT = 16 * 1024 * 1024;
    const std::string line = "mouse_sensitivity 9\n";
    ASSERT_EQ(mkfifo("fifo.cfg", 0644), 0);
    std::filesystem::create_directory("folder.cfg");
    WriteFile("limit.cfg", line);
    // Growing the file fills it with zero bytes and leaves the line at its start. A loaded 9
    // therefore means the file was accepted, and 5 that it was refused, even though its first line
    // is valid.
    std::filesystem::resize_file("limit.cfg", LIMIT);
    WriteFile("over.cfg", line);
    std::filesystem::resize_file("over.cfg", LIMIT + 1);
    WriteFile("sparse.cfg", line);
    std::filesystem::resize_file("sparse.cfg", off_t{1} << 30);

    const struct {
        const char *what;
        // A function rather than a string, so that pipes and their writers are made inside the
        // child that loads them, and not for all cases in advance.
        std::function<std::string()> path;
        // 5 is the default and means nothing was read; files hold 9 and pipes 7. The pipe's line
        // is 20 bytes long, so LIMIT - 20 spaces bring it to exactly the limit and LIMIT - 19 to
        // one byte more.
        int expected;
    } cases[] = {
        {"FIFO without a writer", [] { return "fifo.cfg"; }, 5},
        {"device", [] { return "/dev/zero"; }, 5},
        {"directory", [] { return "folder.cfg"; }, 5},
        {"one byte over", [] { return "over.cfg"; }, 5},
        {"sparse", [] { return "sparse.cfg"; }, 5},
        {"at the limit", [] { return "limit.cfg"; }, 9},
        {"pipe", [] { return PipeHolding("mouse_sensitivity 7\n"); }, 7},
        {"pipe at the limit",
         [&] { return PipeHolding("mouse_sensitivity 7\n" + std::string(LIMIT - 20, ' ')); }, 7},
        {"pipe one byte over",
         [&] { return PipeHolding("mouse_sensitivity 7\n" + std::string(LIMIT - 19, ' ')); }, 5},
        {"pipe this program writes to",
         [] {
             int fds[2];
             // Both ends stay open in the loading process, so reading until the end of the data
             // would never finish.
             return pipe(fds) == 0 ? "/dev/fd/" + std::to_string(fds[1]) : "";
         },
         5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The pattern is anchored at both ends, so anything else the child writes to stderr fails
        // the case as well. The extra file is the FIFO without a writer each time, so every load
        // also has to get past that.
        EXPECT_EXIT(
            {
                alarm(20);
                int sensitivity = 5;
                M_BindInt("mouse_sensitivity", &sensitivity);
                M_SetArgs({"tamber-setup", "-config", c.path(), "-extraconfig", "fifo.cfg"});
                tamber_test::LoadConfigFilesQuietly();
                std::fprintf(stderr, "loaded %d\n", sensitivity);
                std::exit(0);
            },
            testing::ExitedWithCode(0), "^loaded " + std::to_string(c.expected) + "\n$");
    }
}

}  // namespace
