#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "m_argv.h"

// Rewrites a command line of arbitrary arguments (the bytes split at zeros, at most
// 40) as dropped files and checks what must hold for any input: entry 0 stays; the
// line is either left exactly as it was or holds the same files plus one parameter
// per kind found, each before its files, with at most one main data file and one demo.
// Calls fail(reason) on a broken rule.
namespace dropped_files_check {

inline constexpr std::size_t MAX_ARGS = 40;
inline constexpr const char *PARAMETERS[] = {"-iwad", "-merge", "-deh", "-playdemo"};

inline bool IsParameter(const std::string &arg) {
    return std::find(std::begin(PARAMETERS), std::end(PARAMETERS), arg) != std::end(PARAMETERS);
}

template <typename Fail>
void Run(const std::uint8_t *data, std::size_t size, Fail fail) {
    std::vector<std::string> line = {"/games/tamber-setup"};
    std::string current;
    for (std::size_t i = 0; i < size && line.size() <= MAX_ARGS; ++i) {
        if (data[i] == 0) {
            line.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (line.size() <= MAX_ARGS && (size == 0 || data[size - 1] != 0)) {
        line.push_back(current);
    }

    M_SetArgs(line);
    M_ExpandDroppedFiles();
    const std::vector<std::string> result = myargv;
    if (myargc != static_cast<int>(result.size()) || result.empty() || result[0] != line[0]) {
        fail("entry 0 or the count changed");
        return;
    }
    if (result == line) {
        return;
    }

    std::vector<std::string> files;
    std::set<std::string> parameters;
    std::string last_parameter;
    int after_iwad = 0;
    int after_demo = 0;
    for (std::size_t i = 1; i < result.size(); ++i) {
        if (IsParameter(result[i])) {
            if (!parameters.insert(result[i]).second) {
                fail("a parameter appears twice");
            }
            last_parameter = result[i];
            continue;
        }
        files.push_back(result[i]);
        after_iwad += last_parameter == "-iwad";
        after_demo += last_parameter == "-playdemo";
    }
    std::vector<std::string> given(line.begin() + 1, line.end());
    std::sort(files.begin(), files.end());
    std::sort(given.begin(), given.end());
    if (files != given) {
        fail("the files are not the ones given");
    }
    if (parameters.empty() || result.size() != line.size() + parameters.size()) {
        fail("the parameters do not match the kinds found");
    }
    if (after_iwad > 1 || after_demo > 1) {
        fail("more than one main data file or demo");
    }
}

}  // namespace dropped_files_check
