#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's copy of its command line (UTF-8); entry 0 is the executable path.
// Read-only here: it changes only through the functions below, which keep myargc
// equal to myargv.size().
extern const std::vector<std::string> &myargv;
extern const int &myargc;

// The executable's directory followed by the separator ("./" when argv[0] has none);
// set by M_FindExecutableDir.
extern const std::string &exe_dir;

// Copies argc/argv as the command line (argv[0] is resolved through PATH when it holds no "/").
void M_InitArgs(int argc, char **argv);

// Replaces the whole command line (start-up and tests).
void M_SetArgs(std::vector<std::string> args);

// First position 1 .. myargc-1 whose argument equals name ignoring case; 0 when absent.
int M_FindParameter(std::string_view name);

// As M_FindParameter, but only positions followed by at least num_args arguments count.
int M_FindParameterWithArgs(std::string_view name, int num_args);

// True when name is among arguments 1 .. myargc-1, ignoring case.
bool M_HasParameter(std::string_view name);

// Rewrites a command line made only of absolute file paths into -iwad/-merge/-deh/-playdemo.
void M_ExpandDroppedFiles();

// Expands "@file" and "-response file" arguments in place; errors are fatal.
void M_ExpandResponseFiles();

// Sets exe_dir from entry 0 of myargv.
void M_FindExecutableDir();

// The part of entry 0 of myargv after its last "/" or "\\"; the whole entry when it has neither.
std::string M_ExecutableFileName();
