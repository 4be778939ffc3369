/*
 * Diverts standard output, and standard error when it is on the same terminal, into an in-memory
 * file, to be written out later. TS_KeepOutput saves duplicates of the descriptors and points the
 * originals at the file; TS_ReplayKeptOutput restores them, then copies the file to standard
 * output. Both share one static record whose store is -1 while nothing is kept, which makes a
 * repeated call harmless.
 */
#include "ts_kept_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace {

constexpr int KEPT_FDS[] = {STDOUT_FILENO, STDERR_FILENO};

struct KeptOutput {
    int store = -1;                             // what was written, from its start
    int saved[std::size(KEPT_FDS)] = {-1, -1};  // the descriptors as they were; -1: not kept
};

KeptOutput kept;

// Standard error needs keeping only where it would write into the screen too.
bool SameTerminal(int a, int b) {
    // Device numbers are compared, so descriptors opened separately on one terminal still match.
    struct stat sa = {};
    struct stat sb = {};
    return isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

void WriteAll(int fd, const char *data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the terminal is gone: nobody is left to read it
        }
        data += n;
        size -= n;
    }
}

}  // namespace

bool TS_KeepOutput() {
    if (kept.store >= 0) {
        return true;
    }
    kept.store = memfd_create("tamber-kept-output", MFD_CLOEXEC);
    if (kept.store < 0) {
        return false;
    }
    const bool keep_errors = SameTerminal(STDOUT_FILENO, STDERR_FILENO);
    for (size_t i = 0; i < std::size(KEPT_FDS); ++i) {
        if (KEPT_FDS[i] == STDERR_FILENO && !keep_errors) {
            continue;
        }
        const int saved = fcntl(KEPT_FDS[i], F_DUPFD_CLOEXEC, 0);
        if (saved < 0 || dup2(kept.store, KEPT_FDS[i]) < 0) {
            if (saved >= 0) {
                close(saved);
            }
            // Undoes a partial start: if standard error fails, standard output is already diverted
            // and must be restored.
            TS_ReplayKeptOutput();
            return false;
        }
        kept.saved[i] = saved;
    }
    return true;
}

void TS_ReplayKeptOutput() {
    if (kept.store < 0) {
        return;
    }
    // Restoring comes before copying, or the replay would write back into the store.
    for (size_t i = 0; i < std::size(KEPT_FDS); ++i) {
        if (kept.saved[i] >= 0) {
            dup2(kept.saved[i], KEPT_FDS[i]);
            close(kept.saved[i]);
            kept.saved[i] = -1;
        }
    }
    // The duplicates share the store's file offset, which the diverted writes left at the end.
    lseek(kept.store, 0, SEEK_SET);
    for (;;) {
        char buf[4096];
        const ssize_t n = read(kept.store, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        WriteAll(STDOUT_FILENO, buf, n);
    }
    close(kept.store);
    kept.store = -1;
}
