#pragma once

// Shared by the launcher tests: reading the stand-in game's log (tools/standin-game)
// and listing what a launch left in a directory.

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "isolation.h"

namespace launch_test {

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

// The names of the entries of dir.
inline std::set<std::string> DirEntries(const std::filesystem::path &dir) {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace launch_test
