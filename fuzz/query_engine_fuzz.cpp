// Feeds arbitrary packets from the master, servers and strangers to a whole search.
#include <cstdio>
#include <cstdlib>

#include "query_engine_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    query_engine_check::Run(data, size, [](const char *reason) {
        std::fprintf(stderr, "query_engine_fuzz: %s\n", reason);
        std::abort();
    });
    return 0;
}
