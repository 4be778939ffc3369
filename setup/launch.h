#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "m_misc.h"

struct TS_WindowAction;

// Starting the selected game: a response file of parameters, handed to the game
// executable that sits beside this program, which is then waited for. Every failure
// is shown in a message box and leaves the program running; nothing here ends it.
//
// Calling order: LAUNCH_Begin, any number of LAUNCH_AddLine and at most one
// LAUNCH_AddOwnArguments, then exactly one LAUNCH_Run, or LAUNCH_Start and, when
// that started the game, LAUNCH_Wait. At most one launch at a time.

// One launch. The response file lives in a private directory (mode 0700) made for
// this launch in the first of TEMP, TMPDIR, /tmp and the current directory that can
// hold it (unset or empty variables are skipped). Its name holds this process's id,
// so that a later launch can tell it from those of running programs.
struct LaunchContext {
    std::string path;                    // full path of the response file, "larkspir.rsp"
    FileHandle stream;                   // the response file, open for writing until LAUNCH_Start
    std::string dir;                     // the private directory holding it
    bool owns_dir = true;                // the directory goes with the response file
    std::optional<std::string> refused;  // the first text the game could not read as written
    int write_error = 0;                 // errno of the first write that failed
    int process = -1;                    // the game, once LAUNCH_Start started it
};

// Removes the launch directories that processes no longer running left behind, then
// creates this launch's private directory and the response file in it (exclusively,
// mode 0600). When no place can hold them, a message box says so (each place tried,
// and why, on stderr too) and the result is null.
std::unique_ptr<LaunchContext> LAUNCH_Begin();

// Writes one formatted item and a line break to the response file. A line the game
// would not read whole (a double quote left open, a line break) is refused instead.
void LAUNCH_AddLine(LaunchContext &context, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Writes this program's own arguments (myargv 1 .. myargc-1), one per line: an
// argument holding white space inside double quotes, an empty one as "" (so that it
// survives the reading, which skips blank lines), any other unchanged. An argument no
// line gives back as itself (see LAUNCH_ArgumentLine) is refused.
void LAUNCH_AddOwnArguments(LaunchContext &context);

// Closes the response file and starts the game (GetGameExecutable in the directory of
// myargv[0], or the bare name when myargv[0] has no directory) with the argument "@"
// and the response file's path. Nothing is started when a text was refused
// (RefuseUnquotablePath names it) or the file could not be written whole, and a game
// that cannot be started is named in a message box with the reason (and on stderr):
// the result is then false, and the response file and its directory are removed.
bool LAUNCH_Start(LaunchContext &context);

// Waits without limit for the game LAUNCH_Start started, then removes the response
// file and its directory. Returns the game's exit status, or -1 when it did not exit
// normally.
int LAUNCH_Wait(std::unique_ptr<LaunchContext> context);

// LAUNCH_Start, then LAUNCH_Wait when the game started; -1 when it did not.
int LAUNCH_Run(std::unique_ptr<LaunchContext> context);

// The response-file line that the game reads back as exactly this argument: the text
// itself, or the text between double quotes when it is empty or holds white space.
// Empty when there is none: a double quote or a line break inside quotes, a bare
// argument that begins with a double quote.
std::optional<std::string> LAUNCH_ArgumentLine(std::string_view argument);

// True when text can stand between double quotes in a response file: it holds no
// double quote (which would end it) and no line break (which the game rejects).
bool FitsInQuotes(std::string_view text);

// The message box that refuses a path (or another text) the game could not be given
// as written, naming it.
void RefuseUnquotablePath(const std::string &path);

// Asks the desktop to open the folder in its file manager; true when it accepted.
bool LAUNCH_OpenFolder(const std::string &path);

// The "Test" action of the control windows: shows "Starting Zarn" at once, writes the
// current (unsaved) settings to temporary copies "tmp.cfg" and "extratmp.cfg" beside
// the response file, starts the game with "-testcontrols", "-config" and
// "-extraconfig" naming them, and returns when the game has ended, with the copies
// removed. The user's configuration files are not touched. When the files cannot
// be created, the response file not written whole or the game not started, a message
// box says so; nothing is started when the copies' directory cannot be quoted
// (FitsInQuotes).
void LAUNCH_TestControls();

// A new "Test" window action on the T key whose press runs LAUNCH_TestControls. The
// keyboard, mouse and gamepad windows put it in their centre slot.
TS_WindowAction *NewTestControlsAction();

// Saves both configuration files while the windows are open. When either cannot be
// written, a message box names each such file and the reason (as does stderr), and
// the result is false.
bool SaveConfigOrShowFailure();

// Saves both configuration files, writes the lines and this program's own arguments
// to a response file and starts the game with it, all with the windows open; once
// the game runs, closes every window, shuts the text screen down, waits for the game
// and ends the program with status 0, whatever the game returned. Returns when any
// step fails (its message box on top of the windows): nothing is started then.
void LAUNCH_SaveAndRun(const std::vector<std::string> &lines);

// The main menu's launch entry: LAUNCH_SaveAndRun with this program's own arguments alone.
void LAUNCH_SaveAndLaunch();
