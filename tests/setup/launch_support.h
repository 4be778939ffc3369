#pragma once

// Shared by the launcher tests: reading the stand-in game's log (tools/standin-game),
// listing what a launch left in a directory (DirEntries) and mounts of a process's own.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "isolation.h"
#include "test_files.h"

namespace launch_test {

using tamber_test::DirEntries;

// The values of every "key value" line of the stand-in's log (TestDir()/game.log), in
// order; a line holding only the key gives an empty value.
inline std::vector<std::string> LogValues(const std::string &key) {
    std::vector<std::string> values;
    std::istringstream in(tamber_test::ReadFile(tamber_test::TestDir() / "game.log"));
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        if (line.substr(0, space) == key) {
            values.push_back(space == std::string::npos ? std::string() : line.substr(space + 1));
        }
    }
    return values;
}

// Gives this process mounts of its own (as root, or in a user namespace of its own),
// so that what it mounts vanishes with it. For a death-test child.
inline bool EnterPrivateMounts() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            return false;
        }
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return false;
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// For a death-test child that has entered private mounts: puts an empty file system
// over /tmp, read-only when asked, keeping the test's directory (which may lie below
// /tmp) where it was. False when that cannot be done.
inline bool ReplaceTmp(bool read_only) {
    const std::filesystem::path test_dir = tamber_test::TestDir();
    const int kept = open(test_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (kept < 0 || mount("tmpfs", "/tmp", "tmpfs", 0, "size=1m") != 0) {
        return false;
    }
    std::error_code error;
    if (test_dir.string().starts_with("/tmp/")) {
        std::filesystem::create_directories(test_dir, error);
        const std::string source = "/proc/self/fd/" + std::to_string(kept);
        if (error || mount(source.c_str(), test_dir.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return false;
        }
    }
    close(kept);
    return !read_only || mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// For a death-test child: leaves no place for a launch directory (TEMP names a missing
// directory, TMPDIR is unset, /tmp is read-only, the current directory is gone). Ends
// the child with status 99 when that cannot be arranged.
inline void LeaveNoPlaceForLaunches() {
    if (!EnterPrivateMounts() || !ReplaceTmp(true)) {
        std::_Exit(99);
    }
    const std::filesystem::path test_dir = tamber_test::TestDir();
    setenv("TEMP", (test_dir / "missing").c_str(), 1);
    unsetenv("TMPDIR");
    std::filesystem::create_directory(test_dir / "cwd");
    std::filesystem::current_path(test_dir / "cwd");
    std::filesystem::remove(test_dir / "cwd");
}

}  // namespace launch_test
