/*
 * Wraps POSIX file access, a cache of environment variables and bounded text handling behind small
 * free functions that hand failures back as return values. The readers follow one path: open
 * without waiting, fstat the descriptor rather than the name so that the check and the read
 * concern the same object, then let ReadOpenFile choose by kind and ReadToEnd collect the bytes
 * under a limit. The descriptor stays with the function that opened it, which also closes it. The
 * only state kept between calls is env_cache, which has no lock.
 */
#include "m_misc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "i_platform.h"
#include "i_system.h"

namespace {

// An unset variable keeps value empty, which differs from a variable set to empty text.
struct EnvEntry {
    std::string name;
    std::optional<std::string> value;
};

// Each variable is read once; later lookups answer from here, also for unset ones.
std::vector<EnvEntry> env_cache;

// npos is the largest size_t, so taking the larger position at once would pick the separator that
// is absent; both absences are handled first. With neither present the first branch returns npos.
// For "a/b\c" the positions are 1 and 3, and 3 wins.
std::size_t LastSeparator(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t backslash = path.rfind('\\');
    if (slash == std::string_view::npos) {
        return backslash;
    }
    if (backslash == std::string_view::npos) {
        return slash;
    }
    return slash > backslash ? slash : backslash;
}

// toupper is defined only for unsigned char values and EOF, so a byte above 127 must not reach it
// as a negative char.
void ToUpper(std::string &text) {
    for (char &c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
}

// True when this process itself holds a write end of the pipe open as fd: reading it
// would never reach its end (/dev/stdout given as a file while it is a pipe).
bool WritesToPipeItself(int fd, const struct stat &pipe) {
    // The entries here are this process's open descriptors. Where the directory cannot be opened
    // the answer is false, and the caller then reads the pipe like any other.
    DIR *fds = opendir("/proc/self/fd");
    if (fds == nullptr) {
        return false;
    }
    bool writer = false;
    while (const dirent *entry = readdir(fds)) {
        const int other = std::atoi(entry->d_name);
        struct stat info;
        // "." and ".." would both convert to descriptor 0, so names starting with a dot are
        // skipped. The descriptor being read and the one behind this listing are no evidence of a
        // writer either.
        if (entry->d_name[0] == '.' || other == fd || other == dirfd(fds) || fstat(other, &info) != 0) {
            continue;
        }
        // Both ends of a pipe show the same device and inode, so only the access mode tells them
        // apart; a descriptor open for reading and writing counts as a writer.
        const int flags = fcntl(other, F_GETFL);
        if (info.st_dev == pipe.st_dev && info.st_ino == pipe.st_ino && flags >= 0 &&
            (flags & O_ACCMODE) != O_RDONLY) {
            writer = true;
            break;
        }
    }
    closedir(fds);
    return writer;
}

// The division drops any fraction: a limit of 67108864 bytes is reported as 64 MiB, and one below
// 1 MiB as 0.
std::string TooLargeReason(std::size_t max_length) {
    return "it holds more than " + std::to_string(max_length / (1024 * 1024)) + " MiB and was not read";
}

// Reads what fd has until its end, at most max_length bytes.
FileText ReadToEnd(int fd, std::size_t max_length) {
    FileText result{FileText::READ, "", ""};
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        // A signal that arrives before any data ends read with EINTR; nothing was lost, so the
        // read is repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {FileText::REFUSED, "", std::strerror(errno)};
        }
        if (got == 0) {
            return result;
        }
        // Checked before appending, so text never grows past the limit. With a limit of 100 and 90
        // bytes held, 10 more are accepted and 11 refuse the whole file; a refusal carries none of
        // the text read so far.
        if (result.text.size() + static_cast<std::size_t>(got) > max_length) {
            return {FileText::REFUSED, "", TooLargeReason(max_length)};
        }
        result.text.append(buffer, static_cast<std::size_t>(got));
    }
}

// Reads a file opened without waiting (info describes it), as M_ReadUserFile describes.
FileText ReadOpenFile(int fd, const struct stat &info, std::size_t max_length) {
    if (S_ISREG(info.st_mode)) {
        // Refuses an oversized file before reading any of it. ReadToEnd applies the limit again,
        // because the size may change after fstat.
        if (static_cast<std::uintmax_t>(info.st_size) > max_length) {
            return {FileText::REFUSED, "", TooLargeReason(max_length)};
        }
        // Read to the end, whatever the size said: the file may be growing.
        return ReadToEnd(fd, max_length);
    }
    if (S_ISFIFO(info.st_mode)) {
        if (WritesToPipeItself(fd, info)) {
            return {FileText::READ, "", ""};
        }
        // Without writers a pipe reads as ended at once; with them it is read until they close it.
        const int flags = fcntl(fd, F_GETFL);
        // With O_NONBLOCK still set, a pipe whose writer is merely slow would fail with EAGAIN and
        // be refused; clearing it makes read wait for data or the end.
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            return {FileText::REFUSED, "", std::strerror(errno)};
        }
        return ReadToEnd(fd, max_length);
    }
    if (S_ISCHR(info.st_mode)) {
        return {FileText::READ, "", ""};  // a terminal or /dev/null: never waited on
    }
    if (S_ISDIR(info.st_mode)) {
        return {FileText::REFUSED, "", std::strerror(EISDIR)};
    }
    return {FileText::REFUSED, "", "it is not a regular file and was not read"};
}

}  // namespace

