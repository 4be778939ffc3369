/*
 * Looks up, starts and waits for other programs, turns paths into file URLs and back, and reads
 * the environment for PATH and the data directories. Nothing is kept between calls. The process
 * number that I_StartProgram returns goes to I_WaitProgram, which collects the child's exit
 * status. I_OpenFolder builds on I_ProgramPath to find the opener and on I_FileURL to name the
 * folder.
 */
#include <SDL.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "i_platform.h"
#include "m_misc.h"

extern char **environ;

namespace {

// A directory can pass the X_OK test too, where it means permission to enter, so only regular
// files count. stat follows links, so a link to a program is accepted.
bool IsExecutableFile(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Takes both letter cases, so 'b' and 'B' both give 11; -1 marks a character that is no hex digit.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string I_ProgramPath(const std::string &argv0) {
    if (argv0.empty() || argv0.find('/') != std::string::npos) {
        return argv0;
    }
    const char *path_env = std::getenv("PATH");
    if (path_env == nullptr) {
        return argv0;
    }
    const std::string path_list = path_env;
    std::size_t start = 0;
    // The test is <= so that an empty entry at the end still counts: with "/bin:" the second round
    // starts at 5, the size, and tries the current directory. After the last entry start is size +
    // 1 and the loop ends.
    while (start <= path_list.size()) {
        std::size_t end = path_list.find(':', start);
        if (end == std::string::npos) {
            end = path_list.size();
        }
        // An empty entry stands for the current directory.
        std::string dir = end > start ? path_list.substr(start, end - start) : std::string(".");
        if (dir.back() != '/') {
            dir += '/';
        }
        const std::string candidate = dir + argv0;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        start = end + 1;
    }
    return argv0;
}

bool I_IsAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

StartedProgram I_StartProgram(const std::string &path, const std::string &argument) {
    // The argument array needs writable char pointers, which the const parameters cannot give, so
    // it points into local copies.
    std::string arg0 = path;
    std::string arg1 = argument;
    char *const args[] = {arg0.data(), arg1.data(), nullptr};

    // What this program has printed so far comes before anything the child prints.
    std::fflush(stdout);
    std::fflush(stderr);

    // glibc's posix_spawn returns only once the child has called exec, with exec's error
    // when that failed.
    pid_t pid;
    // The path is used as it stands, without a search in PATH. The error comes back as the return
    // value; errno is not consulted.
    const int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, args, environ);
    if (error != 0) {
        return {.process = -1, .error = error};
    }
    return {.process = pid, .error = 0};
}

int I_WaitProgram(int process) {
    int status;
    // A signal handler can interrupt the wait before the child has ended; only that case is tried
    // again.
    while (waitpid(process, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A child killed by a signal has no exit status to return.
    if (!WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Percent-encodes everything but the characters that a file URL path may hold as they are.
std::string I_FileURL(const std::string &path) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string url = "file://";
    // The unsigned type keeps bytes above 127 positive, so c >> 4 stays within the 16 digits. A
    // space, 0x20, becomes "%20".
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += HEX[c >> 4];
            url += HEX[c & 0xf];
        }
    }
    return url;
}

std::optional<std::string> I_FileURLPath(const std::string &url) {
    static constexpr std::string_view SCHEME = "file://";
    if (!url.starts_with(SCHEME)) {
        return std::nullopt;
    }
    std::string path;
    for (size_t i = SCHEME.size(); i < url.size(); ++i) {
        if (url[i] != '%') {
            path += url[i];
            continue;
        }
        // Both digits must lie inside the string, so an address ending in "%4" is refused. For
        // "%41" the digits 4 and 1 give 4 * 16 + 1 = 65, the letter A, and i then skips both.
        const int high = i + 2 < url.size() ? HexDigitValue(url[i + 1]) : -1;
        const int low = i + 2 < url.size() ? HexDigitValue(url[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

bool I_IsWritableDir(const std::string &path) {
    return access(path.c_str(), W_OK | X_OK) == 0;
}

bool I_OpenFolder(const std::string &path) {
    // SDL hands the URL to xdg-open in a child and reports success even when there is
    // no opener at all, so look for one first.
    if (I_ProgramPath("xdg-open").find('/') == std::string::npos) {
        return false;
    }
    // A file URL names an absolute path.
    std::error_code ignored;
    // With an error code this call does not throw for a file system error; it returns an empty
    // path, and the path is then used as it was given.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    const std::string full = absolute.empty() ? path : absolute.string();
    return SDL_OpenURL(I_FileURL(full).c_str()) == 0;
}

void I_SetEnv(const std::string &name, const std::string &value) {
    setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> I_DataDirectories() {
    std::vector<std::string> dirs;
    const std::optional<std::string> data_home = M_EnvLookup("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset. With neither XDG_DATA_HOME nor HOME the
    // list has no per-user entry.
    if (data_home && !data_home->empty()) {
        dirs.push_back(*data_home);
    } else if (const std::optional<std::string> home = M_EnvLookup("HOME"); home && !home->empty()) {
        dirs.push_back(*home + "/.local/share");
    }
    std::optional<std::string> data_dirs = M_EnvLookup("XDG_DATA_DIRS");
    if (!data_dirs || data_dirs->empty()) {
        data_dirs = "/usr/local/share:/usr/share";
    }
    for (std::string &dir : M_SplitString(*data_dirs, ':')) {
        if (!dir.empty()) {
            dirs.push_back(std::move(dir));
        }
    }
    return dirs;
}
