// The command line: parameter searches, response files, dropped files and the
// executable's name and directory. Every change to the arguments goes through
// InstallArgs, so myargc always equals myargv.size().

#include "m_argv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "d_iwad.h"
#include "i_platform.h"
#include "i_system.h"
#include "m_misc.h"

namespace {

std::vector<std::string> args;
int arg_count = 0;
std::string executable_dir = std::string(".") + DIR_SEPARATOR_S;

// A response file's new argument vector holds at most this many entries.
constexpr int MAX_ARGS = 100;

void InstallArgs(std::vector<std::string> new_args) {
    args = std::move(new_args);
    arg_count = static_cast<int>(args.size());
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The whole content of an open stream of the given length; fatal when it falls short.
std::string ReadWholeStream(std::FILE *file, long length, const std::string &filename) {
    if (length < 0) {
        I_Error("Failed to read full contents of '%s'", filename.c_str());
    }
    // Read in pieces rather than trusting the length for one allocation: a stream that
    // is not a regular file may report a length it cannot deliver.
    std::string text;
    char chunk[65536];
    while (text.size() < static_cast<std::size_t>(length)) {
        const std::size_t wanted = std::min(sizeof(chunk), static_cast<std::size_t>(length) - text.size());
        const std::size_t got = std::fread(chunk, 1, wanted, file);
        if (got == 0) {
            I_Error("Failed to read full contents of '%s'", filename.c_str());
        }
        text.append(chunk, got);
    }
    return text;
}

// Replaces the argument at position by the arguments in the file.
void InsertResponseFile(int position, const std::string &filename) {
    FileHandle file = M_OpenFile(filename, "rb");
    if (!file) {
        std::printf("\nNo such response file!");
        std::fflush(stdout);
        std::exit(1);
    }
    std::printf("Found response file %s!\n", filename.c_str());

    const std::string text = ReadWholeStream(file.get(), M_StreamLength(file.get()), filename);
    file.reset();

    if (position >= MAX_ARGS) {
        I_Error("Too many arguments up to the response file!");
    }

    std::vector<std::string> new_args;
    new_args.reserve(MAX_ARGS);
    // Copied, not moved: an error below must still see the whole current line ("-nogui").
    for (int i = 0; i < position; ++i) {
        new_args.push_back(args[i]);
    }

    std::size_t k = 0;
    while (k < text.size()) {
        if (IsSpace(text[k])) {
            ++k;
            continue;
        }
        std::string token;
        if (text[k] == '"') {
            const std::size_t start = k + 1;
            std::size_t end = start;
            while (end < text.size() && text[end] != '"' && text[end] != '\n') {
                ++end;
            }
            if (end >= text.size() || text[end] == '\n') {
                I_Error("Quotes unclosed in response file '%s'", filename.c_str());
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
        if (new_args.size() >= static_cast<std::size_t>(MAX_ARGS)) {
            I_Error("Too many arguments in the response file!");
        }
        new_args.push_back(std::move(token));
    }

    const int following = arg_count - position - 1;
    if (static_cast<int>(new_args.size()) + following > MAX_ARGS - 1) {
        I_Error("Too many arguments following the response file!");
    }
    for (int i = position + 1; i < arg_count; ++i) {
        new_args.push_back(args[i]);
    }
    InstallArgs(std::move(new_args));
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
    int kind;
    int position;
};

bool IsDroppedFilePath(const std::string &arg) {
    return arg.size() >= 3 && arg[0] != '-' && arg[0] != '@' && I_IsAbsolutePath(arg);
}

// True when the file starts like a recorded demo (its version and skill bytes).
bool HasDemoHeader(const std::string &path) {
    FileHandle file = M_OpenFile(path, "rb");
    if (!file) {
        return false;
    }
    unsigned char header[12];
    if (std::fread(header, 1, sizeof(header), file.get()) != sizeof(header)) {
        return false;
    }
    if (header[0] <= 4 && header[1] <= 9 && header[2] <= 99) {
        return true;
    }
    const bool known_version = (header[0] >= 104 && header[0] <= 109) || header[0] == 111;
    return known_version && header[1] <= 5 && header[2] <= 9 && header[3] <= 99;
}

}  // namespace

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
    new_args[0] = I_ProgramPath(new_args[0]);
    InstallArgs(std::move(new_args));
}

void M_SetArgs(std::vector<std::string> new_args) {
    InstallArgs(std::move(new_args));
}

int M_FindParameter(std::string_view name) {
    return M_FindParameterWithArgs(name, 0);
}

int M_FindParameterWithArgs(std::string_view name, int num_args) {
    for (int i = 1; i < arg_count - num_args; ++i) {
        if (M_StringEqualIgnoreCase(args[i], name)) {
            return i;
        }
    }
    return 0;
}

bool M_HasParameter(std::string_view name) {
    return M_FindParameter(name) > 0;
}

void M_ExpandResponseFiles() {
    for (int i = 1; i < arg_count; ++i) {
        if (!args[i].empty() && args[i][0] == '@') {
            InsertResponseFile(i, args[i].substr(1));
        }
    }

    for (;;) {
        const int p = M_FindParameterWithArgs("-response", 1);
        if (p == 0) {
            break;
        }
        args[p] = "-_";
        InsertResponseFile(p + 1, args[p + 1]);
    }
}

void M_ExpandDroppedFiles() {
    if (arg_count < 2) {
        return;
    }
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
        if (!found_iwad && IsIwadName(base)) {
            kind = DROPPED_IWAD;
            found_iwad = true;
        } else if (M_HasSuffix(base, ".wad")) {
            kind = DROPPED_MERGE;
        } else if (M_HasSuffix(base, ".lmp")) {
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
            entries.push_back({parameter.parameter, parameter.kind - 1, 0});
        }
    }

    std::sort(entries.begin(), entries.end(), [](const DroppedEntry &a, const DroppedEntry &b) {
        return a.kind != b.kind ? a.kind < b.kind : a.position < b.position;
    });

    std::vector<std::string> new_args;
    new_args.push_back(std::move(args[0]));
    for (DroppedEntry &entry : entries) {
        new_args.push_back(std::move(entry.text));
    }
    InstallArgs(std::move(new_args));
}

void M_FindExecutableDir() {
    executable_dir = M_ParentDir(args.empty() ? "" : args[0]) + DIR_SEPARATOR_S;
}

std::string M_ExecutableFileName() {
    return std::string(M_FileNamePart(args.empty() ? "" : args[0]));
}
