#include "m_dirs.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "i_platform.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_misc.h"

namespace {

constexpr const char MUSIC_PACK_PAGE[] = "wiki/index.php/Digital_music_packs";
// A browser opens a local file by its extension.
constexpr const char LOCAL_PAGE_EXTENSION[] = ".html";
// Each local page's text form sits beside it under this extension.
constexpr const char PAGE_TEXT_EXTENSION[] = ".txt";
// Far above any page's text form, so that a stray file is not read whole.
constexpr std::size_t MAX_PAGE_TEXT = 1 << 20;

std::string configuration_dir;

std::string MusicPackReadme() {
    std::string text =
        "Extract music packs into this directory in .flac or .ogg format;\n"
        "they will be automatically loaded based on filename to replace the\n"
        "in-game music with high quality versions.\n";
    if (const std::optional<std::string> page = M_HelpPageURL(MUSIC_PACK_PAGE)) {
        text += M_StringJoin("\nFor more information check here:\n\n  <", *page, ">\n\n");
    }
    return text;
}

// The help pages installed with the program, beside its directory as the install rules
// place them: found only when the program runs from an installed prefix.
std::optional<std::filesystem::path> InstalledHelpDir() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path installed =
        fs::absolute(fs::path(exe_dir) / TAMBER_INSTALLED_HELP_DIR, error).lexically_normal();
    if (!error && fs::is_directory(installed, error)) {
        return installed;
    }
    return std::nullopt;
}

// The offline help pages: those installed with the program, else the source tree's when
// the program runs from the build tree; the paths are given by the build.
std::optional<std::filesystem::path> OfflineHelpDir() {
    namespace fs = std::filesystem;
    if (std::optional<fs::path> installed = InstalledHelpDir()) {
        return installed;
    }
    std::error_code error;
    if (fs::equivalent(exe_dir, TAMBER_BUILD_TREE_DIR, error) &&
        fs::is_directory(TAMBER_SOURCE_HELP_DIR, error)) {
        return fs::path(TAMBER_SOURCE_HELP_DIR);
    }
    return std::nullopt;
}

// The help pages' base address, ending with "/"; nothing when there are no pages.
std::optional<std::string> HelpBaseURL() {
    const std::optional<std::string> setting = M_EnvLookup("TAMBER_HELP_URL");
    if (setting && !setting->empty()) {
        // Page names are appended directly, so the base must end with a slash.
        return setting->ends_with('/') ? *setting : *setting + "/";
    }
    const std::optional<std::filesystem::path> dir = OfflineHelpDir();
    if (!dir) {
        return std::nullopt;
    }
    const std::string url = I_FileURL(dir->string());
    return url.ends_with('/') ? url : url + "/";
}

}  // namespace

const std::string &config_dir = configuration_dir;

std::optional<std::string> M_UserDataDir() {
    char *pref_path = SDL_GetPrefPath("", "tamber-zarn");
    if (pref_path == nullptr) {
        return std::nullopt;
    }
    std::string dir = pref_path;
    SDL_free(pref_path);
    return dir;
}

void M_ChooseConfigDir() {
    configuration_dir = exe_dir;
    // An installed program's directory belongs to the system, whoever runs it (root may
    // write there too): its users' files go to their own data directory instead. A
    // portable copy or the build tree keeps them beside it where this process may write.
    if (!InstalledHelpDir()) {
        M_CreateDir(configuration_dir);
        if (I_IsWritableDir(configuration_dir)) {
            return;
        }
    }
    if (std::optional<std::string> user_dir = M_UserDataDir()) {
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

    const std::optional<std::string> user_dir = M_UserDataDir();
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
    // Written only when it differs: replacing a file costs the file system a flush at
    // every start.
    if (M_ReadRegularFile(readme_path, readme.size() + 1) != readme) {
        M_WriteWholeFile(readme_path, readme.data(), readme.size());
    }
}

std::optional<std::string> M_HelpPageURL(std::string_view page) {
    const std::optional<std::string> base = HelpBaseURL();
    if (!base) {
        return std::nullopt;
    }
    return M_StringJoin(*base, page, base->starts_with("file://") ? LOCAL_PAGE_EXTENSION : "");
}

std::optional<std::string> M_HelpPageText(const std::string &url) {
    std::optional<std::string> path = I_FileURLPath(url);
    if (!path || !path->ends_with(LOCAL_PAGE_EXTENSION)) {
        return std::nullopt;
    }
    path->replace(path->size() - std::strlen(LOCAL_PAGE_EXTENSION), std::string::npos, PAGE_TEXT_EXTENSION);
    return M_ReadRegularFile(*path, MAX_PAGE_TEXT);
}
