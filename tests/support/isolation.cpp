#include "isolation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// The process the tests run in, and the test running in it. A test whose code ends the
// process (an exit() in the code under test) would otherwise end the run with the
// status it chose, as if it had passed. A death test's statement runs in another
// process (forked), or in a new run whose listeners hear of no test (threadsafe style).
pid_t test_process = 0;
const testing::TestInfo *running_test = nullptr;
// The standard error the run began with: a test may have redirected its own.
int report_fd = STDERR_FILENO;

void FailTestThatEndedTheProcess() {
    if (getpid() != test_process || running_test == nullptr) {
        return;
    }
    std::fflush(stdout);
    dprintf(report_fd, "[  FAILED  ] %s.%s ended the test process before it finished\n",
            running_test->test_suite_name(), running_test->name());
    std::_Exit(1);
}

class IsolationListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &info) override {
        running_test = &info;
        std::string pattern = (temp_root / "tamber-test-XXXXXX").string();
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
        running_test = nullptr;
        std::filesystem::current_path(start_dir);
        std::error_code ignored;
        std::filesystem::remove_all(test_dir, ignored);
    }
};

}  // namespace

const std::filesystem::path &TestDir() {
    return test_dir;
}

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
    tamber_test::test_process = getpid();
    tamber_test::report_fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    std::atexit(tamber_test::FailTestThatEndedTheProcess);
    testing::InitGoogleTest(&argc, argv);
    tamber_test::start_dir = std::filesystem::current_path();
    tamber_test::temp_root = std::filesystem::temp_directory_path();
    testing::UnitTest::GetInstance()->listeners().Append(new tamber_test::IsolationListener);
    return RUN_ALL_TESTS();
}
