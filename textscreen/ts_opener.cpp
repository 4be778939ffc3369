#include "ts_opener.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

extern char **environ;

namespace {

struct Ended {
    std::string url;
    bool failed;
};

// Filled by the threads that wait for openers; never destroyed, as a thread may still
// be waiting when the program exits.
struct EndedOpeners {
    std::mutex lock;
    std::vector<Ended> ended;
};

EndedOpeners &ended_openers = *new EndedOpeners;

// Openers started and not yet handed back by TS_FailedOpeners (event loop thread only).
int pending_openers = 0;

Uint32 WakeEvent() {
    static const Uint32 event = SDL_RegisterEvents(1);
    return event;
}

// Waits for the opener to end, records how it ended and wakes the event loop, which
// then shows a failed opener's page.
void AwaitOpener(pid_t pid, std::string url, Uint32 wake_event) {
    int status = 0;
    pid_t result;
    while ((result = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Reaped by someone else (ECHILD): nothing is known, so nothing is shown.
    const bool failed = result == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    {
        std::lock_guard<std::mutex> guard(ended_openers.lock);
        ended_openers.ended.push_back({std::move(url), failed});
    }
    if (wake_event != static_cast<Uint32>(-1)) {
        SDL_Event event{};
        event.type = wake_event;
        SDL_PushEvent(&event);
    }
}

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
    ++pending_openers;
    std::thread(AwaitOpener, pid, url, WakeEvent()).detach();
    return true;
}

bool TS_OpenerRunning() {
    return pending_openers > 0;
}

std::vector<std::string> TS_FailedOpeners() {
    std::vector<Ended> ended;
    {
        std::lock_guard<std::mutex> guard(ended_openers.lock);
        ended.swap(ended_openers.ended);
    }
    pending_openers -= static_cast<int>(ended.size());
    std::vector<std::string> failed;
    for (Ended &opener : ended) {
        if (opener.failed) {
            failed.push_back(std::move(opener.url));
        }
    }
    return failed;
}
