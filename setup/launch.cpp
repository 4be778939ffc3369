// The launcher. A launch runs in these steps, each of which may fail with a message box
// while the windows stay open:
//   LAUNCH_Begin   - stale launch directories removed, a private directory made in the
//                    first place that can hold one, the response file created in it
//   LAUNCH_AddLine, LAUNCH_AddOwnArguments - lines written; one the game would not
//                    read as written is refused (and not written)
//   LAUNCH_Start   - the file closed; the game started unless a line was refused or
//                    the file is incomplete
//   LAUNCH_Wait    - the game waited for; the response file and directory removed
#include "launch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "d_mode.h"
#include "i_platform.h"
#include "m_argv.h"
#include "m_config.h"
#include "ts_desktop.h"
#include "ts_screen.h"
#include "ts_window.h"
#include "ts_window_action.h"

namespace {

constexpr char RESPONSE_FILE_NAME[] = "larkspir.rsp";
// Followed by this process's id, a dash and mkdtemp's six characters.
constexpr char LAUNCH_DIR_PREFIX[] = "tamber-launch-";
constexpr char OPEN_ERROR[] = "Error opening response file";
constexpr char TEMP_MAIN_CONFIG[] = "tmp.cfg";
constexpr char TEMP_EXTRA_CONFIG[] = "extratmp.cfg";

// Where a launch directory may go, in the order tried.
std::vector<std::string> LaunchDirPlaces() {
    std::vector<std::string> places;
    for (const char *name : {"TEMP", "TMPDIR"}) {
        if (std::optional<std::string> dir = M_EnvLookup(name); dir && !dir->empty()) {
            places.push_back(*dir);
        }
    }
    places.push_back("/tmp");
    places.push_back(".");
    return places;
}

// The process id in a launch directory's name; empty for any other name.
std::optional<pid_t> LaunchDirOwner(std::string_view name) {
    if (!name.starts_with(LAUNCH_DIR_PREFIX)) {
        return std::nullopt;
    }
    name.remove_prefix(std::strlen(LAUNCH_DIR_PREFIX));
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-') {
        return std::nullopt;
    }
    return pid;
}

