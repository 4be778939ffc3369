// Feeds arbitrary command lines and response files, which may include themselves and
// each other, to the response-file expansion.
#include <cstdio>
#include <cstdlib>

#include "response_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    response_file_check::Run(data, size, [](const char *reason) {
        std::fprintf(stderr, "response_file_fuzz: %s\n", reason);
        std::abort();
    });
    return 0;
}
