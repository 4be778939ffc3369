// Call flow: dialogs bind program variables (M_BindInt/Float/String) -> M_LoadConfigFiles
// picks both paths and scans each file into the bound variables -> dialogs edit them in
// place -> M_SaveConfigFiles formats every bound variable and saves each file (M_SaveFile).
#include "m_config.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "i_system.h"
#include "m_argv.h"
#include "m_config_tables.h"
#include "m_dirs.h"
#include "m_misc.h"
#include "m_savefile.h"

// clang-format off
const std::array<int, 128> scan_code_table = {
    // 0-15
    0, 27, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 45, 61, 127, 9,
    // 16-31
    113, 119, 101, 114, 116, 121, 117, 105, 111, 112, 91, 93, 13, 157, 97, 115,
    // 32-47
    100, 102, 103, 104, 106, 107, 108, 59, 39, 96, 182, 92, 122, 120, 99, 118,
    // 48-63
    98, 110, 109, 44, 46, 47, 182, 42, 184, 32, 186, 187, 188, 189, 190, 191,
    // 64-79
    192, 193, 194, 195, 196, 255, 198, 199, 173, 201, 45, 172, 204, 174, 43, 207,
    // 80-95
    175, 209, 210, 211, 0, 0, 0, 215, 216, 0, 0, 0, 0, 0, 0, 0,
    // 96-111
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 112-127
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 217, 0,
};
// clang-format on

namespace {

// Longest name the scanner takes; the rest of an over-long name starts the value.
constexpr std::size_t MAX_NAME_LENGTH = 79;
// Values start in this column (counted from 1) unless the name is too long.
constexpr std::size_t VALUE_COLUMN = 31;
// The key that two scan codes give; it is always saved as the second one.
constexpr int SHIFT_KEY = 182;
constexpr int SHIFT_SCAN_CODE = 54;
// A longer configuration file is not read at all, as an unreadable one.
constexpr std::size_t MAX_CONFIG_FILE_SIZE = 16 * 1024 * 1024;

template <std::size_t N>
std::array<ConfigVariable, N> MakeVariables(std::span<const ConfigVariableSpec> table) {
    std::array<ConfigVariable, N> variables{};
    for (std::size_t i = 0; i < N; ++i) {
        variables[i] = ConfigVariable{table[i].name, nullptr, table[i].type, 0, 0, false};
    }
    return variables;
}

struct ConfigState {
    std::array<ConfigVariable, MAIN_VARIABLE_COUNT> main_variables =
        MakeVariables<MAIN_VARIABLE_COUNT>(M_MainTable());
    std::array<ConfigVariable, EXTRA_VARIABLE_COUNT> extra_variables =
        MakeVariables<EXTRA_VARIABLE_COUNT>(M_ExtraTable());
    ConfigCollection main_collection{main_variables.data(), static_cast<int>(MAIN_VARIABLE_COUNT), "", ""};
    ConfigCollection extra_collection{extra_variables.data(), static_cast<int>(EXTRA_VARIABLE_COUNT), "", ""};
    std::string main_file_name;
    std::string extra_file_name;
    // Bound for every game so that the extra file always carries it.
    std::string autoload_path;
};

// Built on first use, so bindings from any translation unit find the tables ready.
ConfigState &State() {
    static ConfigState state;
    return state;
}

ConfigVariable *FindInCollection(ConfigCollection &collection, const char *name) {
    for (int i = 0; i < collection.count; ++i) {
        if (std::strcmp(collection.variables[i].name, name) == 0) {
            return &collection.variables[i];
        }
    }
    return nullptr;
}

// White space as the C library's scanner sees it in the "C" locale.
bool IsScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsControlChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
}

// Reads an integer as "%i" does, or as "%x" after a leading "0x"; false when no digits.
bool ParseInteger(const std::string &text, int *result) {
    const char *start = text.c_str();
    char *end = nullptr;
    std::uint64_t bits;
    if (text.starts_with("0x")) {
        start += 2;
        bits = std::strtoull(start, &end, 16);
    } else {
        bits = static_cast<std::uint64_t>(std::strtoll(start, &end, 0));
    }
    if (end == start) {
        return false;
    }
    // The scanner stores into a 32-bit int, keeping the low bits.
    *result = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return true;
}

// Accepts "1.5" and "1,5" alike: the first non-digit after an optional sign becomes
// the locale's decimal separator.
float ParseFloat(const std::string &text) {
    std::string copy = text;
    std::size_t i = (!copy.empty() && (copy[0] == '+' || copy[0] == '-')) ? 1 : 0;
    for (; i < copy.size(); ++i) {
        if (copy[i] < '0' || copy[i] > '9') {
            copy[i] = std::localeconv()->decimal_point[0];
            break;
        }
    }
    return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}

