// Feeds arbitrary configuration files to the loader and checks that what it saves
// loads back the same.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "config_roundtrip_check.h"

namespace {

std::filesystem::path work_dir;

void RemoveWorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(work_dir, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "config-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    work_dir = pattern;
    std::atexit(RemoveWorkDir);
    // Loading tells which files it uses, on every input.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    config_roundtrip_check::Run(data, size, work_dir, [](const char *reason) {
        std::fprintf(stderr, "config_roundtrip_fuzz: %s\n", reason);
        std::abort();
    });
    return 0;
}
