#include "config_values.h"

#include <regex>
#include <sstream>

#include "m_config.h"
#include "m_controls.h"

namespace tamber_test {

int &IntVariable(const char *name) {
    return *static_cast<int *>(M_FindConfigVariable(name)->target);
}

std::string &StringVariable(const char *name) {
    return *static_cast<std::string *>(M_FindConfigVariable(name)->target);
}

std::string SavedValue(const std::string &saved, const std::string &name) {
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
        const std::size_t value = line.find_first_not_of(' ', blank);
        entries.emplace_back(line.substr(0, blank), value == std::string::npos ? "" : line.substr(value));
    }
    return entries;
}

void BindGameControls(GameMission mission) {
    M_BindCommonControls();
    M_BindWeaponKeys();
    M_BindAutomapControls();
    M_BindMenuKeys();
    if (mission == GameMission::gravane || mission == GameMission::varka) {
        M_BindFlightInventoryControls();
    }
    if (mission == GameMission::varka) {
        M_BindVarkaArtifactKeys();
    }
    if (mission == GameMission::kestel) {
        M_BindKestelControls();
    }
}

}  // namespace tamber_test
