#include "m_dirs.h"

#include <SDL.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "i_platform.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_misc.h"

namespace {

constexpr const char DEFAULT_HELP_URL[] = "https://tamber-zarn.example/";
constexpr const char MUSIC_PACK_PAGE[] = "wiki/index.php/Digital_music_packs";

std::string configuration_dir;

// The per-user data directory, ending with the separator (SDL creates it when missing).
std::optional<std::string> UserDataDir() {
    char *pref_path = SDL_GetPrefPath("", "tamber-zarn");
    if (pref_path == nullptr) {
        return std::nullopt;
    }
    std::string dir = pref_path;
    SDL_free(pref_path);
    return dir;
}

std::string MusicPackReadme() {
    return M_StringJoin(
        "Extract music packs into this directory in .flac or .ogg format;\n"
        "they will be automatically loaded based on filename to replace the\n"
        "in-game music with high quality versions.\n"
        "\n"
        "For more information check here:\n"
        "\n"
        "  <",
        M_HelpSiteURL(), MUSIC_PACK_PAGE, ">\n\n");
}

}  // namespace

const std::string &config_dir = configuration_dir;

void M_ChooseConfigDir() {
    configuration_dir = exe_dir;
    M_CreateDir(configuration_dir);
    // An installed program's directory belongs to the system: its users' files go to
    // their own data directory instead.
    if (I_IsWritableDir(configuration_dir)) {
        return;
    }
    if (std::optional<std::string> user_dir = UserDataDir()) {
        configuration_dir = std::move(*user_dir);
    } else {
        std::printf("M_ChooseConfigDir: SDL_GetPrefPath failed, config stays in %s\n",
                    configuration_dir.c_str());
    }
}

std::string M_ResolveSaveDir(const std::string &) {
    const int savedir_arg = M_FindParameterWithArgs("-savedir", 1);
    if (savedir_arg > 0) {
        const std::string &dir = myargv[savedir_arg + 1];
        if (!M_FileOrDirExists(dir)) {
            M_CreateDir(dir);
        }
        std::string result = M_StringJoin(dir, DIR_SEPARATOR_S);
        std::printf("Save directory changed to %s.\n", result.c_str());
        return result;
    }
    if (M_HasParameter("-cdrom")) {
        return configuration_dir;
    }
    return "";
}

void M_SetMusicPackDir() {
    ConfigVariable *variable = M_FindConfigVariable("music_pack_path");
    if (variable->is_bound && variable->type == DEFAULT_STRING &&
        !static_cast<const std::string *>(variable->target)->empty()) {
        return;  // the configuration file names one already
    }

    const std::optional<std::string> user_dir = UserDataDir();
    if (!user_dir) {
        std::printf("M_SetMusicPackDir: SDL_GetPrefPath failed, music pack directory not set\n");
        return;
    }
    const std::string music_pack_dir = M_StringJoin(*user_dir, "music-packs");
    M_CreateDir(*user_dir);
    M_CreateDir(music_pack_dir);

    if (variable->is_bound) {
        M_ParseConfigValue(variable, music_pack_dir);
    }

    const std::string readme_path = M_StringJoin(music_pack_dir, DIR_SEPARATOR_S, "README.txt");
    const std::string readme = MusicPackReadme();
    M_WriteWholeFile(readme_path, readme.data(), readme.size());
}

std::string M_HelpSiteURL() {
    const std::optional<std::string> setting = M_EnvLookup("TAMBER_HELP_URL");
    if (!setting || setting->empty()) {
        return DEFAULT_HELP_URL;
    }
    // Page names are appended directly, so the base must end with a slash.
    return setting->ends_with('/') ? *setting : *setting + "/";
}