// A failed fopen gives a null handle, for which unique_ptr does not call the closer.
FileHandle M_OpenFile(const std::string &path, const char *mode) {
    return FileHandle(std::fopen(path.c_str(), mode));
}

int M_RemoveFile(const std::string &path) {
    return std::remove(path.c_str());
}

// Makes one level only, so the parent must already exist; the umask can remove bits from 0755.
void M_CreateDir(const std::string &path) {
    mkdir(path.c_str(), 0755);
}

bool M_FileOrDirExists(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0) {
        // A directory this user may not read still exists.
        return errno == EACCES && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    const bool found = fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
    close(fd);
    return found;
}

FileText M_ReadUserFile(const std::string &path, std::size_t max_length) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the path before the last is not a directory, so nothing can
        // exist at path. A symbolic link whose target is gone gives ENOENT and also counts as
        // missing.
        if (errno == ENOENT || errno == ENOTDIR) {
            return {FileText::MISSING, "", ""};
        }
        return {FileText::REFUSED, "", std::strerror(errno)};
    }
    struct stat info;
    FileText result = fstat(fd, &info) == 0 ? ReadOpenFile(fd, info, max_length)
                                            : FileText{FileText::REFUSED, "", std::strerror(errno)};
    close(fd);
    return result;
}

std::optional<std::string> M_ReadRegularFile(const std::string &path, std::size_t max_length) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info;
    // Starts as refused so that a failed fstat or another kind of file ends as nothing.
    // ReadOpenFile is entered only for regular files, since it answers pipes and devices with an
    // empty but successful read.
    FileText file{FileText::REFUSED, "", ""};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        file = ReadOpenFile(fd, info, max_length);
    }
    close(fd);
    return file.status == FileText::READ ? std::optional(std::move(file.text)) : std::nullopt;
}

std::optional<std::string> M_ReadFileStart(const std::string &path, std::size_t length) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> start;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // The whole length is allocated before reading, even for a short file, then cut to what
        // arrived: asking for 16 bytes of a 10-byte file leaves 10. An empty file gives empty
        // text, not nothing.
        start.emplace(length, '\0');
        const ssize_t got = pread(fd, start->data(), length, 0);
        if (got < 0) {
            start.reset();
        } else {
            start->resize(static_cast<std::size_t>(got));
        }
    }
    close(fd);
    return start;
}

// For "maps/Extra.Wad" the names tried are Extra.Wad, extra.wad, EXTRA.WAD, EXTRA.wad and
// Extra.wad, all within "maps/". The order matters, as the last two are built from the upper-case
// name.
std::optional<std::string> M_FindFileAnyCase(const std::string &path) {
    // Only the file-name part changes; each step works on the text left by the last.
    const std::size_t sep = path.rfind(DIR_SEPARATOR);
    const std::size_t start = sep == std::string::npos ? 0 : sep + 1;
    const std::string dir = path.substr(0, start);
    std::string name = path.substr(start);

    // A variant equal to one tried before (a name already in lower case) is not tried again.
    std::vector<std::string> tried;
    auto exists = [&](const std::string &variant) {
        if (std::find(tried.begin(), tried.end(), variant) != tried.end()) {
            return false;
        }
        tried.push_back(variant);
        return M_FileOrDirExists(dir + variant);
    };

    if (exists(name)) {
        return path;
    }
    M_ToLower(name);
    if (exists(name)) {
        return dir + name;
    }
    ToUpper(name);
    if (exists(name)) {
        return dir + name;
    }
    const std::size_t dot = name.rfind('.');
    // A name whose only dot comes first, such as ".CFG", has no extension to change.
    if (dot != std::string::npos && dot > 0) {
        std::string extension = name.substr(dot + 1);
        M_ToLower(extension);
        name = name.substr(0, dot + 1) + extension;
        if (exists(name)) {
            return dir + name;
        }
    }
    // Besides skipping a single character, this keeps substr(1) from throwing on the empty name of
    // a path that ends in a separator.
    if (name.size() > 1) {
        std::string rest = name.substr(1);
        M_ToLower(rest);
        name = name.substr(0, 1) + rest;
        if (exists(name)) {
            return dir + name;
        }
    }
    return std::nullopt;
}

