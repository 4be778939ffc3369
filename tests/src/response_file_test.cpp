/*
 * Checks how "@file" arguments, and the file named after "-response", are expanded into the
 * program's argument list. Most tests write small files, set a line with M_SetArgs, call
 * M_ExpandResponseFiles and compare the globals myargv and myargc, so the files must exist before
 * the call. One test drives M_ExpandResponseFilesIn instead, with a reader backed by a map, and
 * gets errors back as values. The death tests run the form that ends the program in a child
 * process and check its exit status and message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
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
        // The program name stays in entry 0, so the expected line is "prog" followed by the file's
        // tokens. A file without tokens removes the "@" argument altogether and leaves a count of
        // 1.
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
    // The capture has to start before the expansion, which prints the name of the file without its
    // "@".
    testing::internal::CaptureStdout();
    M_ExpandResponseFiles();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Found response file warp.rsp!\n");
    EXPECT_EQ(myargv, (Args{"prog", "-nogui", "-warp", "1", "1", "-skill", "3"}));
}

// A command line and what expanding its response files makes of it.
struct Expansion {
    // Needs at least two entries, because ExpectExpansions labels its trace with entry 1.
    Args line;
    Args expected;
};

// Files named in the lines must be written before this is called: a missing one would end the
// whole test program, not just fail a case.
void ExpectExpansions(std::span<const Expansion> cases) {
    for (const Expansion &c : cases) {
        SCOPED_TRACE(c.line[1]);
        M_SetArgs(c.line);
        M_ExpandResponseFiles();
        EXPECT_EQ(myargv, c.expected);
    }
}

// "-response" and its file name are two entries, and "-_" takes the place of the first. With the
// three tokens of r.txt, the four entries of the first case become six. The parameter is
// recognised in upper case as well.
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
    // Here the reference is the file's first token, so it lands in the entry that "@first.rsp"
    // held and stays as plain text. In second.rsp it lands one entry later, where the scan still
    // meets it.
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

    // The 97 tokens fill entries 1 to 97 and leave entry 98 for "-last", which again makes 99 in
    // all.
    WriteFile("97.rsp", NumberedArgs(97));
    M_SetArgs({"prog", "@97.rsp", "-last"});
    M_ExpandResponseFiles();
    EXPECT_EQ(myargc, 99);
    EXPECT_EQ(myargv.back(), "-last");
}

// Response files named on purpose may be pipes: they are read to their end.
TEST(ResponseFile, PipesAreReadWhole) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "-warp 1 1\n" + NumberedArgs(90);
    // The text is written before anyone reads, so it must fit into the pipe's buffer. It is small
    // enough: 10 bytes for the first line and 350 for the numbered arguments.
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The reader sees the end of the data only once the write end is closed. Left open, reading to
    // the end would block.
    close(fds[1]);
    M_SetArgs({"prog", "@/dev/fd/" + std::to_string(fds[0])});
    M_ExpandResponseFiles();
    close(fds[0]);
    // "prog", three tokens from the first line and 90 numbered ones make 94.
    ASSERT_EQ(myargc, 94);
    EXPECT_EQ(myargv[1], "-warp");
    EXPECT_EQ(myargv.back(), "a89");
}

// Files that include themselves or each other end at a limit. The core reports the
// error that the program would end with, with the line as expanded before it.
TEST(ResponseFile, CoreReportsErrorsInsteadOfEnding) {
    const std::map<std::string, std::string> files = {
        {"self", "x @self"},        {"a", "-a @b"},    {"b", "-b @a"}, {"resp", "-response resp"},
        {"open", "\"never closed"}, {"ok", "-warp 2"},
    };
    // Only names in the map can be read. "dir" plays a file that is there but cannot be read, and
    // other names count as missing.
    const ResponseFileReader read = [&](const std::string &name) {
        const auto found = files.find(name);
        if (found == files.end()) {
            return ResponseFileText{name == "dir" ? ResponseFileText::UNREADABLE : ResponseFileText::MISSING,
                                    ""};
        }
        return ResponseFileText{ResponseFileText::READ, found->second};
    };
    // In the "@a" case, entry 1 holds "@a", entry 2 then "@b", entry 3 "@a" again, so "@b" falls
    // on even entries. Expanding the one in entry 98 would make 100 arguments, one more than
    // allowed, and so the error names "b".
    const struct {
        Args line;
        ResponseFileError error;
        // The file at fault, or empty when the expansion succeeds.
        std::string file;
    } cases[] = {
        {{"prog", "@ok"}, ResponseFileError::NONE, ""},
        {{"prog", "@self"}, ResponseFileError::TOO_MANY_AFTER, "self"},
        {{"prog", "@a"}, ResponseFileError::TOO_MANY_AFTER, "b"},
        {{"prog", "-response", "resp"}, ResponseFileError::TOO_MANY_AFTER, "resp"},
        {{"prog", "@ok", "@open"}, ResponseFileError::UNCLOSED_QUOTE, "open"},
        {{"prog", "@missing"}, ResponseFileError::MISSING_FILE, "missing"},
        {{"prog", "@dir"}, ResponseFileError::UNREADABLE, "dir"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line[1]);
        const ResponseExpansion result = M_ExpandResponseFilesIn(c.line, read);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.file, c.file);
        // The size is checked for failed expansions too: a file that includes itself must be
        // stopped before the line grows past the limit.
        EXPECT_LE(result.args.size(), 100u);
    }
    // "@ok" is already expanded when "@open" fails, so its two tokens are kept and the failing
    // argument is still there as it was written.
    const ResponseExpansion partial = M_ExpandResponseFilesIn({"prog", "@ok", "@open"}, read);
    EXPECT_EQ(partial.args, (Args{"prog", "-warp", "2", "@open"}));
}

TEST(ResponseFileDeathTest, MissingFileExitsWithStatusOne) {
    M_SetArgs({"prog", "-nogui", "@missing.rsp"});
    // EXPECT_EXIT matches only what the child writes to stderr. This message goes to stdout, so
    // the child sends that to a file, which is complete once the child has exited and can then be
    // read here.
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
    // A quote has to be closed on the line it was opened on; the closing one on the next line does
    // not count.
    WriteFile("open-eol.rsp", "-a \"closed on\nthe next line\"");
    // With "prog" in front and "-nogui" behind, 99 tokens make 101 arguments and 98 make 100, both
    // over the limit of 99. The file with 100 tokens is too long by itself and gets a message of
    // its own.
    WriteFile("99.rsp", NumberedArgs(99));
    WriteFile("100.rsp", NumberedArgs(100));
    WriteFile("98.rsp", NumberedArgs(98));
    WriteFile("small.rsp", "-a");
    std::filesystem::create_directory("adir");
    WriteFile("huge.rsp", "-a\n");
    // One byte over the limit of 1 MiB. The file is extended without writing its contents out.
    std::filesystem::resize_file("huge.rsp", 1024 * 1024 + 1);

    // Entries 0 to 99 are taken before "@small.rsp" is added, which puts it at position 100. The
    // line is too long before the file adds anything.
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
        {"over 1 MiB", {"prog", "-nogui", "@huge.rsp"}, "Failed to read full contents of 'huge.rsp'"},
        {"over 1 MiB through a pipe",
         {"prog", "-nogui", "@/dev/fd/3"},
         "Failed to read full contents of '/dev/fd/3'"},
        {"through -response",
         {"prog", "-nogui", "-response", "open-eof.rsp"},
         "Quotes unclosed in response file 'open-eof.rsp'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        M_SetArgs(c.line);
        EXPECT_EXIT(
            {
                // fd 3: a pipe holding 1 MiB and one byte, fed by a child as it is read.
                int fds[2];
                if (pipe(fds) != 0 || dup2(fds[0], 3) != 3 || fork() == 0) {
                    // Without a reader left, a write ends this feeder.
                    close(fds[0]);
                    close(3);
                    const std::string block(4096, 'x');
                    // 256 blocks of 4096 bytes are 1048576, and the last pass writes a single
                    // byte, 1048577 in all.
                    for (int i = 0; i <= 256; ++i) {
                        if (write(fds[1], block.data(), i < 256 ? block.size() : 1) < 0) {
                            break;
                        }
                    }
                    // _exit skips the exit handlers and the buffered output copied by fork, and
                    // keeps the feeder from running on into the expansion below.
                    _exit(0);
                }
                close(fds[1]);
                M_ExpandResponseFiles();
            },
            testing::ExitedWithCode(255), testing::HasSubstr(c.message));
    }
}

}  // namespace
