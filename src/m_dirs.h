#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the configuration files, the third game's saved games and the per-user music
// packs live, and the help pages' addresses.

// The directory of both configuration files, ending with the separator; set by
// M_ChooseConfigDir.
extern const std::string &config_dir;

// The per-user data directory (music packs, an installed program's configuration),
// ending with the separator and created when missing; nothing when SDL cannot give one.
std::optional<std::string> M_UserDataDir();

// Sets config_dir to the per-user data directory that the music packs also use when the
// program runs from an installed prefix (its installed help pages are found beside its
// directory), whoever runs it. Otherwise (a build tree, a portable copy) config_dir is
// exe_dir (created when missing; a failure is ignored) when this process may write
// there, else the per-user data directory too.
void M_ChooseConfigDir();

// The save-game directory that "-savedir" names (created when missing, returned with a
// trailing separator) or, with "-cdrom", config_dir; empty text lets the game choose.
std::string M_ResolveSaveDir(const std::string &iwad_name);

// Unless music_pack_path already holds a directory, creates the per-user music-pack
// directory, stores it in music_pack_path (when bound) and writes its README.txt (which
// names the music-pack help page when there is one).
void M_SetMusicPackDir();

// The address of a help page ("setup-sound"): the page after TAMBER_HELP_URL when that is
// set, else the offline pages' file:// address with the page's file name ("setup-sound.html"),
// the same extension for any file:// base; nothing when no pages are found.
std::optional<std::string> M_HelpPageURL(std::string_view page);

// The text form of the help page at url (ts_pager.h), read from beside a file:// page
// ("setup-sound.txt" for "setup-sound.html"); nothing for another address or when it is
// missing or unreadable.
std::optional<std::string> M_HelpPageText(const std::string &url);
