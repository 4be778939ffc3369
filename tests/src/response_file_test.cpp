#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "isolation.h"
#include "m_argv.h"

namespace {

using Args = std::vector<std::string>;
using tamber_test::ReadFile;
using tamber_test::WriteFile;

// n arguments "a0" .. "a<n-1>", one per line.
std::string NumberedArgs(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += 'a';
        text += std::to_string(i);
        text += '\n';
    }
    return text;
}

TEST(ResponseFile, TokensOfTheFile) {
    const struct {
        const char *content;
        Args expected;
    } cases[] = {
        {"-warp 1 1", {"-warp", "1", "1"}},
        {"-warp 1 1\n", {"-warp", "1", "1"}},
        {"  \t-a\r\n\v-b\f\n\n-c  ", {"-a", "-b", "-c"}},
        {"\"two words\" x", {"two words", "x"}},
        {"\"\" x", {"", "x"}},       // empty quotes give an empty argument
        {"\"ab\"cd", {"ab", "cd"}},  // text glued to the closing quote is a new argument
        {"ab\"cd\"", {"ab\"cd\""}},  // quotes inside a plain token are ordinary
        {"-file \"C:\\My Files\\x.wad\"", {"-file", "C:\\My Files\\x.wad"}},
        {"", {}},
        {"\n \n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        WriteFile("args.rsp", c.content);
        M_SetArgs({"prog", "@args.rsp"});
        M_ExpandResponseFiles();
        Args expected = {"prog"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(myargv, expected);
        EXPECT_EQ(myargc, static_cast<int>(expected.size()));
    }
}

TEST(ResponseFile, AtArgumentIsReplacedInPlace) {
    WriteFile("warp.rsp", "-warp 1 1\n");
    M_SetArgs({"prog", "-nogui", "@warp.rsp", "-skill", "3"});
    testing::internal::CaptureStdout();
    M_ExpandResponseFiles();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Found response file warp.rsp!\n");
    EXPECT_EQ(myargv, (Args{"prog", "-nogui", "-warp", "1", "1", "-skill", "3"}));
}

// A command line and what expanding its response files makes of it.
struct Expansion {
    Args line;
    Args expected;
};

void ExpectExpansions(std::span<const Expansion> cases) {
    for (const Expansion &c : cases) {
        SCOPED_TRACE(c.line[1]);
        M_SetArgs(c.line);
        M_ExpandResponseFiles();
        EXPECT_EQ(myargv, c.expected);
    }
}

TEST(ResponseFile, ResponseParameterLeavesAPlaceholder) {
    WriteFile("r.txt", "-warp 2 4");
    const Expansion cases[] = {
        {{"prog", "-response", "r.txt", "-x"}, {"prog", "-_", "-warp", "2", "4", "-x"}},
        {{"prog", "-RESPONSE", "r.txt"}, {"prog", "-_", "-warp", "2", "4"}},
        {{"prog", "-x", "-response"}, {"prog", "-x", "-response"}},  // no file name follows
    };
    ExpectExpansions(cases);
}

TEST(ResponseFile, NestedFiles) {
    WriteFile("inner.rsp", "-i1 -i2");
    WriteFile("resp.rsp", "-r1 -response inner.rsp");
    WriteFile("first.rsp", "@inner.rsp -x");
    WriteFile("second.rsp", "-x @inner.rsp");
    const Expansion cases[] = {
        // The first argument taken from an "@" file is not examined again; later ones are.
        {{"prog", "@first.rsp"}, {"prog", "@inner.rsp", "-x"}},
        {{"prog", "@second.rsp"}, {"prog", "-x", "-i1", "-i2"}},
        // "-response" inside any file is expanded too.
        {{"prog", "@resp.rsp"}, {"prog", "-r1", "-_", "-i1", "-i2"}},
        {{"prog", "-response", "resp.rsp"}, {"prog", "-_", "-r1", "-_", "-i1", "-i2"}},
    };
    ExpectExpansions(cases);
}

TEST(ResponseFile, LimitsThatStillFit) {
    // 98 arguments from the file fill entries 1 .. 98: 99 in all, the most allowed.
    WriteFile("98.rsp", NumberedArgs(98));
    M_SetArgs({"prog", "@98.rsp"});
    M_ExpandResponseFiles();
    EXPECT_EQ(myargc, 99);
    EXPECT_EQ(myargv.back(), "a97");

    WriteFile("97.rsp", NumberedArgs(97));
    M_SetArgs({"prog", "@97.rsp", "-last"});
    M_ExpandResponseFiles();
    EXPECT_EQ(myargc, 99);
    EXPECT_EQ(myargv.back(), "-last");
}

TEST(ResponseFileDeathTest, MissingFileExitsWithStatusOne) {
    M_SetArgs({"prog", "-nogui", "@missing.rsp"});
    EXPECT_EXIT(
        {
            freopen("stdout.txt", "w", stdout);
            M_ExpandResponseFiles();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadFile("stdout.txt"), "\nNo such response file!");
}

TEST(ResponseFileDeathTest, FatalFilesAndLimits) {
    WriteFile("open-eof.rsp", "-a \"never closed");
    WriteFile("open-eol.rsp", "-a \"closed on\nthe next line\"");
    WriteFile("99.rsp", NumberedArgs(99));
    WriteFile("100.rsp", NumberedArgs(100));
    WriteFile("98.rsp", NumberedArgs(98));
    WriteFile("small.rsp", "-a");
    std::filesystem::create_directory("adir");

    Args hundred_before(100, "-x");
    hundred_before[0] = "prog";
    hundred_before[1] = "-nogui";
    hundred_before.push_back("@small.rsp");

    const struct {
        const char *name;
        Args line;
        const char *message;
    } cases[] = {
        {"unclosed at end",
         {"prog", "-nogui", "@open-eof.rsp"},
         "Quotes unclosed in response file 'open-eof.rsp'"},
        {"unclosed at line end",
         {"prog", "-nogui", "@open-eol.rsp"},
         "Quotes unclosed in response file 'open-eol.rsp'"},
        {"100 in the file", {"prog", "@100.rsp", "-nogui"}, "Too many arguments in the response file!"},
        {"99 in the file", {"prog", "@99.rsp", "-nogui"}, "Too many arguments following the response file!"},
        {"98 and one more", {"prog", "@98.rsp", "-nogui"}, "Too many arguments following the response file!"},
        {"position 100", hundred_before, "Too many arguments up to the response file!"},
        {"directory", {"prog", "-nogui", "@adir"}, "Failed to read full contents of 'adir'"},
        {"through -response",
         {"prog", "-nogui", "-response", "open-eof.rsp"},
         "Quotes unclosed in response file 'open-eof.rsp'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        M_SetArgs(c.line);
        EXPECT_EXIT(M_ExpandResponseFiles(), testing::ExitedWithCode(255), testing::HasSubstr(c.message));
    }
}

}  // namespace
