#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "m_argv.h"
#include "m_config.h"

// Loads arbitrary bytes as both configuration files, with every variable of both
// tables bound, and checks the promise that anything saved loads back the same: load,
// save, load the saved files and save again gives the same bytes the second time.
// The files live in dir. Calls fail(reason) on a broken rule.
namespace config_roundtrip_check {

// Storage for every variable of both tables, bound once.
struct Storage {
    std::deque<int> ints;
    std::deque<float> floats;
    std::deque<std::string> strings;

    Storage() {
        for (const ConfigCollection *collection : {&M_MainCollection(), &M_ExtraCollection()}) {
            for (int i = 0; i < collection->count; ++i) {
                const ConfigVariable &variable = collection->variables[i];
                if (variable.type == DEFAULT_FLOAT) {
                    M_BindFloat(variable.name, &floats.emplace_back());
                } else if (variable.type == DEFAULT_STRING) {
                    M_BindString(variable.name, &strings.emplace_back());
                } else {
                    M_BindInt(variable.name, &ints.emplace_back());
                }
            }
        }
    }

    // Every variable back to zero or empty, keys with no scan code remembered, so that
    // one input's outcome does not depend on the inputs before it.
    void Reset() {
        for (int &value : ints) {
            value = 0;
        }
        for (float &value : floats) {
            value = 0;
        }
        for (std::string &value : strings) {
            value.clear();
        }
        for (const ConfigCollection *collection : {&M_MainCollection(), &M_ExtraCollection()}) {
            for (int i = 0; i < collection->count; ++i) {
                collection->variables[i].file_code = 0;
                collection->variables[i].loaded_value = 0;
            }
        }
    }
};

inline std::string Read(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Write(const std::filesystem::path &path, const std::uint8_t *data, std::size_t size) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(data), static_cast<long>(size));
}

inline void Load(const std::filesystem::path &main, const std::filesystem::path &extra) {
    M_SetArgs({"tamber-setup", "-config", main.string(), "-extraconfig", extra.string()});
    M_LoadConfigFiles();
}

template <typename Fail>
void Run(const std::uint8_t *data, std::size_t size, const std::filesystem::path &dir, Fail fail) {
    static Storage storage;
    storage.Reset();
    Write(dir / "in.cfg", data, size);
    Load(dir / "in.cfg", dir / "in.cfg");
    if (!M_SaveConfigFilesAs((dir / "first_main.cfg").string(), (dir / "first_extra.cfg").string())) {
        fail("the first save failed");
    }
    Load(dir / "first_main.cfg", dir / "first_extra.cfg");
    if (!M_SaveConfigFilesAs((dir / "second_main.cfg").string(), (dir / "second_extra.cfg").string())) {
        fail("the second save failed");
    }
    if (Read(dir / "first_main.cfg") != Read(dir / "second_main.cfg")) {
        fail("the main file changed when loaded and saved again");
    }
    if (Read(dir / "first_extra.cfg") != Read(dir / "second_extra.cfg")) {
        fail("the extra file changed when loaded and saved again");
    }
}

}  // namespace config_roundtrip_check
