#include "ts_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

extern char **environ;

namespace {

struct Opener {
    pid_t pid;
    std::string url;
};

std::vector<Opener> openers;

}  // namespace

bool TS_StartOpener(const std::string &url) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    // A text-mode browser it might pick must not read our terminal; its own errors
    // still reach standard error.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    std::string argument = url;
    char *args[] = {program.data(), argument.data(), nullptr};
    pid_t pid;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return false;
    }
    openers.push_back({pid, url});
    return true;
}

bool TS_OpenerRunning() {
    return !openers.empty();
}

std::vector<std::string> TS_FailedOpeners() {
    std::vector<std::string> failed;
    std::erase_if(openers, [&](Opener &opener) {
        int status = 0;
        const pid_t result = waitpid(opener.pid, &status, WNOHANG);
        if (result == 0 || (result < 0 && errno == EINTR)) {
            return false;
        }
        // Reaped by someone else (ECHILD): nothing is known, so nothing is shown.
        if (result == opener.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            failed.push_back(std::move(opener.url));
        }
        return true;
    });
    return failed;
}
