// Call flow: a path that leads to anything but a regular file (a pipe, a terminal) is
// written to as it is -> ResolveLinks -> open the target for writing (the permission
// check) -> SaveRegularFile: FinishJournal (an interrupted rewrite), RemoveStaleCopies,
// then a new copy beside it renamed over it, or JournaledRewrite when the file has other
// links or no copy can be made beside it: WriteJournal, reserve the space, RewriteInPlace,
// remove the journal.
#include "m_savefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "m_dirs.h"
#include "m_misc.h"

namespace {

// How many names a new copy tries before giving up.
constexpr int COPY_ATTEMPTS = 100;
// How many symbolic links are followed before the path counts as a loop.
constexpr int MAX_LINK_DEPTH = 40;
// A journal's first line; the second gives the lengths of the path and the text and
// their checksum, then the target's path and the new text follow.
constexpr std::string_view JOURNAL_MAGIC = "tamber-journal 1\n";
// The longest journal written and read back; a larger in-place save fails (EFBIG).
constexpr std::size_t MAX_JOURNAL_SIZE = 64 * 1024 * 1024;

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Closes fd; the result is ok unless the close failed, with errno of the first failure.
bool CloseKeepingError(int fd, bool ok) {
    const int saved_errno = errno;
    if (close(fd) != 0 && ok) {
        return false;
    }
    errno = saved_errno;
    return ok;
}

// The file that writing to path would change: symbolic links are followed.
bool ResolveLinks(const std::string &path, std::string *resolved) {
    std::string current = path;
    for (int depth = 0; depth < MAX_LINK_DEPTH; ++depth) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *resolved = current;
            return true;
        }
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0) {
            return false;
        }
        link.resize(static_cast<std::size_t>(length));
        const std::size_t slash = current.rfind('/');
        if (link.starts_with("/") || slash == std::string::npos) {
            current = link;
        } else {
            current = current.substr(0, slash + 1) + link;
        }
    }
    errno = ELOOP;
    return false;
}

// Where a file's copies are made: its directory and the start of their names.
struct CopyPlace {
    std::string dir;          // the directory, to open ("." for a bare name)
    std::string name_prefix;  // the copies' path up to the pid: "DIR/.NAME.new-"
    std::string prefix_base;  // the same within the directory: ".NAME.new-"
    std::string journal;      // its journal's path when rewritten in place: "DIR/.NAME.journal"
};

CopyPlace CopyPlaceFor(const std::string &target) {
    const std::size_t slash = target.rfind('/');
    const std::string dir_part = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = target.substr(dir_part.size());
    const std::string prefix_base = M_StringJoin(".", base, ".new-");
    return {dir_part.empty() ? "." : dir_part, dir_part + prefix_base, prefix_base,
            M_StringJoin(dir_part, ".", base, ".journal")};
}