int ScanCodeForKey(const ConfigVariable &variable, int key) {
    if (key == SHIFT_KEY) {
        return SHIFT_SCAN_CODE;
    }
    if (variable.file_code != 0 && key == variable.loaded_value) {
        return variable.file_code;
    }
    for (std::size_t code = 0; code < scan_code_table.size(); ++code) {
        if (scan_code_table[code] == key) {
            return static_cast<int>(code);
        }
    }
    return key;
}

std::string FormatValue(const ConfigVariable &variable) {
    char buffer[32];
    switch (variable.type) {
        case DEFAULT_INT:
            return std::to_string(*static_cast<const int *>(variable.target));
        case DEFAULT_INT_HEX:
            std::snprintf(buffer, sizeof(buffer), "0x%x",
                          static_cast<unsigned int>(*static_cast<const int *>(variable.target)));
            return buffer;
        case DEFAULT_STRING:
            return "\"" + *static_cast<const std::string *>(variable.target) + "\"";
        case DEFAULT_FLOAT: {
            // An infinity would be written as "inf", which reads back as 0.
            const double value = std::clamp(*static_cast<const float *>(variable.target), -FLT_MAX, FLT_MAX);
            std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%f", value)), '\0');
            std::snprintf(text.data(), text.size() + 1, "%f", value);
            return text;
        }
        case DEFAULT_KEY:
            return std::to_string(ScanCodeForKey(variable, *static_cast<const int *>(variable.target)));
    }
    return "";
}

std::string FormatCollection(const ConfigCollection &collection) {
    std::string text;
    for (int i = 0; i < collection.count; ++i) {
        const ConfigVariable &variable = collection.variables[i];
        if (!variable.is_bound) {
            continue;
        }
        text += variable.name;
        text += ' ';
        const std::size_t name_length = std::strlen(variable.name) + 1;
        if (name_length < VALUE_COLUMN - 1) {
            text.append(VALUE_COLUMN - 1 - name_length, ' ');
        }
        text += FormatValue(variable);
        text += '\n';
    }
    return text;
}

// Drops trailing control characters (bytes of 128 and up stop it, keeping UTF-8 text
// whole), then one pair of enclosing double quotes.
std::string CleanValue(std::string value) {
    while (!value.empty() && IsControlChar(value.back())) {
        value.pop_back();
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// Text up to its first NUL, as the C string it is read into would hold it.
std::string UpToNul(std::string text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        text.resize(nul);
    }
    return text;
}

// Each entry is a name of at most 79 non-blank characters, any white space (line
// breaks included), then the value: the rest of that line, whatever its length.
void LoadCollection(ConfigCollection &collection, const std::string &path) {
    M_FinishInterruptedSave(path);
    const FileText contents = M_ReadUserFile(path, MAX_CONFIG_FILE_SIZE);
    collection.refused_reason = contents.status == FileText::REFUSED ? contents.reason : "";
    if (contents.status != FileText::READ) {
        return;
    }
    const std::string &text = contents.text;

    std::size_t pos = 0;
    const std::size_t end = text.size();
    auto skip_space = [&] {
        while (pos < end && IsScanSpace(text[pos])) {
            ++pos;
        }
    };
    while (true) {
        skip_space();
        if (pos == end) {
            break;
        }
        const std::size_t name_start = pos;
        while (pos < end && !IsScanSpace(text[pos]) && pos - name_start < MAX_NAME_LENGTH) {
            ++pos;
        }
        const std::string name = UpToNul(text.substr(name_start, pos - name_start));
        skip_space();
        if (pos == end) {
            break;  // a name without a value
        }
        const std::size_t value_start = pos;
        while (pos < end && text[pos] != '\n') {
            ++pos;
        }
        const std::string value = UpToNul(text.substr(value_start, pos - value_start));

        ConfigVariable *variable = FindInCollection(collection, name.c_str());
        if (variable == nullptr || !variable->is_bound) {
            continue;
        }
        M_ParseConfigValue(variable, CleanValue(value));
    }
}

bool SaveCollection(const ConfigCollection &collection, const std::string &path,
                    std::vector<ConfigSaveFailure> *failures) {
    const bool refused = path == collection.file_name && !collection.refused_reason.empty();
    if (!refused && M_SaveFile(path, FormatCollection(collection))) {
        return true;
    }
    const std::string reason = refused ? collection.refused_reason : std::strerror(errno);
    std::fprintf(stderr, "Failed to save configuration file '%s': %s\n", path.c_str(), reason.c_str());
    if (failures != nullptr) {
        failures->push_back({path, reason});
    }
    return false;
}

}  // namespace

