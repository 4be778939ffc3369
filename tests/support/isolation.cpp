/*
 * Runs each test in its own temporary directory with a reset environment. main records the
 * starting directory and the temporary root, then registers a listener that makes and enters the
 * directory when a test starts, and leaves and removes it when the test ends. GoogleTest calls the
 * listener before it constructs the fixture, so a screen held as a fixture member already opens
 * under the dummy drivers.
 */
#include "isolation.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tamber_test {
namespace {

std::filesystem::path test_dir;
std::filesystem::path start_dir;
// Read once before any test points TEMP at its own (later removed) directory.
std::filesystem::path temp_root;

constexpr const char *UNSET_VARIABLES[] = {
    "TEXTSCREEN_FONT", "TEXTSCREEN_BACKEND", "SDL_VIDEODRIVER", "ZARNWADDIR", "ZARNWADPATH",
    "DISPLAY",         "WAYLAND_DISPLAY",
};

void UnsetTamberVariables() {
    for (const char *name : UNSET_VARIABLES) {
        unsetenv(name);
    }
    // The names are collected first and unset afterwards, because unsetenv changes the environ
    // array that this loop walks.
    std::vector<std::string> tamber;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        if (text.starts_with("TAMBER_") && !text.starts_with("TAMBER_BUILD_DIR=") &&
            !text.starts_with("TAMBER_SOURCE_DIR=") && !text.starts_with("TAMBER_E2E_")) {
            // Keeps the part before the equals sign: "TAMBER_X=1" becomes "TAMBER_X", the form
            // unsetenv takes.
            tamber.push_back(text.substr(0, text.find('=')));
        }
    }
    for (const std::string &name : tamber) {
        unsetenv(name.c_str());
    }
}

class IsolationListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override {
        std::string pattern = (temp_root / "tamber-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
        // afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            perror("mkdtemp");
            abort();
        }
        test_dir = pattern;
        const std::string dir = test_dir.string();
        UnsetTamberVariables();
        setenv("HOME", dir.c_str(), 1);
        setenv("TEMP", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "/.local/share").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir + "/xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::current_path(test_dir);
    }

    void OnTestEnd(const testing::TestInfo &) override {
        // Leaves the directory before deleting it, so the next test does not start from a removed
        // current directory.
        std::filesystem::current_path(start_dir);
        std::error_code ignored;
        std::filesystem::remove_all(test_dir, ignored);
    }
};

}  // namespace

const std::filesystem::path &TestDir() { return test_dir; }

void WriteFile(const std::filesystem::path &path, const std::string &text) {
    const std::filesystem::path full = path.is_absolute() ? path : test_dir / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << text;
}

// A relative path is resolved against the current directory here, whereas WriteFile resolves it
// against the test's directory; the two differ once a test changes directory.
std::string ReadFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tamber_test

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    tamber_test::start_dir = std::filesystem::current_path();
    tamber_test::temp_root = std::filesystem::temp_directory_path();
    testing::UnitTest::GetInstance()->listeners().Append(new tamber_test::IsolationListener);
    return RUN_ALL_TESTS();
}
