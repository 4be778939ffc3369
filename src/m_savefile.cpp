// Call flow: ResolveLinks -> open the target for writing (the permission check, without
// waiting on a FIFO) -> a FIFO or device is written to; a regular or missing file goes
// to SaveRegularFile: RemoveStaleCopies, then a new copy beside it renamed over it, or
// RewriteInPlace when the file has other links or no copy can be made beside it.
#include "m_savefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "m_misc.h"

namespace {

// How many names a new copy tries before giving up.
constexpr int COPY_ATTEMPTS = 100;
// How many symbolic links are followed before the path counts as a loop.
constexpr int MAX_LINK_DEPTH = 40;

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
};

CopyPlace CopyPlaceFor(const std::string &target) {
    const std::size_t slash = target.rfind('/');
    const std::string dir_part = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = target.substr(dir_part.size());
    const std::string prefix_base = M_StringJoin(".", base, ".new-");
    return {dir_part.empty() ? "." : dir_part, dir_part + prefix_base, prefix_base};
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

// Saves a regular file that target_fd has open for writing (old describes it), or a
// new one when target_fd is -1.
bool SaveRegularFile(const std::string &target, int target_fd, const struct stat *old,
                     std::string_view text) {
    const CopyPlace place = CopyPlaceFor(target);
    RemoveStaleCopies(place);
    // Replacing would split the file from its other names, which would keep the old text.
    if (old != nullptr && old->st_nlink > 1) {
        return RewriteInPlace(target_fd, text);
    }

    std::string copy_path;
    const int fd = CreateCopy(place, &copy_path);
    if (fd < 0) {
        // A directory this user may not write can still hold a file they may.
        if (target_fd >= 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            return RewriteInPlace(target_fd, text);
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
    std::string target;
    if (!ResolveLinks(path, &target)) {
        return false;
    }
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Anything but a missing file (a directory, no permission, a FIFO without a
        // reader) fails as writing to it would.
        return errno == ENOENT && SaveRegularFile(target, -1, nullptr, text);
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (ok) {
        ok = S_ISREG(info.st_mode) ? SaveRegularFile(target, fd, &info, text) : WriteToDevice(fd, text);
    }
    return CloseKeepingError(fd, ok);
}
