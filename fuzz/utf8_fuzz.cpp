// Feeds arbitrary bytes to the UTF-8 decoding, encoding, length and skipping functions.
#include <cstdio>
#include <cstdlib>

#include "utf8_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    utf8_check::Run(data, size, [](const char *reason) {
        std::fprintf(stderr, "utf8_fuzz: %s\n", reason);
        std::abort();
    });
    return 0;
}
