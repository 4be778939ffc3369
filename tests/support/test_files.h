#pragma once

// The hand-written files of tests/data and listing what a test left in a directory.
// Header-only: TAMBER_SOURCE_DIR is defined for each test program.

#include <filesystem>
#include <set>
#include <string>

#include "isolation.h"

namespace tamber_test {

// A hand-written file of tests/data, by its path below that folder ("config/x.cfg").
inline std::string ReadTestData(const std::filesystem::path &relative) {
    return ReadFile(std::filesystem::path(TAMBER_SOURCE_DIR) / "tests" / "data" / relative);
}

// The names of the entries of dir.
inline std::set<std::string> DirEntries(const std::filesystem::path &dir) {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace tamber_test
