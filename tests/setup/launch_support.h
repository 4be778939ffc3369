#pragma once

// Shared by the launcher tests: reading the stand-in game's log (tools/standin-game)
// and listing what a launch left in a directory (DirEntries).

#include <filesystem>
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

}  // namespace launch_test
