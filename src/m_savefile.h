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
//   directory this user may not write), it is rewritten in place through a journal:
//   the whole text is first flushed to ".NAME.journal" beside it (else in the user's
//   data directory), the space is reserved, the file rewritten and flushed, and the
//   journal removed. A full disk fails before the file changes.
// - Anything else the path leads to (a FIFO, a pipe or terminal through /dev/stdout, a
//   device) is written to, never replaced; it is opened without waiting for a reader,
//   so a FIFO that nobody reads fails at once (ENXIO).
bool M_SaveFile(const std::string &path, std::string_view text);

// Finishes an in-place save of the file at path that was interrupted (a kill, a power
// cut) from its complete journal, or drops a journal that was never completed (the file
// was not touched yet). Call before reading a file that M_SaveFile writes.
void M_FinishInterruptedSave(const std::string &path);
