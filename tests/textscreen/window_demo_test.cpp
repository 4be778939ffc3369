#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "isolation.h"

extern char **environ;

namespace {

// Runs ts-demo with the arguments; its exit status, or -1.
int RunDemo(std::vector<std::string> args) {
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

}  // namespace
