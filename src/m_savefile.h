#pragma once

#include <string>
#include <string_view>

// Makes text the whole content of the file at path; false with errno set when it could
// not. Symbolic links are followed, so the file they lead to is written and they stay.
// - A file this user may not open for writing fails with that reason.
// - A regular file is normally replaced atomically: the text goes to a new file beside
//   it (".NAME.new-<pid>-<n>"), is flushed to disk and renamed over it, keeping the
//   old file's mode and owner; any failure leaves the old file as it was. Leftovers of
//   earlier saves of the same file whose process is gone are removed first.
// - When the file has other hard links, or no new file can be made beside it (a
//   directory this user may not write), it is rewritten in place and flushed instead.
// - A FIFO or device is written to, never replaced; it is opened without waiting for a
//   reader, so a FIFO that nobody reads fails at once (ENXIO).
bool M_SaveFile(const std::string &path, std::string_view text);
