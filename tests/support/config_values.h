#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

// Starting the program's configuration as the setup sequence does, and reading bound
// configuration variables and saved configuration text, in tests.
namespace tamber_test {

// The program's arguments as when it runs from the test directory under that file name
// (such as "tamber-zarn-setup", from which the game is chosen), followed by args; its
// directory found from them.
void StartProgramAs(const std::string &program, const std::vector<std::string> &args = {});

// Loads the configuration files, keeping what loading prints off the test's output.
void LoadConfigFilesQuietly();

// The storage of a bound variable of that kind (the variable must be bound).
int &IntVariable(const char *name);
std::string &StringVariable(const char *name);

// The value written for a variable in the saved text, or "<absent>".
std::string SavedValue(const std::string &saved, const std::string &name);

// A saved file as (name, value) lines in file order, the value being the text after the
// blanks that follow the name.
using ConfigEntries = std::vector<std::pair<std::string, std::string>>;
ConfigEntries ParseConfig(const std::string &text);

// A variable's value as each game saves it without a file ("<absent>" where the game
// does not write it).
struct GameDefault {
    const char *name;
    const char *zarn, *gravane, *varka, *kestel;
};

// For each of the four games, in a child process: the program started as
// "tamber-setup", the game applied, bind() called and the files (there are none) loaded
// and saved; expects every value of the table in the saved text and lists each one
// that differs.
void ExpectDefaultsAsSaved(void (*bind)(), std::span<const GameDefault> expected);

}  // namespace tamber_test
