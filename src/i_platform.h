#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Everything that differs between operating systems sits behind these functions;
// i_platform_linux.cpp implements them for Linux.

// The directory separator the program writes.
inline constexpr char DIR_SEPARATOR = '/';
inline constexpr const char DIR_SEPARATOR_S[] = "/";

// The suffix of an executable file's name.
inline constexpr const char EXE_SUFFIX[] = "";

// The per-user, then the system-wide data directories in which installed games keep
// their files, without a trailing separator (here: $XDG_DATA_HOME, default
// ~/.local/share, then each entry of $XDG_DATA_DIRS, default /usr/local/share:/usr/share).
std::vector<std::string> I_DataDirectories();

// The program's own path from argv[0]: a name without a separator is looked up in
// PATH and joined to the directory where it was found, as typed (links are not
// resolved); anything else, or a name not found, is returned unchanged.
std::string I_ProgramPath(const std::string &argv0);

// True when a path names a file absolutely (here: it begins with "/").
bool I_IsAbsolutePath(std::string_view path);

// A program I_StartProgram started (process), or why it could not be (error, an errno
// value: missing, not executable, not a program this system runs).
struct StartedProgram {
    int process = -1;
    int error = 0;
};

// Starts the program at path with the arguments {path, argument} (no shell). Whether
// it started is known on return: a failed exec is reported, not a child that ends.
StartedProgram I_StartProgram(const std::string &path, const std::string &argument);

// Waits without limit for a program I_StartProgram started. Returns its exit status,
// or -1 when it did not exit normally (or could not be waited for).
int I_WaitProgram(int process);

// True when this process may create files in the directory (here: access with W_OK and X_OK).
bool I_IsWritableDir(const std::string &path);

// The file:// URL of an absolute path, percent-encoded where a URL needs it.
std::string I_FileURL(const std::string &path);
// The path of a file:// URL, percent-decoded; nothing for any other address or a
// malformed escape.
std::optional<std::string> I_FileURLPath(const std::string &url);

// Asks the desktop to open a folder in its file manager; true when the request was accepted.
bool I_OpenFolder(const std::string &path);

// Sets an environment variable of this process (replacing any value).
void I_SetEnv(const std::string &name, const std::string &value);

// The MIDI output devices in the platform's order: each one's name, or nothing where
// its name could not be read. Here (i_midi_linux.cpp) they are the ports of the ALSA
// sequencer that accept output from others; none without a sequencer.
std::vector<std::optional<std::string>> I_MidiOutputDevices();
