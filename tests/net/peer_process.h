#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "isolation.h"

extern char **environ;

// Runs tools/query-peer for one test: started with its options and a log file in the
// test's directory, ready once it has printed "ready", stopped when the object goes.
namespace tamber_test {

class PeerProcess {
  public:
    PeerProcess(const std::string &name, std::vector<std::string> options)
        : log_(TestDir() / (name + ".log")) {
        const std::string program = std::string(TAMBER_BUILD_DIR) + "/tools/query-peer/query-peer";
        std::vector<std::string> args = {program};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("--log");
        args.push_back(log_.string());
        std::vector<char *> argv;
        for (std::string &arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);

        int to_peer[2], from_peer[2];
        if (pipe(to_peer) != 0 || pipe(from_peer) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_peer[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_peer[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, to_peer[1]);
        posix_spawn_file_actions_addclose(&actions, from_peer[0]);
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(to_peer[0]);
        close(from_peer[1]);
        stdin_ = to_peer[1];
        stdout_ = from_peer[0];
        if (spawned != 0) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << program << " (build the query-peer target)";
            return;
        }
        ready_ = WaitForReady();
        EXPECT_TRUE(ready_) << name << " did not report ready";
    }

    ~PeerProcess() {
        if (stdin_ >= 0) {
            close(stdin_);  // the peer ends at the end of its input
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        if (stdout_ >= 0) {
            close(stdout_);
        }
    }

    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    bool ready() const { return ready_; }

    // Lets a peer started with --hold send the replies it keeps back.
    void Release() const {
        const char line[] = "release\n";
        EXPECT_EQ(write(stdin_, line, sizeof(line) - 1), static_cast<ssize_t>(sizeof(line) - 1));
    }

    // The log lines that begin with prefix, in order.
    std::vector<std::string> LogLines(const std::string &prefix) const {
        std::vector<std::string> lines;
        const std::string text = ReadFile(log_);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string line = text.substr(start, end - start);
            if (line.starts_with(prefix)) {
                lines.push_back(line);
            }
            start = end + 1;
        }
        return lines;
    }

    // Waits (up to a generous limit, so that a broken peer fails the test instead of
    // hanging it) until the log holds at least count lines that begin with prefix.
    bool WaitForLog(const std::string &prefix, std::size_t count) const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (LogLines(prefix).size() < count) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

  private:
    bool WaitForReady() {
        std::string line;
        while (true) {
            pollfd watched = {stdout_, POLLIN, 0};
            if (poll(&watched, 1, 20000) <= 0) {
                return false;
            }
            char c;
            if (read(stdout_, &c, 1) != 1) {
                return false;
            }
            if (c == '\n') {
                return line.starts_with("ready");
            }
            line += c;
        }
    }

    std::filesystem::path log_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool ready_ = false;
};

}  // namespace tamber_test
