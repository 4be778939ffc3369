#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// File operations take UTF-8 paths; they report failure to the caller and print nothing.

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
// An open stream, closed when it goes out of scope.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens path with an fopen mode ("r", "rb", "w", "wb"); null when it cannot be opened.
FileHandle M_OpenFile(const std::string &path, const char *mode);

// Deletes the file; 0 on success, as remove().
int M_RemoveFile(const std::string &path);

// Creates the directory; an existing directory or any failure is ignored.
void M_CreateDir(const std::string &path);

// True when path is a regular file that opens for reading, or a directory. It is
// opened without waiting, so a FIFO (which counts as absent, as a device does) never blocks.
bool M_FileOrDirExists(const std::string &path);

// What reading a file named by the user gave.
struct FileText {
    enum Status { READ, MISSING, REFUSED } status;
    std::string text;    // READ: the whole content
    std::string reason;  // REFUSED: why it was not read, for a message
};

// Reads the file at path, opened without waiting: a regular file, or a pipe (a FIFO,
// "<(...)") until its writers close it, of at most max_length bytes. A FIFO without a
// writer, a pipe this process writes to itself and a character device (a terminal,
// /dev/null) give no text and are never waited on. MISSING when nothing is there;
// REFUSED with the reason when it exists but was not read: longer than max_length, a
// directory or another kind of file, or a failed open or read.
FileText M_ReadUserFile(const std::string &path, std::size_t max_length);

// The whole content of the regular file at path, opened without waiting; nothing when it
// cannot be opened, is not a regular file (a FIFO, device or directory) or holds more
// than max_length bytes.
std::optional<std::string> M_ReadRegularFile(const std::string &path, std::size_t max_length);

// The first length bytes of the regular file at path (fewer when it is shorter),
// opened without waiting; nothing for anything else (a FIFO, a device) or a failure.
std::optional<std::string> M_ReadFileStart(const std::string &path, std::size_t length);

// The first of these that exists: path as given, then with its file name in lower
// case, in upper case, upper case with a lower-case extension, and capitalised (a
// variant equal to an earlier one is not tried again).
std::optional<std::string> M_FindFileAnyCase(const std::string &path);

// The stream's length in bytes; its position is kept.
long M_StreamLength(std::FILE *stream);

// Writes length bytes to path ("wb"); true when every byte was written.
bool M_WriteWholeFile(const std::string &path, const void *data, std::size_t length);

// The environment variable's value, read once per run and cached (also when unset);
// names are compared ignoring case.
std::optional<std::string> M_EnvLookup(std::string_view name);

// path up to its last "/" or "\\"; "." when it has neither.
std::string M_ParentDir(std::string_view path);

// The part of path after its last "/" or "\\" (a view into path); path when it has neither.
std::string_view M_FileNamePart(std::string_view path);

// String services.

std::string M_DuplicateString(std::string_view text);

// The concatenation of every text (anything a std::string_view can be made from).
template <typename... Texts>
std::string M_StringJoin(const Texts &...texts) {
    std::string result;
    (result.append(std::string_view(texts)), ...);
    return result;
}

// Every occurrence of word (not empty), left to right without overlap, replaced.
std::string M_StringReplace(std::string_view text, std::string_view word, std::string_view replacement);

// Copies src into a dest of size bytes, always terminated; true when all of src fitted.
bool M_CopyString(char *dest, const char *src, std::size_t size);

// Appends src to the text in a dest of size bytes, always terminated; false when it
// did not fit (or dest was already full).
bool M_AppendString(char *dest, const char *src, std::size_t size);

bool M_HasPrefix(std::string_view text, std::string_view prefix);
bool M_HasSuffix(std::string_view text, std::string_view suffix);

// True when a and b are equal ignoring ASCII letter case.
bool M_StringEqualIgnoreCase(std::string_view a, std::string_view b);

// Every part of text between separators, in order, empty parts included.
std::vector<std::string> M_SplitString(const std::string &text, char separator);

// Lower-cases every character in place ("C" locale).
void M_ToLower(std::string &text);
void M_ToLower(char *text);

// printf into buf of size bytes, always terminated; returns the length stored (cut
// to size-1 when it did not fit; 0 for size 0).
int M_FormatBounded(char *buf, std::size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int M_FormatBoundedV(char *buf, std::size_t size, const char *format, std::va_list args)
    __attribute__((format(printf, 3, 0)));