void RemoveLaunchDir(const std::string &dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// Removes this user's launch directories in place whose process no longer runs (ended
// or killed during its launch); those of running programs, this one's included, stay.
void RemoveStaleLaunchDirs(const std::string &place) {
    DIR *dir = opendir(place.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent *entry = readdir(dir)) {
        const std::optional<pid_t> owner = LaunchDirOwner(entry->d_name);
        struct stat info;
        if (owner && kill(*owner, 0) != 0 && errno == ESRCH &&
            fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == geteuid()) {
            stale.push_back(M_StringJoin(place, DIR_SEPARATOR_S, entry->d_name));
        }
    }
    closedir(dir);
    for (const std::string &path : stale) {
        RemoveLaunchDir(path);
    }
}

// The response file could not be made or written: said, with the lines of details,
// on stderr and in a box.
void ShowOpenError(const std::string &details) {
    std::fprintf(stderr, "%s\n%s\n", OPEN_ERROR, details.c_str());
    TS_MessageBox(nullptr, "%s\n%s", OPEN_ERROR, details.c_str());
}

// The details of a file that could not be made or written.
std::string FileError(const std::string &path, int error) {
    return M_StringJoin(path, "\n", std::strerror(error));
}

// A new directory only this user can enter, so nobody can plant a file or a link
// under the names the launch uses, in the first place that can hold one. Empty when
// none can, with a box naming each place tried and why.
std::optional<std::string> MakeLaunchDir() {
    std::string failures;
    for (const std::string &place : LaunchDirPlaces()) {
        RemoveStaleLaunchDirs(place);
        std::string pattern =
            M_StringJoin(place, DIR_SEPARATOR_S, LAUNCH_DIR_PREFIX, std::to_string(getpid()), "-XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) {
            return pattern;
        }
        failures += M_StringJoin("\n", place, ": ", std::strerror(errno));
    }
    ShowOpenError(M_StringJoin("No private directory could be made in any of:", failures));
    return std::nullopt;
}

// Creates a file that must not exist yet, readable and writable by this user alone.
FileHandle CreateExclusive(const std::string &path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE *stream = fdopen(fd, "w");
    if (stream == nullptr) {
        close(fd);
        return nullptr;
    }
    return FileHandle(stream);
}

// The response file in an existing directory; null (the box shown) when it cannot be
// created.
std::unique_ptr<LaunchContext> BeginIn(const std::string &dir, bool owns_dir) {
    auto context = std::make_unique<LaunchContext>();
    context->dir = dir;
    context->owns_dir = owns_dir;
    context->path = M_StringJoin(dir, DIR_SEPARATOR_S, RESPONSE_FILE_NAME);
    context->stream = CreateExclusive(context->path);
    if (context->stream == nullptr) {
        ShowOpenError(FileError(context->path, errno));
        return nullptr;
    }
    return context;
}

constexpr char WHITE_SPACE[] = " \t\n\v\f\r";

bool HoldsWhiteSpace(std::string_view text) {
    return text.find_first_of(WHITE_SPACE) != std::string_view::npos;
}

bool IsWhiteSpace(char c) {
    return std::string_view(WHITE_SPACE).find(c) != std::string_view::npos;
}

// True when the game reads the line to its end as one line: it holds no line break,
// and every item that opens with a double quote closes it.
bool ReadsWhole(std::string_view line) {
    if (line.find('\n') != std::string_view::npos) {
        return false;
    }
    std::size_t k = 0;
    while (k < line.size()) {
        if (line[k] == '"') {
            const std::size_t close = line.find('"', k + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            k = close + 1;
        } else if (IsWhiteSpace(line[k])) {
            ++k;
        } else {
            // A bare item runs to the next white space; quotes inside it are plain.
            k = std::min(line.find_first_of(WHITE_SPACE, k), line.size());
        }
    }
    return true;
}

void WriteLine(LaunchContext &context, const std::string &line) {
    if (std::fprintf(context.stream.get(), "%s\n", line.c_str()) < 0 && context.write_error == 0) {
        context.write_error = errno;
    }
}

void Refuse(LaunchContext &context, std::string_view text) {
    if (!context.refused) {
        context.refused = std::string(text);
    }
}

void ShowUnquotable(const char *what, const std::string &text) {
    TS_MessageBox(nullptr,
                  "This %s cannot be passed to the game,\nas it holds a double quote or a line\nbreak:\n\n%s",
                  what, text.c_str());
}

// The game sits in this program's directory: myargv[0] up to its last separator.
std::string GamePath() {
    const std::string &self = myargv.empty() ? std::string() : myargv[0];
    const std::string_view file_name = M_FileNamePart(self);
    return M_StringJoin(std::string_view(self).substr(0, self.size() - file_name.size()),
                        GetGameExecutable());
}

// Removes the response file, and the directory when the context owns it.
void RemoveResponseFile(const LaunchContext &context) {
    M_RemoveFile(context.path);
    if (context.owns_dir) {
        RemoveLaunchDir(context.dir);
    }
}

// Closes the response file; false (the box shown) when it was not written whole (a
// full disk, say): the game would read a file cut short.
bool CloseResponseFile(LaunchContext &context) {
    std::FILE *stream = context.stream.release();
    const bool written = std::ferror(stream) == 0;
    if (std::fclose(stream) == 0 && written) {
        return true;
    }
    ShowOpenError(FileError(context.path, context.write_error != 0 ? context.write_error : errno));
    return false;
}

}  // namespace

std::unique_ptr<LaunchContext> LAUNCH_Begin() {
    const std::optional<std::string> dir = MakeLaunchDir();
    if (!dir) {
        return nullptr;
    }
    std::unique_ptr<LaunchContext> context = BeginIn(*dir, true);
    if (context == nullptr) {
        RemoveLaunchDir(*dir);
    }
    return context;
}

void LAUNCH_AddLine(LaunchContext &context, const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list copy;
    va_copy(copy, args);
    std::string line(static_cast<std::size_t>(std::max(std::vsnprintf(nullptr, 0, format, copy), 0)), '\0');
    va_end(copy);
    std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    if (ReadsWhole(line)) {
        WriteLine(context, line);
    } else {
        Refuse(context, line);
    }
}

void LAUNCH_AddOwnArguments(LaunchContext &context) {
    for (int i = 1; i < myargc; ++i) {
        if (const std::optional<std::string> line = LAUNCH_ArgumentLine(myargv[i])) {
            WriteLine(context, *line);
        } else {
            Refuse(context, myargv[i]);
        }
    }
}

bool LAUNCH_Start(LaunchContext &context) {
    bool startable = CloseResponseFile(context);
    if (startable && context.refused) {
        ShowUnquotable("argument", *context.refused);
        startable = false;
    }
    if (startable) {
        const std::string game = GamePath();
        // The game has the terminal to itself while it runs; LAUNCH_Wait takes it back.
        TS_SuspendScreen();
        const StartedProgram started = I_StartProgram(game, M_StringJoin("@", context.path));
        if (started.error != 0) {
            std::fprintf(stderr, "Failed to start %s: %s\n", game.c_str(), std::strerror(started.error));
            TS_ResumeScreen();
            TS_MessageBox(nullptr, "Failed to start the game\n%s\n%s", game.c_str(),
                          std::strerror(started.error));
            startable = false;
        }
        context.process = started.process;
    }
    if (!startable) {
        RemoveResponseFile(context);
    }
    return startable;
}

int LAUNCH_Wait(std::unique_ptr<LaunchContext> context) {
    const int status = I_WaitProgram(context->process);
    TS_ResumeScreen();
    RemoveResponseFile(*context);
    return status;
}

int LAUNCH_Run(std::unique_ptr<LaunchContext> context) {
    return LAUNCH_Start(*context) ? LAUNCH_Wait(std::move(context)) : -1;
}

std::optional<std::string> LAUNCH_ArgumentLine(std::string_view argument) {
    if (argument.empty() || HoldsWhiteSpace(argument)) {
        if (!FitsInQuotes(argument)) {
            return std::nullopt;
        }
        return M_StringJoin("\"", argument, "\"");
    }
    // A bare item that opens with a quote would be read as a quoted one.
    if (argument.front() == '"') {
        return std::nullopt;
    }
    return std::string(argument);
}

bool FitsInQuotes(std::string_view text) {
    return text.find_first_of("\"\n") == std::string_view::npos;
}

void RefuseUnquotablePath(const std::string &path) {
    ShowUnquotable("path", path);
}

bool LAUNCH_OpenFolder(const std::string &path, std::string &reason) {
    return I_OpenFolder(path, reason);
}

void LAUNCH_TestControls() {
    // The copies sit beside the response file in the launch's private directory, and
    // are created here first so that saving never writes through a planted name.
    const std::optional<std::string> dir = MakeLaunchDir();
    if (!dir) {
        return;
    }
    // The copies' paths are written into the response file between quotes.
    if (!FitsInQuotes(*dir)) {
        RemoveLaunchDir(*dir);
        RefuseUnquotablePath(*dir);
        return;
    }
    TS_Window *box = TS_MessageBox("Starting Zarn", "Starting Zarn to test the\nsettings.  Please wait.");
    // Shown now: nothing is redrawn while the game runs.
    TS_DrawDesktop();

    const std::string main_path = M_StringJoin(*dir, DIR_SEPARATOR_S, TEMP_MAIN_CONFIG);
    const std::string extra_path = M_StringJoin(*dir, DIR_SEPARATOR_S, TEMP_EXTRA_CONFIG);
    std::unique_ptr<LaunchContext> context;
    std::vector<ConfigSaveFailure> failures_to_save;
    // The game is not started on copies that could not be written whole.
    const std::string *unmade = CreateExclusive(main_path) == nullptr    ? &main_path
                                : CreateExclusive(extra_path) == nullptr ? &extra_path
                                                                         : nullptr;
    if (unmade != nullptr) {
        ShowOpenError(FileError(*unmade, errno));
    } else if (!M_SaveConfigFilesAs(main_path, extra_path, &failures_to_save)) {
        ShowOpenError(M_StringJoin(failures_to_save[0].path, "\n", failures_to_save[0].reason));
    } else {
        context = BeginIn(*dir, false);
    }
    if (context != nullptr) {
        LAUNCH_AddLine(*context, "-testcontrols");
        LAUNCH_AddLine(*context, "-config \"%s\"", main_path.c_str());
        LAUNCH_AddLine(*context, "-extraconfig \"%s\"", extra_path.c_str());
        LAUNCH_Run(std::move(context));
    }

    // Any failure's box was opened over the "Starting Zarn" box, which goes now.
    TS_CloseWindow(box);
    M_RemoveFile(main_path);
    M_RemoveFile(extra_path);
    RemoveLaunchDir(*dir);
}

TS_WindowAction *NewTestControlsAction() {
    TS_WindowAction *action = TS_NewWindowAction('t', "Test");
    TS_SignalConnect(
        action, "pressed", [](TS_Widget *, void *) { LAUNCH_TestControls(); }, nullptr);
    return action;
}

bool SaveConfigOrShowFailure() {
    std::vector<ConfigSaveFailure> failures;
    if (M_SaveConfigFiles(&failures)) {
        return true;
    }
    std::string text;
    for (const ConfigSaveFailure &failure : failures) {
        text += M_StringJoin(text.empty() ? "" : "\n\n", "Failed to save configuration file\n", failure.path,
                             "\n", failure.reason);
    }
    TS_MessageBox(nullptr, "%s", text.c_str());
    return false;
}

void LAUNCH_SaveAndRun(const std::vector<std::string> &lines) {
    // The configuration is saved first, with the windows open, so that a failure can be
    // shown and nothing started; the game is started before the windows close, so that
    // a game that cannot start is shown too.
    if (!SaveConfigOrShowFailure()) {
        return;
    }
    std::unique_ptr<LaunchContext> context = LAUNCH_Begin();
    if (context == nullptr) {
        return;
    }
    for (const std::string &line : lines) {
        LAUNCH_AddLine(*context, "%s", line.c_str());
    }
    LAUNCH_AddOwnArguments(*context);
    if (!LAUNCH_Start(*context)) {
        return;
    }
    TS_ShutdownDesktop();
    LAUNCH_Wait(std::move(context));
    std::exit(0);
}

void LAUNCH_SaveAndLaunch() {
    LAUNCH_SaveAndRun({});
}
