#include "launch.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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
constexpr char LAUNCH_DIR_PATTERN[] = "tamber-launch-XXXXXX";
constexpr char OPEN_ERROR[] = "Error opening response file";
constexpr char TEMP_MAIN_CONFIG[] = "tmp.cfg";
constexpr char TEMP_EXTRA_CONFIG[] = "extratmp.cfg";

// The directory that holds each launch's private directory.
std::string TempBaseDir() {
    std::optional<std::string> temp = M_EnvLookup("TEMP");
    return temp && !temp->empty() ? *temp : std::string(".");
}

// A new directory only this user can enter, so nobody can plant a file or a link
// under the names the launch uses; empty when it cannot be made.
std::optional<std::string> MakeLaunchDir() {
    std::string pattern = M_StringJoin(TempBaseDir(), DIR_SEPARATOR_S, LAUNCH_DIR_PATTERN);
    if (mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    return pattern;
}

void RemoveLaunchDir(const std::string &dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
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

// The response file in an existing directory; null when it cannot be created.
std::unique_ptr<LaunchContext> BeginIn(const std::string &dir, bool owns_dir) {
    auto context = std::make_unique<LaunchContext>();
    context->dir = dir;
    context->owns_dir = owns_dir;
    context->path = M_StringJoin(dir, DIR_SEPARATOR_S, RESPONSE_FILE_NAME);
    context->stream = CreateExclusive(context->path);
    if (context->stream == nullptr) {
        return nullptr;
    }
    return context;
}

// The launch flows cannot go on without a response file; their settings are saved.
[[noreturn]] void ExitWithOpenError() {
    std::fprintf(stderr, "%s\n", OPEN_ERROR);
    std::exit(-1);
}

bool HoldsWhiteSpace(std::string_view text) {
    return text.find_first_of(" \t\n\v\f\r") != std::string_view::npos;
}

// The game sits in this program's directory: myargv[0] up to its last separator.
std::string GamePath() {
    const std::string &self = myargv.empty() ? std::string() : myargv[0];
    const std::string_view file_name = M_FileNamePart(self);
    return M_StringJoin(std::string_view(self).substr(0, self.size() - file_name.size()),
                        GetGameExecutable());
}

// Closes the response file and, when it was written whole, starts the game and waits
// for it; the response file (and the directory the context owns) is removed either way.
// Empty when a write or the close failed (a full disk, say): the game would have read
// a file cut short.
std::optional<int> RunLaunch(std::unique_ptr<LaunchContext> context) {
    std::FILE *stream = context->stream.release();
    const bool written = std::ferror(stream) == 0;
    const bool closed = std::fclose(stream) == 0;
    std::optional<int> result;
    if (written && closed) {
        // The game has the terminal to itself while it runs.
        TS_SuspendScreen();
        result = I_RunProgram(GamePath(), M_StringJoin("@", context->path));
        TS_ResumeScreen();
    }
    M_RemoveFile(context->path);
    if (context->owns_dir) {
        RemoveLaunchDir(context->dir);
    }
    return result;
}

}  // namespace

std::unique_ptr<LaunchContext> LAUNCH_Begin() {
    std::optional<std::string> dir = MakeLaunchDir();
    std::unique_ptr<LaunchContext> context = dir ? BeginIn(*dir, true) : nullptr;
    if (context == nullptr) {
        if (dir) {
            RemoveLaunchDir(*dir);
        }
        ExitWithOpenError();
    }
    return context;
}

void LAUNCH_AddLine(LaunchContext &context, const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(context.stream.get(), format, args);
    va_end(args);
    std::fputc('\n', context.stream.get());
}

void LAUNCH_AddOwnArguments(LaunchContext &context) {
    for (int i = 1; i < myargc; ++i) {
        const std::string &arg = myargv[i];
        if (arg.empty() || HoldsWhiteSpace(arg)) {
            LAUNCH_AddLine(context, "\"%s\"", arg.c_str());
        } else {
            LAUNCH_AddLine(context, "%s", arg.c_str());
        }
    }
}

int LAUNCH_Run(std::unique_ptr<LaunchContext> context) {
    const std::optional<int> result = RunLaunch(std::move(context));
    if (!result) {
        ExitWithOpenError();
    }
    return *result;
}

bool FitsInQuotes(std::string_view text) {
    return text.find_first_of("\"\n") == std::string_view::npos;
}

void RefuseUnquotablePath(const std::string &path) {
    TS_MessageBox(
        nullptr,
        "This path cannot be passed to the game,\nas it holds a double quote or a line\nbreak:\n\n%s",
        path.c_str());
}

bool LAUNCH_OpenFolder(const std::string &path) {
    return I_OpenFolder(path);
}

void LAUNCH_TestControls() {
    // The copies' paths are written into the response file between quotes.
    const std::string base_dir = TempBaseDir();
    if (!FitsInQuotes(base_dir)) {
        RefuseUnquotablePath(base_dir);
        return;
    }
    TS_Window *box = TS_MessageBox("Starting Zarn", "Starting Zarn to test the\nsettings.  Please wait.");
    // Shown now: nothing is redrawn while the game runs.
    TS_DrawDesktop();

    // The copies sit beside the response file in the launch's private directory, and
    // are created here first so that saving never writes through a planted name.
    std::optional<std::string> dir = MakeLaunchDir();
    std::unique_ptr<LaunchContext> context;
    std::string main_path;
    std::string extra_path;
    if (dir) {
        main_path = M_StringJoin(*dir, DIR_SEPARATOR_S, TEMP_MAIN_CONFIG);
        extra_path = M_StringJoin(*dir, DIR_SEPARATOR_S, TEMP_EXTRA_CONFIG);
        // The game is not started on copies that could not be written whole.
        if (CreateExclusive(main_path) != nullptr && CreateExclusive(extra_path) != nullptr &&
            M_SaveConfigFilesAs(main_path, extra_path)) {
            context = BeginIn(*dir, false);
        }
    }
    bool written = false;
    if (context != nullptr) {
        LAUNCH_AddLine(*context, "-testcontrols");
        LAUNCH_AddLine(*context, "-config \"%s\"", main_path.c_str());
        LAUNCH_AddLine(*context, "-extraconfig \"%s\"", extra_path.c_str());
        written = RunLaunch(std::move(context)).has_value();
    }

    TS_CloseWindow(box);
    if (dir) {
        M_RemoveFile(main_path);
        M_RemoveFile(extra_path);
        RemoveLaunchDir(*dir);
    }
    if (!written) {
        // Ending the program here would throw the user's unsaved edits away.
        TS_MessageBox(nullptr, "%s", OPEN_ERROR);
    }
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

void LAUNCH_SaveAndLaunch() {
    if (!SaveConfigOrShowFailure()) {
        return;
    }
    TS_ShutdownDesktop();
    std::unique_ptr<LaunchContext> context = LAUNCH_Begin();
    LAUNCH_AddOwnArguments(*context);
    LAUNCH_Run(std::move(context));
    std::exit(0);
}
