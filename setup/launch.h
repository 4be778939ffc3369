#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "m_misc.h"

struct TS_WindowAction;

// Starting the selected game: a response file of parameters, handed to the game
// executable that sits beside this program, which is then waited for.
//
// Calling order: LAUNCH_Begin, any number of LAUNCH_AddLine and at most one
// LAUNCH_AddOwnArguments, then exactly one LAUNCH_Run. At most one launch at a time.

// One launch. The response file lives in a private directory (mode 0700) made for
// this launch inside the directory named by TEMP ("." when TEMP is unset or empty).
struct LaunchContext {
    std::string path;      // full path of the response file, "larkspir.rsp"
    FileHandle stream;     // the response file, open for writing until LAUNCH_Run
    std::string dir;       // the private directory holding it
    bool owns_dir = true;  // LAUNCH_Run removes the directory as well
};

// Creates the private directory and the response file in it (exclusively, mode 0600).
// When either cannot be created, prints "Error opening response file" on stderr and
// ends the program with status -1.
std::unique_ptr<LaunchContext> LAUNCH_Begin();

// Writes one formatted item and a line break to the response file.
void LAUNCH_AddLine(LaunchContext &context, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Writes this program's own arguments (myargv 1 .. myargc-1), one per line: an
// argument holding white space inside double quotes, an empty one as "" (so that it
// survives the reading, which skips blank lines), any other unchanged.
void LAUNCH_AddOwnArguments(LaunchContext &context);

// Closes the response file, starts the game (GetGameExecutable in the directory of
// myargv[0], or the bare name when myargv[0] has no directory) with the argument "@"
// and the response file's path, and waits for it without limit. Then removes the
// response file and its directory, also when the game could not be started. Returns
// the game's exit status, or -1 when it could not be started (the reason is printed
// on stderr) or did not exit normally. When the response file could not be written
// whole (a full disk, say), nothing is started: as in LAUNCH_Begin, "Error opening
// response file" on stderr and the program ends with status -1.
int LAUNCH_Run(std::unique_ptr<LaunchContext> context);

// True when text can stand between double quotes in a response file: it holds no
// double quote (which would end it) and no line break (which the game rejects).
bool FitsInQuotes(std::string_view text);

// The message box that refuses a path FitsInQuotes rejects, naming it.
void RefuseUnquotablePath(const std::string &path);

// Asks the desktop to open the folder in its file manager; true when it accepted, else
// false with the reason in reason.
bool LAUNCH_OpenFolder(const std::string &path, std::string &reason);

// The "Test" action of the control windows: shows "Starting Zarn" at once, writes the
// current (unsaved) settings to temporary copies "tmp.cfg" and "extratmp.cfg" beside
// the response file, starts the game with "-testcontrols", "-config" and
// "-extraconfig" naming them, and returns when the game has ended, with the copies
// removed. The user's configuration files are not touched. When the files cannot
// be created, or the response file not written whole, a message box says so and
// nothing is started; so it is when TEMP's path cannot be quoted (FitsInQuotes).
void LAUNCH_TestControls();

// A new "Test" window action on the T key whose press runs LAUNCH_TestControls. The
// keyboard, mouse and gamepad windows put it in their centre slot.
TS_WindowAction *NewTestControlsAction();

// Saves both configuration files while the windows are open. When either cannot be
// written, a message box names each such file and the reason (as does stderr), and
// the result is false.
bool SaveConfigOrShowFailure();

// The main menu's launch entry: saves both configuration files, closes every window
// and shuts the text screen down, starts the game with this program's own arguments
// and ends the program with status 0, whatever the game returned. Returns only when
// the files could not be saved (SaveConfigOrShowFailure): nothing is started then.
void LAUNCH_SaveAndLaunch();