// Needs a stream that can seek; on a pipe ftell fails and the result is -1.
long M_StreamLength(std::FILE *stream) {
    const long saved = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    const long length = std::ftell(stream);
    std::fseek(stream, saved, SEEK_SET);
    return length;
}

// Opening with "wb" empties an existing file first, so its old content is gone even when the write
// then fails.
bool M_WriteWholeFile(const std::string &path, const void *data, std::size_t length) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const std::size_t written = std::fwrite(data, 1, length, file);
    // A close that fails means the data did not reach the file.
    const bool closed = std::fclose(file) == 0;
    return written == length && closed;
}

// The cache ignores case but getenv on Linux does not, so the first spelling asked for settles the
// answer for all later ones. Changes made to the environment afterwards are not seen.
std::optional<std::string> M_EnvLookup(std::string_view name) {
    for (const EnvEntry &entry : env_cache) {
        if (M_StringEqualIgnoreCase(entry.name, name)) {
            return entry.value;
        }
    }
    // getenv needs terminated text, which a string_view does not promise, so the name is copied
    // first.
    EnvEntry entry{std::string(name), std::nullopt};
    if (const char *value = std::getenv(entry.name.c_str())) {
        entry.value = value;
    }
    env_cache.push_back(entry);
    return entry.value;
}

// The separator itself is dropped: "saves/a.dat" gives "saves".
std::string M_ParentDir(std::string_view path) {
    const std::size_t sep = LastSeparator(path);
    if (sep == std::string_view::npos) {
        return ".";
    }
    return std::string(path.substr(0, sep));
}

// A path that ends in a separator gives an empty view. The result is valid only as long as the
// text behind path.
std::string_view M_FileNamePart(std::string_view path) {
    const std::size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string M_DuplicateString(std::string_view text) {
    return std::string(text);
}

std::string M_StringReplace(std::string_view text, std::string_view word, std::string_view replacement) {
    // An empty word would be found at pos each time without moving it forward, and the loop would
    // not end.
    I_ASSERT(!word.empty());
    std::string result;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t found = text.find(word, pos);
        if (found == std::string_view::npos) {
            break;
        }
        result.append(text.substr(pos, found - pos));
        result.append(replacement);
        // The search resumes after the word in the original text, so replacements are not searched
        // again: "aaa" with "aa" replaced by "a" becomes "aa".
        pos = found + word.size();
    }
    result.append(text.substr(pos));
    return result;
}

bool M_CopyString(char *dest, const char *src, std::size_t size) {
    if (size == 0) {
        return false;
    }
    const std::size_t length = std::strlen(src);
    // One byte is kept for the terminator: with size 4, "door" is stored as "doo" and the result
    // is false. src and dest must not overlap, because memcpy is used.
    const std::size_t copied = length < size ? length : size - 1;
    std::memcpy(dest, src, copied);
    dest[copied] = '\0';
    return copied == length;
}

bool M_AppendString(char *dest, const char *src, std::size_t size) {
    const std::size_t used = strnlen(dest, size);
    if (used >= size) {
        // Unterminated within size: terminate inside the buffer; nothing fits.
        if (size > 0) {
            dest[size - 1] = '\0';
        }
        return false;
    }
    // With size 8 and "abc" in dest, 5 bytes remain, enough for 4 characters and the terminator.
    return M_CopyString(dest + used, src, size - used);
}

bool M_HasPrefix(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

bool M_HasSuffix(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

bool M_StringEqualIgnoreCase(std::string_view a, std::string_view b) {
    // Equal sizes also keep b[i] in range in the loop, which counts by a.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

void M_ToLower(std::string &text) {
    for (char &c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
}

// Needs terminated, writable text, so a string literal must not be passed.
void M_ToLower(char *text) {
    for (; *text != '\0'; ++text) {
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
    }
}

int M_FormatBounded(char *buf, std::size_t size, const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    const int result = M_FormatBoundedV(buf, size, format, args);
    va_end(args);
    return result;
}

int M_FormatBoundedV(char *buf, std::size_t size, const char *format, std::va_list args) {
    // Returns before buf is touched, as there is no room even for a terminator.
    if (size == 0) {
        return 0;
    }
    const int result = std::vsnprintf(buf, size, format, args);
    if (result < 0) {
        // An encoding error: store nothing rather than leave the buffer undefined.
        buf[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text needs, not what it stored: 12 characters into
    // size 8 store 7, and 7 is returned. Negative results must be handled before this cast, which
    // would turn them into huge sizes.
    if (static_cast<std::size_t>(result) >= size) {
        return static_cast<int>(size - 1);
    }
    return result;
}

// The result has at least one part: empty text gives one empty part, and "a,,b," split at commas
// gives "a", "", "b" and "".
std::vector<std::string> M_SplitString(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        // After a trailing separator start equals the text's size, which find and substr both
        // accept, giving the last empty part.
        start = end + 1;
    }
}
