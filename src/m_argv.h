#pragma once

#include <functional>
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

// Expands "@file" and "-response file" arguments in place (M_ExpandResponseFilesIn
// reading through M_ReadResponseFile). Errors end the program: a missing file with
// "\nNo such response file!" and status 1, the others through I_Error.
void M_ExpandResponseFiles();

// What reading a response file gave.
struct ResponseFileText {
    enum Status { READ, MISSING, UNREADABLE } status;
    std::string text;
};

// Reads a response file as the program does (M_ReadUserFile): a file that is not there
// is MISSING; "Found response file %s!" is printed for one that is, which is then read
// whole, from a pipe too. One that cannot be opened or read, a directory, or more than
// 1 MiB is UNREADABLE.
ResponseFileText M_ReadResponseFile(const std::string &filename);

using ResponseFileReader = std::function<ResponseFileText(const std::string &filename)>;

// Why an expansion stopped; each is one of M_ExpandResponseFiles' fatal messages.
enum class ResponseFileError {
    NONE,
    MISSING_FILE,     // "No such response file!"
    UNREADABLE,       // "Failed to read full contents of '%s'"
    UNCLOSED_QUOTE,   // "Quotes unclosed in response file '%s'"
    TOO_MANY_BEFORE,  // "Too many arguments up to the response file!"
    TOO_MANY_IN,      // "Too many arguments in the response file!"
    TOO_MANY_AFTER,   // "Too many arguments following the response file!"
};

struct ResponseExpansion {
    std::vector<std::string> args;  // the whole line, or as expanded before the error
    ResponseFileError error = ResponseFileError::NONE;
    std::string file;  // the file that stopped it
};

// The expansion of M_ExpandResponseFiles on line, reading each file through read, that
// reports the first error instead of ending the program.
ResponseExpansion M_ExpandResponseFilesIn(std::vector<std::string> line, const ResponseFileReader &read);

// Sets exe_dir from entry 0 of myargv.
void M_FindExecutableDir();

// The part of entry 0 of myargv after its last "/" or "\\"; the whole entry when it has neither.
std::string M_ExecutableFileName();
