#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "isolation.h"

extern char **environ;

namespace {

// Starts ts-demo with the arguments; its process id, or -1.
pid_t StartDemo(std::vector<std::string> args) {
    std::string demo = std::string(TAMBER_BUILD_DIR) + "/tools/ts-demo/ts-demo";
    if (!std::filesystem::exists(demo)) {
        ADD_FAILURE() << demo << " is missing: build the ts-demo target";
        return -1;
    }
    args.insert(args.begin(), demo);
    std::vector<char *> argv;
    for (std::string &arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, demo.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

// Runs ts-demo with the arguments; its exit status, or -1.
int RunDemo(std::vector<std::string> args) {
    const pid_t pid = StartDemo(std::move(args));
    if (pid < 0) {
        return -1;
    }
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(WindowDemoTest, DrawsEveryKindAndSavesAFrame) {
    // The demo opens every widget kind; under the sanitizers this also checks that
    // building, drawing and closing them all runs clean.
    std::filesystem::path shot = tamber_test::TestDir() / "demo.bmp";
    ASSERT_EQ(RunDemo({"--screenshot", shot.string(), "--entry", "--message", "--mouse", "40,14"}), 0);
    SDL_Surface *surface = SDL_LoadBMP(shot.c_str());
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    EXPECT_EQ(surface->w, 640);
    EXPECT_EQ(surface->h, 400);
    SDL_FreeSurface(surface);
}

TEST(WindowDemoTest, RejectsUnknownArguments) {
    EXPECT_EQ(RunDemo({"--bogus"}), 2);
}

// Polls until done() holds, for at most 10 s: a bound that only catches a hang.
template <typename Done>
bool WithinBound(Done done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// SIGTERM and SIGINT end the running demo (so that timeout can stop it) rather than
// arriving as an Escape that only closes the top window.
TEST(WindowDemoTest, EndsOnASignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        // The dummy driver saves every presented frame in the current directory: the
        // first one shows that the demo is in its event loop.
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        std::filesystem::remove_all("frames");
        std::filesystem::create_directory("frames");
        std::filesystem::current_path("frames");
        const pid_t pid = StartDemo({});
        std::filesystem::current_path("..");
        unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
        ASSERT_GT(pid, 0);

        const bool drawn = WithinBound([] { return !std::filesystem::is_empty("frames"); });
        EXPECT_TRUE(drawn) << "no frame presented";
        kill(pid, signal);
        int status = 0;
        const bool ended = WithinBound([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(ended) << "still running after the signal";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    }
}

}  // namespace