// True when text is a whole decimal number; its value in *value.
template <typename Number>
bool ParseDecimal(std::string_view text, Number *value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Removes the copies "<pid>-<n>" of saves whose process no longer exists (ended while
// saving); those of running saves, this one's included, stay.
void RemoveStaleCopies(const CopyPlace &place) {
    DIR *dir = opendir(place.dir.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent *entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(place.prefix_base)) {
            continue;
        }
        name.remove_prefix(place.prefix_base.size());
        const std::size_t dash = name.find('-');
        pid_t pid = 0;
        unsigned int attempt = 0;
        if (dash == std::string_view::npos || !ParseDecimal(name.substr(0, dash), &pid) || pid <= 0 ||
            !ParseDecimal(name.substr(dash + 1), &attempt)) {
            continue;
        }
        if (kill(pid, 0) != 0 && errno == ESRCH) {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
    }
    closedir(dir);
}

// Writes the text over an open regular file from its start, cuts it there and flushes it.
bool RewriteInPlace(int fd, std::string_view text) {
    return lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, text) &&
           ftruncate(fd, static_cast<off_t>(text.size())) == 0 && fsync(fd) == 0;
}

// A new, exclusive copy's descriptor and path; -1 with errno when none can be made.
int CreateCopy(const CopyPlace &place, std::string *copy_path) {
    for (int attempt = 0; attempt < COPY_ATTEMPTS; ++attempt) {
        *copy_path = M_StringJoin(place.name_prefix, std::to_string(getpid()), "-", std::to_string(attempt));
        const int fd = open(copy_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Makes the rename itself durable; the new file is in place either way.
void SyncDirectory(const std::string &dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// 64-bit FNV-1a: enough to tell a journal cut short or left unwritten from a whole one.
std::uint64_t Checksum(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return hash;
}

std::string AbsolutePath(const std::string &path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Where a rewrite of target keeps its journal: beside it, or (when its directory cannot
// hold one) in the user's data directory under a name made from its absolute path.
// Worked out once per save or load: finding the data directory creates it.
struct JournalPlaces {
    std::string target_absolute;
    std::string beside;
    std::optional<std::string> in_data_dir;
};

JournalPlaces JournalPlacesFor(const std::string &target) {
    JournalPlaces places{AbsolutePath(target), CopyPlaceFor(target).journal, std::nullopt};
    if (const std::optional<std::string> data_dir = M_UserDataDir()) {
        char name[32];
        M_FormatBounded(name, sizeof(name), "journal-%016llx",
                        static_cast<unsigned long long>(Checksum(places.target_absolute)));
        places.in_data_dir = *data_dir + name;
    }
    return places;
}

std::string JournalText(const std::string &absolute, std::string_view text) {
    char header[80];
    M_FormatBounded(header, sizeof(header), "%zu %zu %016llx\n", absolute.size(), text.size(),
                    static_cast<unsigned long long>(Checksum(M_StringJoin(absolute, text))));
    return M_StringJoin(JOURNAL_MAGIC, header, absolute, text);
}

// A journal's target path and new text; nothing when it is incomplete or damaged.
struct JournalEntry {
    std::string target;
    std::string text;
};

std::optional<JournalEntry> ParseJournal(std::string_view journal) {
    if (!journal.starts_with(JOURNAL_MAGIC)) {
        return std::nullopt;
    }
    journal.remove_prefix(JOURNAL_MAGIC.size());
    const std::size_t line_end = journal.find('\n');
    if (line_end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string header(journal.substr(0, line_end));
    journal.remove_prefix(line_end + 1);
    std::size_t path_length = 0;
    std::size_t text_length = 0;
    unsigned long long checksum = 0;
    int used = 0;
    if (std::sscanf(header.c_str(), "%zu %zu %16llx%n", &path_length, &text_length, &checksum, &used) != 3 ||
        static_cast<std::size_t>(used) != header.size() || path_length > journal.size() ||
        journal.size() - path_length != text_length || Checksum(journal) != checksum) {
        return std::nullopt;
    }
    return JournalEntry{std::string(journal.substr(0, path_length)),
                        std::string(journal.substr(path_length))};
}

// Writes the whole journal and flushes it; a journal that could not be completed is removed.
bool WriteJournalAt(const std::string &journal_path, std::string_view journal) {
    const int fd = open(journal_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, journal) && fsync(fd) == 0;
    ok = CloseKeepingError(fd, ok);
    if (!ok) {
        const int saved_errno = errno;
        unlink(journal_path.c_str());
        errno = saved_errno;
        return false;
    }
    SyncDirectory(M_ParentDir(journal_path));
    return true;
}

// The path of the journal now holding the whole new text of target; nothing, with errno
// of the place beside it, when neither place could take it.
std::optional<std::string> WriteJournal(const JournalPlaces &places, std::string_view text) {
    const std::string journal = JournalText(places.target_absolute, text);
    if (journal.size() > MAX_JOURNAL_SIZE) {
        errno = EFBIG;
        return std::nullopt;
    }
    if (WriteJournalAt(places.beside, journal)) {
        return places.beside;
    }
    const int beside_errno = errno;
    if (places.in_data_dir && WriteJournalAt(*places.in_data_dir, journal)) {
        return places.in_data_dir;
    }
    errno = beside_errno;
    return std::nullopt;
}

// Rewrites an open regular file through a journal: until the file holds the whole new
// text, a complete journal of it exists, which the next load (or save) finishes. The
// space is reserved before the first byte is overwritten, so a full disk leaves the
// old file as it was.
bool JournaledRewrite(const JournalPlaces &places, int fd, std::string_view text) {
    const std::optional<std::string> journal = WriteJournal(places, text);
    if (!journal) {
        return false;
    }
    if (!text.empty()) {
        if (const int error = posix_fallocate(fd, 0, static_cast<off_t>(text.size())); error != 0) {
            unlink(journal->c_str());
            errno = error;
            return false;
        }
    }
    if (!RewriteInPlace(fd, text)) {
        return false;  // the journal stays: the next load completes the rewrite
    }
    unlink(journal->c_str());
    return true;
}

// Completes a rewrite of target that was interrupted (its journal is whole) or drops
// one that never began (its journal is incomplete).
void FinishJournal(const std::string &target, const JournalPlaces &places) {
    for (const std::optional<std::string> &journal_path :
         {std::optional(places.beside), places.in_data_dir}) {
        if (!journal_path) {
            continue;
        }
        const FileText journal = M_ReadUserFile(*journal_path, MAX_JOURNAL_SIZE);
        if (journal.status != FileText::READ) {
            continue;
        }
        const std::optional<JournalEntry> entry = ParseJournal(journal.text);
        // A journal in the data directory is found by a hash of the path: it must name it.
        const bool for_target =
            entry && (journal_path == places.beside || entry->target == places.target_absolute);
        if (!for_target) {
            unlink(journal_path->c_str());
            continue;
        }
        const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;  // kept until the file can be written again
        }
        struct stat info;
        const bool done = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && RewriteInPlace(fd, entry->text);
        close(fd);
        if (done) {
            unlink(journal_path->c_str());
        }
    }
}

// Saves a regular file that target_fd has open for writing (old describes it), or a
// new one when target_fd is -1.
bool SaveRegularFile(const std::string &target, int target_fd, const struct stat *old,
                     std::string_view text) {
    const CopyPlace place = CopyPlaceFor(target);
    // Only a file that is there can have been rewritten in place.
    const std::optional<JournalPlaces> journal_places =
        old != nullptr ? std::optional(JournalPlacesFor(target)) : std::nullopt;
    if (journal_places) {
        FinishJournal(target, *journal_places);
    }
    RemoveStaleCopies(place);
    // Replacing would split the file from its other names, which would keep the old text.
    if (old != nullptr && old->st_nlink > 1) {
        return JournaledRewrite(*journal_places, target_fd, text);
    }

    std::string copy_path;
    const int fd = CreateCopy(place, &copy_path);
    if (fd < 0) {
        // A directory this user may not write can still hold a file they may.
        if (journal_places && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            return JournaledRewrite(*journal_places, target_fd, text);
        }
        return false;
    }
    if (old != nullptr) {
        fchmod(fd, old->st_mode & 07777);
        if (fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Not allowed for another owner; the file then belongs to this user.
        }
    }
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = CloseKeepingError(fd, ok);
    if (ok && rename(copy_path.c_str(), target.c_str()) != 0) {
        ok = false;
    }
    if (!ok) {
        const int saved_errno = errno;
        unlink(copy_path.c_str());
        errno = saved_errno;
        return false;
    }
    SyncDirectory(place.dir);
    return true;
}

// A FIFO or device, opened without waiting: from here on writes may wait as usual.
bool WriteToDevice(int fd, std::string_view text) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && WriteAll(fd, text);
}

}  // namespace

bool M_SaveFile(const std::string &path, std::string_view text) {
    // A pipe or terminal (/dev/stdout) is written as it is: the text of a link to one
    // ("pipe:[N]") names no file.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 && CloseKeepingError(fd, WriteToDevice(fd, text));
    }
    std::string target;
    if (!ResolveLinks(path, &target)) {
        return false;
    }
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Anything but a missing file (no permission, a file that changed into a
        // directory) fails as writing to it would.
        return errno == ENOENT && SaveRegularFile(target, -1, nullptr, text);
    }
    bool ok = fstat(fd, &info) == 0;
    if (ok) {
        ok = S_ISREG(info.st_mode) ? SaveRegularFile(target, fd, &info, text) : WriteToDevice(fd, text);
    }
    return CloseKeepingError(fd, ok);
}

void M_FinishInterruptedSave(const std::string &path) {
    std::string target;
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ResolveLinks(path, &target)) {
        FinishJournal(target, JournalPlacesFor(target));
    }
}
