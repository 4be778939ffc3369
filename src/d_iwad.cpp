#include "d_iwad.h"

#include <cctype>

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsIwadName(std::string_view name) {
    for (const IwadEntry &entry : iwads) {
        if (EqualIgnoringCase(name, entry.wad_name)) {
            return true;
        }
    }
    return false;
}

const char *IwadFileNameFor(GameMission mission, GameMode mode) {
    for (const IwadEntry &entry : iwads) {
        if (entry.mission == mission && entry.mode == mode) {
            return entry.wad_name;
        }
    }
    return "unknown.wad";
}

const char *IwadDescriptionFor(GameMission mission, GameMode mode) {
    for (const IwadEntry &entry : iwads) {
        if (entry.mission == mission && (mode == GameMode::unknown || entry.mode == mode)) {
            return entry.description;
        }
    }
    return "Unknown game?";
}
