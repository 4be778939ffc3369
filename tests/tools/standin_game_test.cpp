// The stand-in game reads response files and configuration files with its own code;
// these cases pin that code to the syntax the games use, so that the launcher's tests
// that rely on it check against the right rules.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "i_platform.h"
#include "isolation.h"

namespace {

namespace fs = std::filesystem;
using tamber_test::ReadFile;
using tamber_test::TestDir;
using tamber_test::WriteFile;

// Returns, in file order, what follows the key and one blank on each log line that starts with
// them. The blank belongs to the match, so a key does not match a longer one that begins alike,
// and a line "item " yields an empty string, which is how an empty argument shows up.
std::vector<std::string> LogValues(const std::string &key) {
    std::vector<std::string> values;
    std::istringstream in(ReadFile(TestDir() / "game.log"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(key + " ")) {
            values.push_back(line.substr(key.size() + 1));
        }
    }
    return values;
}

class StandinGameTest : public testing::Test {
  protected:
    void SetUp() override {
        // The copy gets the game's name and lies in the test's directory, so the configuration
        // file looked for beside the executable is one the test controls.
        fs::copy_file(TAMBER_STANDIN_GAME, TestDir() / "tamber-zarn");
        setenv("TAMBER_STANDIN_LOG", (TestDir() / "game.log").c_str(), 1);
    }

    // Runs the game with text as its response file and returns its exit status, or -1 if it could
    // not be started. The old log is removed first, so LogValues sees only this run; removing a
    // log that does not exist yet is no error.
    static int RunWithResponseText(const std::string &text) {
        fs::remove(TestDir() / "game.log");
        WriteFile("args.rsp", text);
        const std::string response_file = (TestDir() / "args.rsp").string();
        const StartedProgram game = I_StartProgram((TestDir() / "tamber-zarn").string(), "@" + response_file);
        return game.error == 0 ? I_WaitProgram(game.process) : -1;
    }
};

TEST_F(StandinGameTest, ResponseFileSyntax) {
    struct Case {
        const char *text;
        std::vector<std::string> items;
    };
    // Blanks, tabs and every kind of line end separate items. A quote opens a quoted item only at
    // the item's start: there the quotes are dropped and the closing one ends the item even with
    // text right behind it, while in mid"quote" they are ordinary characters.
    const Case cases[] = {
        {"-warp 1 1\n", {"-warp", "1", "1"}},
        {"  -a\t-b\r\n\n\v\f-c", {"-a", "-b", "-c"}},
        {"\"two words\"\n\"\"\n-x\n", {"two words", "", "-x"}},
        {"\"glued\"tail", {"glued", "tail"}},
        {"mid\"quote\" x", {"mid\"quote\"", "x"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        // Prints the text with its control characters escaped, so that a failing case can be told
        // apart.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(RunWithResponseText(c.text), 0);
        EXPECT_EQ(LogValues("item"), c.items);
    }
}

TEST_F(StandinGameTest, UnclosedQuoteIsFatal) {
    // The second text shows that a line end does not close a quote.
    for (const char *text : {"\"open to the end", "\"open at\nline end\""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RunWithResponseText(text), 255);
        ASSERT_EQ(LogValues("error").size(), 1u);
        EXPECT_TRUE(LogValues("error")[0].starts_with("Quotes unclosed in response file"));
        // The run stops at the error, before the point where an "exit" line would be logged.
        EXPECT_TRUE(LogValues("exit").empty());
    }
}

TEST_F(StandinGameTest, ConfigurationFilesAreReadLikeTheGamesReadThem) {
    // Covers a carriage return that must not end up in the value, a quoted value that loses its
    // quotes, an unclosed quote that stays in the value, and a name alone on its line, which takes
    // the next line's word as its value.
    WriteFile("main.cfg",
              "mouse_sensitivity             5\r\n"
              "nickname                      \"Ada\"\n"
              "chatmacro0                    \"open only\n"
              "lonely_name\n"
              "next_line_value\n");
    WriteFile("tamber-zarn.cfg", "fullscreen 0\n");
    // The path is quoted in the response file, so it stays one item even if it contains blanks.
    EXPECT_EQ(RunWithResponseText("-config \"" + (TestDir() / "main.cfg").string() + "\"\n"), 0);

    EXPECT_EQ(LogValues("config-main"),
              std::vector<std::string>{(TestDir() / "main.cfg").string() + " read"});
    EXPECT_EQ(LogValues("var-main"),
              (std::vector<std::string>{"mouse_sensitivity 5", "nickname Ada", "chatmacro0 \"open only",
                                        "lonely_name next_line_value"}));
    // Without -extraconfig the file beside the executable is read.
    EXPECT_EQ(LogValues("config-extra"),
              std::vector<std::string>{(TestDir() / "tamber-zarn.cfg").string() + " read"});
    EXPECT_EQ(LogValues("var-extra"), std::vector<std::string>{"fullscreen 0"});
}

TEST_F(StandinGameTest, AReadOnlyDirectoryMeansTheUserDataDirectory) {
    // An installed game's directory is the system's; the user who runs it is not root.
    const fs::path system_dir = TestDir() / "system";
    fs::create_directories(system_dir);
    fs::copy_file(TAMBER_STANDIN_GAME, system_dir / "tamber-zarn");
    // Without write permission here, the game has to look for its configuration in the user's data
    // directory.
    fs::permissions(system_dir, fs::perms(0555));
    const fs::path user = TestDir() / "user";
    fs::create_directories(user);
    fs::permissions(user, fs::perms(0777));
    // Another user must be able to pass through this directory to reach the game, the response
    // file and the log.
    fs::permissions(TestDir(), fs::perms(0755));
    WriteFile("user/args.rsp", "-nomonsters\n");
    // Root can write whatever the permission bits say, so a test run by root starts the game as
    // user 65534 instead. Any other user needs no prefix.
    const std::vector<std::string> runner =
        geteuid() == 0
            ? std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}
            : std::vector<std::string>{};

    struct Case {
        const char *data_home;
        fs::path config_dir;
    };
    // With XDG_DATA_HOME set, its directory is used; when it is empty it counts as unset, and
    // .local/share below HOME takes its place.
    const Case cases[] = {
        {"data", user / "data" / "tamber-zarn"},
        {"", user / ".local" / "share" / "tamber-zarn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data_home);
        setenv("HOME", user.c_str(), 1);
        setenv("XDG_DATA_HOME", *c.data_home != '\0' ? (user / c.data_home).c_str() : "", 1);
        // The game's user may not create files in the test's directory, so the log is made
        // beforehand and opened to all for writing.
        WriteFile("game.log", "");
        fs::permissions(TestDir() / "game.log", fs::perms(0666));

        std::string command;
        for (const std::string &word : runner) {
            command += word + " ";
        }
        command += (system_dir / "tamber-zarn").string() + " @" + (user / "args.rsp").string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        // Neither file exists, so "missing" is expected; what counts is the path at which the game
        // looked.
        EXPECT_EQ(LogValues("config-main"),
                  std::vector<std::string>{(c.config_dir / "default.cfg").string() + " missing"});
        EXPECT_EQ(LogValues("config-extra"),
                  std::vector<std::string>{(c.config_dir / "tamber-zarn.cfg").string() + " missing"});
    }
}

}  // namespace
