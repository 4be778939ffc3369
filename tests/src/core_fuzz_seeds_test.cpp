// The seed corpora of the configuration, response-file, dropped-file and UTF-8 fuzzers,
// each run through its fuzzer's checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../fuzz/config_roundtrip_check.h"
#include "../../fuzz/dropped_files_check.h"
#include "../../fuzz/response_file_check.h"
#include "../../fuzz/utf8_check.h"
#include "isolation.h"

namespace {

// One corpus file. The bytes are raw and may hold zeros, so their length comes from the string's
// size and not from a terminator.
struct Seed {
    std::string name;
    std::string bytes;
};

// Reads the entries of one folder under fuzz/corpus. directory_iterator promises no order, so a
// test must not depend on the sequence. A missing folder throws, while an empty one gives an empty
// vector, which the callers reject.
std::vector<Seed> Seeds(const char *name) {
    const std::filesystem::path corpus = std::filesystem::path(TAMBER_SOURCE_DIR) / "fuzz/corpus" / name;
    std::vector<Seed> seeds;
    for (const auto &entry : std::filesystem::directory_iterator(corpus)) {
        seeds.push_back({entry.path().filename().string(), tamber_test::ReadFile(entry.path())});
    }
    return seeds;
}

// Points into the seed's own string, so the seed must outlive the use and stay unchanged.
const std::uint8_t *Bytes(const Seed &seed) {
    return reinterpret_cast<const std::uint8_t *>(seed.bytes.data());
}

// ADD_FAILURE is not fatal: the test goes on, and SCOPED_TRACE adds the name of the failing seed.
void Fail(const char *reason) {
    ADD_FAILURE() << reason;
}

TEST(CoreFuzzSeedsTest, ConfigurationSeedsLoadBackAsSaved) {
    const std::vector<Seed> seeds = Seeds("config_roundtrip");
    ASSERT_FALSE(seeds.empty());
    // Starts after the ASSERT above, whose early return would otherwise leave stdout captured.
    testing::internal::CaptureStdout();
    for (const Seed &seed : seeds) {
        SCOPED_TRACE(seed.name);
        config_roundtrip_check::Run(Bytes(seed), seed.bytes.size(), tamber_test::TestDir(), Fail);
    }
    testing::internal::GetCapturedStdout();
}

// A seed's name starts with the error its expansion ends in ("none-" for none).
TEST(CoreFuzzSeedsTest, ResponseFileSeedsEndAsTheirNamesSay) {
    const std::map<std::string, ResponseFileError> errors = {
        {"none", ResponseFileError::NONE},
        {"missing", ResponseFileError::MISSING_FILE},
        {"unreadable", ResponseFileError::UNREADABLE},
        {"unclosed", ResponseFileError::UNCLOSED_QUOTE},
        {"before", ResponseFileError::TOO_MANY_BEFORE},
        {"in", ResponseFileError::TOO_MANY_IN},
        {"after", ResponseFileError::TOO_MANY_AFTER},
    };
    const std::vector<Seed> seeds = Seeds("response_file");
    ASSERT_FALSE(seeds.empty());
    for (const Seed &seed : seeds) {
        SCOPED_TRACE(seed.name);
        // The key is the part before the first hyphen, so "in-" at the start looks up "in".
        // Without a hyphen, find gives npos and the whole name is the key.
        const auto expected = errors.find(seed.name.substr(0, seed.name.find('-')));
        // Stops at an unknown prefix, since expected->second below must not read the end iterator.
        ASSERT_NE(expected, errors.end());
        EXPECT_EQ(response_file_check::Run(Bytes(seed), seed.bytes.size(), Fail).error, expected->second);
    }
}

TEST(CoreFuzzSeedsTest, DroppedFileSeedsKeepEveryFile) {
    const std::vector<Seed> seeds = Seeds("dropped_files");
    ASSERT_FALSE(seeds.empty());
    for (const Seed &seed : seeds) {
        SCOPED_TRACE(seed.name);
        dropped_files_check::Run(Bytes(seed), seed.bytes.size(), Fail);
    }
}

TEST(CoreFuzzSeedsTest, Utf8SeedsDecodeConsistently) {
    const std::vector<Seed> seeds = Seeds("utf8");
    ASSERT_FALSE(seeds.empty());
    for (const Seed &seed : seeds) {
        SCOPED_TRACE(seed.name);
        utf8_check::Run(Bytes(seed), seed.bytes.size(), Fail);
    }
}

}  // namespace
