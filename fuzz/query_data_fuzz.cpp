// Feeds arbitrary datagram bodies to the query-answer reader.
#include <cstdio>
#include <cstdlib>

#include "query_data_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    CheckQueryData(data, size, [](const char *reason) {
        std::fprintf(stderr, "query_data_fuzz: %s\n", reason);
        std::abort();
    });
    return 0;
}
