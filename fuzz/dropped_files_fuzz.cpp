// Feeds arbitrary command lines to the rewriting of dropped files.
#include <cstdio>
#include <cstdlib>

#include "dropped_files_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    dropped_files_check::Run(data, size, [](const char *reason) {
        std::fprintf(stderr, "dropped_files_fuzz: %s\n", reason);
        std::abort();
    });
    return 0;
}
