#pragma once

#include <string>
#include <utility>
#include <vector>

#include "d_mode.h"

// Reading bound configuration variables and saved configuration text in tests.
namespace tamber_test {

// The storage of a bound variable of that kind (the variable must be bound).
int &IntVariable(const char *name);
std::string &StringVariable(const char *name);

// The value written for a variable in the saved text, or "<absent>".
std::string SavedValue(const std::string &saved, const std::string &name);

// A saved file as (name, value) lines in file order, the value being the text after the
// blanks that follow the name.
using ConfigEntries = std::vector<std::pair<std::string, std::string>>;
ConfigEntries ParseConfig(const std::string &text);

// Binds the control groups the game has, in the order the setup sequence binds them.
void BindGameControls(GameMission mission);

}  // namespace tamber_test
