#include "d_iwad.h"

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <set>

#include "i_platform.h"
#include "m_argv.h"
#include "m_misc.h"

// Call flow: FindAllInstalledIwads looks for each wanted row in the current directory and
// then through FindFileInSearchDirs, whose first call builds the directory list once:
// ".", the executable's directory, ZARNWADDIR, the parts of ZARNWADPATH, the per-user and
// system data directories, and the games' usual directories at the root. Each directory
// is listed once per search (FindInDir), and a name's case variants are probed only where
// it is listed.

namespace {

// The games' usual folder names at the root of the file system.
constexpr const char *root_dirs[] = {
    "zarn2",  "morvessa", "qel",      "zarn_se", "zarn",    "zarns",
    "zarnsw", "gravane",  "grvne_se", "varka",   "varkadk", "kestel",
};

// Each data directory holds one folder per game below "games".
constexpr const char *data_subdirs[] = {"/games/zarn", "/games/gravane", "/games/varka", "/games/kestel"};

std::vector<std::string> search_dirs;
bool search_dirs_built = false;

// The lower-cased entry names of each directory looked into during one search, listed
// once (by the directory as written, "./" for the current one); nothing where a
// directory exists but cannot be listed. A new search lists again, so files added
// meanwhile are seen.
using DirListings = std::map<std::string, std::optional<std::set<std::string>>>;

const std::optional<std::set<std::string>> &ListDir(DirListings &listings, const std::string &dir) {
    auto [listing, added] = listings.try_emplace(dir);
    if (!added) {
        return listing->second;
    }
    if (DIR *stream = opendir(dir.c_str())) {
        std::set<std::string> &names = listing->second.emplace();
        while (const dirent *entry = readdir(stream)) {
            std::string name = entry->d_name;
            M_ToLower(name);
            names.insert(std::move(name));
        }
        closedir(stream);
    } else if (errno == ENOENT || errno == ENOTDIR) {
        listing->second.emplace();  // nothing can be found inside
    }
    return listing->second;
}

// M_FindFileAnyCase of dir_prefix + name, with the case variants probed only when the
// directory's listing holds the name in some letter case (or cannot be had): the same
// result without probing names that are not there.
std::optional<std::string> FindInDir(DirListings &listings, const std::string &dir_prefix,
                                     const std::string &name) {
    if (!name.empty() && name.find(DIR_SEPARATOR) == std::string::npos) {
        const std::optional<std::set<std::string>> &listing =
            ListDir(listings, dir_prefix.empty() ? "./" : dir_prefix);
        std::string lower = name;
        M_ToLower(lower);
        if (listing && !listing->contains(lower)) {
            return std::nullopt;
        }
    }
    return M_FindFileAnyCase(dir_prefix + name);
}

void AddSearchDir(std::string dir) {
    if (search_dirs.size() < MAX_IWAD_DIRS) {
        search_dirs.push_back(std::move(dir));
    }
}

// The games' folders in the platform's data directories (there is no registry of installs here).
void AddDataDirs() {
    for (const std::string &base : I_DataDirectories()) {
        for (const char *subdir : data_subdirs) {
            AddSearchDir(base + subdir);
        }
    }
}

void BuildSearchDirs() {
    search_dirs_built = true;
    AddSearchDir(".");
    if (myargc > 0) {
        AddSearchDir(M_ParentDir(myargv[0]));
    }
    if (const std::optional<std::string> dir = M_EnvLookup("ZARNWADDIR")) {
        AddSearchDir(*dir);
    }
    if (const std::optional<std::string> path = M_EnvLookup("ZARNWADPATH")) {
        for (std::string &dir : M_SplitString(*path, ';')) {
            AddSearchDir(std::move(dir));
        }
    }
    AddDataDirs();
    for (const char *dir : root_dirs) {
        AddSearchDir(std::string(DIR_SEPARATOR_S) + dir);
    }
}

}  // namespace

bool IsIwadName(std::string_view name) {
    for (const IwadEntry &entry : iwads) {
        if (M_StringEqualIgnoreCase(name, entry.wad_name)) {
            return true;
        }
    }
    return false;
}

const std::vector<std::string> &GetIwadSearchDirs() {
    if (!search_dirs_built) {
        BuildSearchDirs();
    }
    return search_dirs;
}

namespace {

std::optional<std::string> FindInSearchDirs(DirListings &listings, const std::string &name) {
    for (const std::string &dir : GetIwadSearchDirs()) {
        // An entry may name the data file itself rather than its directory.
        if (dir.find(DIR_SEPARATOR) != std::string::npos &&
            M_StringEqualIgnoreCase(M_FileNamePart(dir), name)) {
            if (std::optional<std::string> found = M_FindFileAnyCase(dir)) {
                return found;
            }
        }
        if (std::optional<std::string> found = FindInDir(listings, dir + DIR_SEPARATOR_S, name)) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FindFileInSearchDirs(const std::string &name) {
    DirListings listings;
    return FindInSearchDirs(listings, name);
}

std::vector<const IwadEntry *> FindAllInstalledIwads(uint32_t mission_mask) {
    DirListings listings;
    std::vector<const IwadEntry *> found;
    for (const IwadEntry &entry : iwads) {
        if ((mission_mask & MissionBit(entry.mission)) == 0) {
            continue;
        }
        if (FindInDir(listings, "", entry.wad_name) || FindInSearchDirs(listings, entry.wad_name)) {
            found.push_back(&entry);
        }
    }
    return found;
}

const char *IwadFileNameFor(GameMission mission, GameMode mode) {
    for (const IwadEntry &entry : iwads) {
        if (entry.mission == mission && entry.mode == mode) {
            return entry.wad_name;
        }
    }
    return "unknown.wad";
}

const char *IwadDescriptionFor(GameMission mission, GameMode mode) {
    for (const IwadEntry &entry : iwads) {
        if (entry.mission == mission && (mode == GameMode::unknown || entry.mode == mode)) {
            return entry.description;
        }
    }
    return "Unknown game?";
}
