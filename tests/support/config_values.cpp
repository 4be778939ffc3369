/*
 * Sets up the program's configuration for tests and reads back what it holds or saves.
 * StartProgramAs comes first, as it gives the arguments and the program's directory. Bound
 * variables can then be reached in memory, or the saved text searched by name or split into
 * entries. ExpectDefaultsAsSaved joins these steps into a whole run for each game and compares the
 * saved values with a table.
 */
#include "config_values.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "d_mode.h"
#include "isolation.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_dirs.h"

namespace tamber_test {

void StartProgramAs(const std::string &program, const std::vector<std::string> &args) {
    // Entry 0 is a path inside the test directory. M_FindExecutableDir works from the arguments,
    // so it has to come after M_SetArgs.
    std::vector<std::string> all = {(TestDir() / program).string()};
    all.insert(all.end(), args.begin(), args.end());
    M_SetArgs(all);
    M_FindExecutableDir();
}

void LoadConfigFilesQuietly() {
    // Only one capture of stdout can be active at a time, so the caller must not have one open.
    testing::internal::CaptureStdout();
    M_LoadConfigFiles();
    testing::internal::GetCapturedStdout();
}

int &IntVariable(const char *name) {
    return *static_cast<int *>(M_FindConfigVariable(name)->target);
}

std::string &StringVariable(const char *name) {
    return *static_cast<std::string *>(M_FindConfigVariable(name)->target);
}

std::string SavedValue(const std::string &saved, const std::string &name) {
    // The name must start a line and be followed by a blank, so a longer name with the same
    // beginning does not match. It goes into the pattern as it is and must not contain characters
    // special to a regex.
    const std::regex line("(^|\n)" + name + " +([^\n]*)");
    std::smatch match;
    return std::regex_search(saved, match, line) ? match[2].str() : "<absent>";
}

ConfigEntries ParseConfig(const std::string &text) {
    ConfigEntries entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t blank = line.find(' ');
        // For "volume   8" this finds the 8 behind the run of blanks. In a line without a blank
        // both searches give npos, so the whole line becomes the name and the value is empty.
        const std::size_t value = line.find_first_not_of(' ', blank);
        entries.emplace_back(line.substr(0, blank), value == std::string::npos ? "" : line.substr(value));
    }
    return entries;
}

void ExpectDefaultsAsSaved(void (*bind)(), std::span<const GameDefault> expected) {
    for (int g = 0; g < 4; ++g) {
        const MissionConfig &game = mission_configs[g];
        SCOPED_TRACE(game.name);
        // Bindings and loaded values end with the child, so each game starts from the same state.
        EXPECT_EXIT(
            {
                StartProgramAs("tamber-setup");
                ApplyMissionConfig(game);
                M_ChooseConfigDir();
                bind();
                testing::internal::CaptureStdout();
                M_LoadConfigFiles();
                M_SaveConfigFiles();
                testing::internal::GetCapturedStdout();
                const std::string saved =
                    ReadFile(TestDir() / game.main_config) + ReadFile(TestDir() / game.extra_config);
                int wrong = 0;
                for (const GameDefault &e : expected) {
                    // The columns follow the order of mission_configs; a change of that order must
                    // be made here as well.
                    const char *want = g == 0 ? e.zarn : g == 1 ? e.gravane : g == 2 ? e.varka : e.kestel;
                    if (SavedValue(saved, e.name) != want) {
                        std::fprintf(stderr, "%s: %s, not %s\n", e.name, SavedValue(saved, e.name).c_str(),
                                     want);
                        // Counted rather than ended at once, so that one run lists the other
                        // differences too.
                        ++wrong;
                    }
                }
                std::exit(wrong == 0 ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

}  // namespace tamber_test