const ConfigCollection &M_MainCollection() {
    return State().main_collection;
}
const ConfigCollection &M_ExtraCollection() {
    return State().extra_collection;
}

ConfigVariable *M_FindConfigVariable(const char *name) {
    ConfigState &state = State();
    ConfigVariable *variable = FindInCollection(state.main_collection, name);
    if (variable == nullptr) {
        variable = FindInCollection(state.extra_collection, name);
    }
    if (variable == nullptr) {
        I_Error("Unknown configuration variable: '%s'", name);
    }
    return variable;
}

void M_BindInt(const char *name, int *location) {
    ConfigVariable *variable = M_FindConfigVariable(name);
    I_ASSERT(variable->type == DEFAULT_INT || variable->type == DEFAULT_INT_HEX ||
             variable->type == DEFAULT_KEY);
    variable->target = location;
    variable->is_bound = true;
}

void M_BindFloat(const char *name, float *location) {
    ConfigVariable *variable = M_FindConfigVariable(name);
    I_ASSERT(variable->type == DEFAULT_FLOAT);
    variable->target = location;
    variable->is_bound = true;
}

void M_BindString(const char *name, std::string *location) {
    ConfigVariable *variable = M_FindConfigVariable(name);
    I_ASSERT(variable->type == DEFAULT_STRING);
    variable->target = location;
    variable->is_bound = true;
}

void M_UseConfigFileNames(const std::string &main_file, const std::string &extra_file) {
    State().main_file_name = main_file;
    State().extra_file_name = extra_file;
}

void M_LoadConfigFiles() {
    ConfigState &state = State();
    state.autoload_path.clear();
    M_BindString("autoload_path", &state.autoload_path);

    const int config_arg = M_FindParameterWithArgs("-config", 1);
    if (config_arg > 0) {
        state.main_collection.file_name = myargv[config_arg + 1];
        std::printf("\tdefault file: %s\n", state.main_collection.file_name.c_str());
    } else {
        state.main_collection.file_name = M_StringJoin(config_dir, state.main_file_name);
    }
    std::printf("saving config in %s\n", state.main_collection.file_name.c_str());

    const int extra_arg = M_FindParameterWithArgs("-extraconfig", 1);
    if (extra_arg > 0) {
        state.extra_collection.file_name = myargv[extra_arg + 1];
        std::printf("        extra configuration file: %s\n", state.extra_collection.file_name.c_str());
    } else {
        state.extra_collection.file_name = M_StringJoin(config_dir, state.extra_file_name);
    }

    LoadCollection(state.main_collection, state.main_collection.file_name);
    LoadCollection(state.extra_collection, state.extra_collection.file_name);
}

void M_ParseConfigValue(ConfigVariable *variable, const std::string &text) {
    I_ASSERT(variable->is_bound);
    switch (variable->type) {
        case DEFAULT_STRING:
            *static_cast<std::string *>(variable->target) = text;
            break;
        case DEFAULT_INT:
        case DEFAULT_INT_HEX: {
            int value;
            // Text without digits keeps the previous value.
            if (ParseInteger(text, &value)) {
                *static_cast<int *>(variable->target) = value;
            }
            break;
        }
        case DEFAULT_FLOAT:
            *static_cast<float *>(variable->target) = ParseFloat(text);
            break;
        case DEFAULT_KEY: {
            int code;
            if (!ParseInteger(text, &code)) {
                break;
            }
            const int key = code >= 0 && code < static_cast<int>(scan_code_table.size())
                                ? scan_code_table[static_cast<std::size_t>(code)]
                                : 0;
            variable->file_code = code;
            variable->loaded_value = key;
            *static_cast<int *>(variable->target) = key;
            break;
        }
    }
}

bool M_SaveConfigFiles(std::vector<ConfigSaveFailure> *failures) {
    ConfigState &state = State();
    return M_SaveConfigFilesAs(state.main_collection.file_name, state.extra_collection.file_name, failures);
}

bool M_SaveConfigFilesAs(const std::string &main_path, const std::string &extra_path,
                         std::vector<ConfigSaveFailure> *failures) {
    // The collections' own paths are not touched, so later saves go to the real files.
    ConfigState &state = State();
    const bool main_saved = SaveCollection(state.main_collection, main_path, failures);
    const bool extra_saved = SaveCollection(state.extra_collection, extra_path, failures);
    return main_saved && extra_saved;
}

bool M_SetByName(const char *name, const char *value) {
    ConfigVariable *variable = M_FindConfigVariable(name);
    if (!variable->is_bound) {
        return false;
    }
    M_ParseConfigValue(variable, value);
    return true;
}
