#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "m_argv.h"

// Expands the response files of an arbitrary command line with the non-fatal core and
// checks what must hold for any input. The bytes split at zeros: the first part is the
// command line (one argument per line, after entry 0), the next three are the files
// "a", "b" and "c", which may name themselves and each other; "dir" cannot be read and
// any other name is missing. Files that include themselves end at a limit, never
// loop. Returns the outcome; calls fail(reason) on a broken rule.
namespace response_file_check {

inline constexpr std::size_t MAX_LINE_ARGS = 120;

template <typename Fail>
ResponseExpansion Run(const std::uint8_t *data, std::size_t size, Fail fail) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(data[i]);
        }
    }
    std::vector<std::string> line = {"prog"};
    std::size_t start = 0;
    while (line.size() < MAX_LINE_ARGS && start <= parts[0].size()) {
        std::size_t end = parts[0].find('\n', start);
        if (end == std::string::npos) {
            end = parts[0].size();
        }
        line.push_back(parts[0].substr(start, end - start));
        start = end + 1;
    }

    int reads = 0;
    const auto read = [&](const std::string &name) -> ResponseFileText {
        ++reads;
        static const char *const NAMES[] = {"a", "b", "c"};
        for (std::size_t i = 0; i < 3; ++i) {
            if (name == NAMES[i] && i + 1 < parts.size()) {
                return {ResponseFileText::READ, parts[i + 1]};
            }
        }
        return {name == "dir" ? ResponseFileText::UNREADABLE : ResponseFileText::MISSING, ""};
    };
    const ResponseExpansion result = M_ExpandResponseFilesIn(line, read);

    if (result.args.empty() || result.args[0] != "prog") {
        fail("entry 0 changed");
    }
    if (result.error == ResponseFileError::NONE && reads > 0 && result.args.size() > 99) {
        fail("more than 99 arguments after expanding a file");
    }
    if (result.error == ResponseFileError::NONE && reads == 0 && result.args != line) {
        fail("a line without response files changed");
    }
    if ((result.error == ResponseFileError::NONE) != result.file.empty() &&
        result.error != ResponseFileError::MISSING_FILE) {
        fail("an error without its file, or a file without an error");
    }
    return result;
}

}  // namespace response_file_check
