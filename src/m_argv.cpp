// The command line: parameter searches, response files, dropped files and the
// executable's name and directory. Every change to the arguments goes through
// InstallArgs, so myargc always equals myargv.size().

#include "m_argv.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "d_iwad.h"
#include "i_platform.h"
#include "i_system.h"
#include "m_misc.h"

namespace {

// The storage behind the public references myargv, myargc and exe_dir.
std::vector<std::string> args;
int arg_count = 0;
std::string executable_dir = std::string(".") + DIR_SEPARATOR_S;

// A response file's new argument vector holds at most this many entries.
constexpr int MAX_ARGS = 100;
// A longer response file is not read ("Failed to read full contents").
constexpr std::size_t MAX_RESPONSE_FILE_SIZE = 1024 * 1024;

// The old strings are destroyed here, so references or pointers to earlier entries must not be
// kept across a change of the line.
void InstallArgs(std::vector<std::string> new_args) {
    args = std::move(new_args);
    arg_count = static_cast<int>(args.size());
}

// The cast matters: isspace is undefined for negative values, which a plain char may hold for
// bytes above 127.
bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Returns the index of the first match that has at least num_args entries after it, else 0. Entry
// 0 is the program and is not searched, so 0 is free to mean "not found". In a line of 3 entries
// with num_args 1 only index 1 is tried: an option at index 2 would lack its value.
int FindInArgs(const std::vector<std::string> &line, std::string_view name, int num_args) {
    for (int i = 1; i < static_cast<int>(line.size()) - num_args; ++i) {
        if (M_StringEqualIgnoreCase(line[i], name)) {
            return i;
        }
    }
    return 0;
}

// Stops an expansion: the error and the file it concerns.
bool Fail(ResponseExpansion &expansion, ResponseFileError error, const std::string &filename) {
    expansion.error = error;
    expansion.file = filename;
    return false;
}

// Splits a response file's text into arguments appended to new_args; false (the
// error set) when a quote is left open or there are too many.
bool Tokenize(const std::string &text, std::vector<std::string> &new_args, ResponseExpansion &expansion,
              const std::string &filename) {
    std::size_t k = 0;
    while (k < text.size()) {
        if (IsSpace(text[k])) {
            ++k;
            continue;
        }
        std::string token;
        // A quote groups words only at the start of an argument, and there is no escape for a
        // quote inside. The text a"b c" gives the two arguments a"b and c", while "" gives one
        // empty argument.
        if (text[k] == '"') {
            const std::size_t start = k + 1;
            const std::size_t end = text.find_first_of("\"\n", start);
            // A quoted argument must close on its own line; the search stops at whichever comes
            // first, quote or newline.
            if (end == std::string::npos || text[end] == '\n') {
                return Fail(expansion, ResponseFileError::UNCLOSED_QUOTE, filename);
            }
            token = text.substr(start, end - start);
            k = end + 1;
        } else {
            const std::size_t start = k;
            while (k < text.size() && !IsSpace(text[k])) {
                ++k;
            }
            token = text.substr(start, k - start);
        }
        // new_args already holds the entries before the response file, so the limit covers those
        // as well as the file's own.
        if (new_args.size() >= static_cast<std::size_t>(MAX_ARGS)) {
            return Fail(expansion, ResponseFileError::TOO_MANY_IN, filename);
        }
        new_args.push_back(std::move(token));
    }
    return true;
}

// Replaces the argument at position by the arguments in the file; false (the error
// set, the line unchanged) when that cannot be done.
bool InsertResponseFile(ResponseExpansion &expansion, int position, const std::string &filename,
                        const ResponseFileReader &read) {
    const ResponseFileText file = read(filename);
    if (file.status == ResponseFileText::MISSING) {
        return Fail(expansion, ResponseFileError::MISSING_FILE, filename);
    }
    if (file.status == ResponseFileText::UNREADABLE) {
        return Fail(expansion, ResponseFileError::UNREADABLE, filename);
    }
    if (position >= MAX_ARGS) {
        return Fail(expansion, ResponseFileError::TOO_MANY_BEFORE, filename);
    }

    std::vector<std::string> &line = expansion.args;
    // The new line is built aside from copies, so that a failure further down leaves the old one
    // whole for the error report.
    std::vector<std::string> new_args(line.begin(), line.begin() + position);
    new_args.reserve(MAX_ARGS);
    if (!Tokenize(file.text, new_args, expansion, filename)) {
        return false;
    }
    const int following = static_cast<int>(line.size()) - position - 1;
    // The finished line may hold at most 99 entries. For position 2 in a line of 5, two entries
    // follow, so the part up to and including the file's arguments may reach 97.
    if (static_cast<int>(new_args.size()) + following > MAX_ARGS - 1) {
        return Fail(expansion, ResponseFileError::TOO_MANY_AFTER, filename);
    }
    // Moving out of the old line is allowed only here, after the last check that can fail.
    new_args.insert(new_args.end(), std::make_move_iterator(line.begin() + position + 1),
                    std::make_move_iterator(line.end()));
    line = std::move(new_args);
    return true;
}

// Kinds of dropped files; a parameter sorts just before the files it introduces.
enum DroppedKind {
    DROPPED_OTHER = 0,
    DROPPED_IWAD_PARAM = 1,
    DROPPED_IWAD = 2,
    DROPPED_MERGE_PARAM = 3,
    DROPPED_MERGE = 4,
    DROPPED_DEH_PARAM = 7,
    DROPPED_DEH = 8,
    DROPPED_DEMO_PARAM = 15,
    DROPPED_DEMO = 16,
};

struct DroppedEntry {
    std::string text;
    // The index on the command line, or 0 for an inserted parameter; it orders entries of the same
    // kind.
    int kind;
    int position;
};

bool IsDroppedFilePath(const std::string &arg) {
    return arg.size() >= 3 && arg[0] != '-' && arg[0] != '@' && I_IsAbsolutePath(arg);
}

// True when the file starts like a recorded demo (its version and skill bytes). Only a
// regular file is read, so a FIFO or device named like a demo never holds up start-up.
bool HasDemoHeader(const std::string &path) {
    constexpr std::size_t HEADER_SIZE = 12;
    const std::optional<std::string> start = M_ReadFileStart(path, HEADER_SIZE);
    // A file shorter than the 12 bytes asked for is no demo, and the tests below may then index
    // the header freely.
    if (!start || start->size() != HEADER_SIZE) {
        return false;
    }
    const auto header = [&](std::size_t i) { return static_cast<unsigned char>((*start)[i]); };
    // Two layouts are accepted. Here the checked fields start at byte 0; in the one below a
    // version number comes first and the fields follow from byte 1. A file starting 109, 2, 1, 1
    // fails here because 109 > 4, but passes below.
    if (header(0) <= 4 && header(1) <= 9 && header(2) <= 99) {
        return true;
    }
    const bool known_version = (header(0) >= 104 && header(0) <= 109) || header(0) == 111;
    return known_version && header(1) <= 5 && header(2) <= 9 && header(3) <= 99;
}

}  // namespace

