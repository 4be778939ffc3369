#pragma once

#include <array>
#include <string>
#include <vector>

// The configuration store: two fixed tables of named variables (the main and the
// extra configuration file), bound to program variables, loaded and saved as text.

// How a variable's program variable is held and how its value is written.
enum ConfigType {
    DEFAULT_INT,      // int, written in decimal
    DEFAULT_INT_HEX,  // int, written as "0x" and lower-case hexadecimal
    DEFAULT_STRING,   // std::string, written between double quotes
    DEFAULT_FLOAT,    // float, written with six decimals
    DEFAULT_KEY,      // int holding a KeyCode, written as a keyboard scan code
};

struct ConfigVariable {
    const char *name;  // as written in the file; case-sensitive
    void *target;      // the bound program variable (int, float or std::string by type)
    ConfigType type;
    int file_code;     // DEFAULT_KEY: the scan code read at load; 0 when none was read
    int loaded_value;  // DEFAULT_KEY: the KeyCode that file_code translated to
    bool is_bound;     // only bound variables are read and written
};

struct ConfigCollection {
    ConfigVariable *variables;
    int count;
    std::string file_name;  // the file's path, set by M_LoadConfigFiles
    // Why the file at file_name exists but was not read (too large, not a regular file);
    // empty when it was read or is missing. Saving would replace what was never read.
    std::string refused_reason;
};

// KeyCode for each keyboard scan code 0-127; 0 where a code has no key.
extern const std::array<int, 128> scan_code_table;

// The two collections (the main file's 86 variables, the extra file's 248), in file order.
const ConfigCollection &M_MainCollection();
const ConfigCollection &M_ExtraCollection();

// The variable of that exact name, main file first; an unknown name is fatal.
ConfigVariable *M_FindConfigVariable(const char *name);

// Bind a variable to a program variable, whose current value is its default. Binding
// the same name again moves it to the new address. A wrong type is an assertion stop.
void M_BindInt(const char *name, int *location);  // DEFAULT_INT, DEFAULT_INT_HEX, DEFAULT_KEY
void M_BindFloat(const char *name, float *location);
void M_BindString(const char *name, std::string *location);

// Remembers the bare file names of the selected game's main and extra files.
void M_UseConfigFileNames(const std::string &main_file, const std::string &extra_file);

// Chooses both paths ("-config", "-extraconfig" or the configuration directory) and
// loads both files into the bound variables; a missing file leaves the defaults.
void M_LoadConfigFiles();

// Parses text into the bound variable exactly as a value read from a file.
void M_ParseConfigValue(ConfigVariable *variable, const std::string &text);

// A configuration file that could not be saved, and why (the system's error text).
struct ConfigSaveFailure {
    std::string path;
    std::string reason;
};

// Writes the main file, then the extra file (M_SaveFile). A file that cannot be written,
// or that exists but was not read at load (refused_reason), is reported on stderr,
// "Failed to save configuration file '%s': %s", and added to *failures when given; a
// file that was not read is left as it is. True when both files were written.
bool M_SaveConfigFiles(std::vector<ConfigSaveFailure> *failures = nullptr);

// Writes both collections to the given paths instead; the collections keep their own
// paths. Failures are reported as by M_SaveConfigFiles.
bool M_SaveConfigFilesAs(const std::string &main_path, const std::string &extra_path,
                         std::vector<ConfigSaveFailure> *failures = nullptr);

// Sets a bound variable from text as if read from a file; false (nothing changed) when
// the variable is not bound. An unknown name is fatal.
bool M_SetByName(const char *name, const char *value);