// Read-only views bound once to the variables above, so readers see each new line without asking
// again.
const std::vector<std::string> &myargv = args;
const int &myargc = arg_count;
const std::string &exe_dir = executable_dir;

void M_InitArgs(int argc, char **argv) {
    std::vector<std::string> new_args;
    for (int i = 0; i < argc; ++i) {
        new_args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    // Entry 0 is the executable path; a program started without one gets an empty one.
    if (new_args.empty()) {
        new_args.emplace_back();
    }
    // A bare name is resolved through PATH now, because M_FindExecutableDir later takes the
    // program's directory from this entry.
    new_args[0] = I_ProgramPath(new_args[0]);
    InstallArgs(std::move(new_args));
}

// Installs the line as given: unlike M_InitArgs it does not resolve entry 0 and does not add one
// to an empty line.
void M_SetArgs(std::vector<std::string> new_args) {
    InstallArgs(std::move(new_args));
}

int M_FindParameter(std::string_view name) {
    return M_FindParameterWithArgs(name, 0);
}

int M_FindParameterWithArgs(std::string_view name, int num_args) {
    return FindInArgs(args, name, num_args);
}

bool M_HasParameter(std::string_view name) {
    return M_FindParameter(name) > 0;
}

ResponseFileText M_ReadResponseFile(const std::string &filename) {
    FileText file = M_ReadUserFile(filename, MAX_RESPONSE_FILE_SIZE);
    // A missing file returns before the "Found" message; one that exists but was refused is
    // announced first and then reported as unreadable.
    if (file.status == FileText::MISSING) {
        return {ResponseFileText::MISSING, ""};
    }
    std::printf("Found response file %s!\n", filename.c_str());
    if (file.status == FileText::REFUSED) {
        return {ResponseFileText::UNREADABLE, ""};
    }
    return {ResponseFileText::READ, std::move(file.text)};
}

// Expands the "@FILE" arguments first, then the "-response FILE" pairs, including pairs that came
// out of a file. It works on its own copy of the line and gets file contents through read, so it
// touches neither the global arguments nor the disk itself. On an error it returns the line as far
// as it was expanded.
ResponseExpansion M_ExpandResponseFilesIn(std::vector<std::string> line, const ResponseFileReader &read) {
    ResponseExpansion expansion;
    expansion.args = std::move(line);
    std::vector<std::string> &current = expansion.args;
    for (int i = 1; i < static_cast<int>(current.size()); ++i) {
        if (!current[i].empty() && current[i][0] == '@' &&
            !InsertResponseFile(expansion, i, current[i].substr(1), read)) {
            return expansion;
        }
    }
    for (;;) {
        const int p = FindInArgs(current, "-response", 1);
        if (p == 0) {
            return expansion;
        }
        // The option is overwritten so that the next search does not find it again. With f holding
        // "-b -c", the line x -response f -a becomes x -_ -b -c -a. A file that names itself this
        // way adds one entry a round until a limit in InsertResponseFile ends it.
        current[p] = "-_";
        if (!InsertResponseFile(expansion, p + 1, current[p + 1], read)) {
            return expansion;
        }
    }
}

void M_ExpandResponseFiles() {
    ResponseExpansion expansion = M_ExpandResponseFilesIn(args, M_ReadResponseFile);
    // An error sees the line as expanded up to the file that failed ("-nogui").
    InstallArgs(std::move(expansion.args));
    const char *file = expansion.file.c_str();
    // No case runs on into the next: I_Error and std::exit do not return.
    switch (expansion.error) {
        case ResponseFileError::NONE:
            return;
        case ResponseFileError::MISSING_FILE:
            std::printf("\nNo such response file!");
            std::fflush(stdout);
            std::exit(1);
        case ResponseFileError::UNREADABLE:
            I_Error("Failed to read full contents of '%s'", file);
        case ResponseFileError::UNCLOSED_QUOTE:
            I_Error("Quotes unclosed in response file '%s'", file);
        case ResponseFileError::TOO_MANY_BEFORE:
            I_Error("Too many arguments up to the response file!");
        case ResponseFileError::TOO_MANY_IN:
            I_Error("Too many arguments in the response file!");
        case ResponseFileError::TOO_MANY_AFTER:
            I_Error("Too many arguments following the response file!");
    }
}

void M_ExpandDroppedFiles() {
    if (arg_count < 2) {
        return;
    }
    // One argument that is not an absolute path leaves the whole line alone, so ordinary options
    // are not reordered.
    for (int i = 1; i < arg_count; ++i) {
        if (!IsDroppedFilePath(args[i])) {
            return;
        }
    }

    bool found_iwad = false;
    bool found_demo = false;
    bool have_kind[DROPPED_DEMO + 1] = {};
    std::vector<DroppedEntry> entries;

    for (int i = 1; i < arg_count; ++i) {
        std::string base(M_FileNamePart(args[i]));
        M_ToLower(base);

        int kind = DROPPED_OTHER;
        // Only the first main data file takes this kind; a later one ending in ".wad" falls to the
        // next test and is merged.
        if (!found_iwad && IsIwadName(base)) {
            kind = DROPPED_IWAD;
            found_iwad = true;
        } else if (M_HasSuffix(base, ".wad")) {
            kind = DROPPED_MERGE;
        } else if (M_HasSuffix(base, ".lmp")) {
            // One demo can be played, so a second one, like a ".lmp" without a demo header, is
            // merged instead.
            if (!found_demo && HasDemoHeader(args[i])) {
                kind = DROPPED_DEMO;
                found_demo = true;
            } else {
                kind = DROPPED_MERGE;
            }
        } else if (M_HasSuffix(base, ".deh") || M_HasSuffix(base, ".bex") || M_HasSuffix(base, ".gvh") ||
                   M_HasSuffix(base, ".kdh")) {
            kind = DROPPED_DEH;
        }
        have_kind[kind] = true;
        entries.push_back({args[i], kind, i});
    }

    static constexpr struct {
        int kind;
        const char *parameter;
    } parameters[] = {
        {DROPPED_IWAD, "-iwad"},
        {DROPPED_MERGE, "-merge"},
        {DROPPED_DEH, "-deh"},
        {DROPPED_DEMO, "-playdemo"},
    };
    for (const auto &parameter : parameters) {
        if (have_kind[parameter.kind]) {
            // Each parameter's kind is one below that of its files, which puts it right before
            // them. Dropping /d/x.deh and then /d/my.wad, where my.wad is no main data file, gives
            // kinds 8 and 4 plus 7 and 3, sorted to -merge /d/my.wad -deh /d/x.deh.
            entries.push_back({parameter.parameter, parameter.kind - 1, 0});
        }
    }

    // std::sort does not keep the order of equal elements, so the position decides within a kind
    // and files stay in the order given. Files of no known kind sort first, without a parameter.
    std::sort(entries.begin(), entries.end(), [](const DroppedEntry &a, const DroppedEntry &b) {
        return a.kind != b.kind ? a.kind < b.kind : a.position < b.position;
    });

    std::vector<std::string> new_args;
    // Entry 0 can be moved out because InstallArgs replaces the whole line below; the entries hold
    // copies of the other arguments.
    new_args.push_back(std::move(args[0]));
    for (DroppedEntry &entry : entries) {
        new_args.push_back(std::move(entry.text));
    }
    InstallArgs(std::move(new_args));
}

void M_FindExecutableDir() {
    // Needs entry 0 as M_InitArgs resolved it. The separator is added here, so a file name can be
    // appended to exe_dir directly.
    executable_dir = M_ParentDir(args.empty() ? "" : args[0]) + DIR_SEPARATOR_S;
}

// The line can be empty after M_SetArgs, so entry 0 is not taken for granted; the name is then
// taken from an empty path.
std::string M_ExecutableFileName() {
    return std::string(M_FileNamePart(args.empty() ? "" : args[0]));
}
