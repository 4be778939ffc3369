#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/query_data_check.h"
#include "../../fuzz/query_engine_check.h"
#include "isolation.h"

namespace {

std::vector<std::filesystem::path> Seeds(const char *name) {
    const std::filesystem::path corpus = std::filesystem::path(TAMBER_SOURCE_DIR) / "fuzz/corpus" / name;
    std::vector<std::filesystem::path> seeds;
    for (const auto &entry : std::filesystem::directory_iterator(corpus)) {
        seeds.push_back(entry.path());
    }
    return seeds;
}

// Every seed of the query-answer fuzzer, read like the fuzzer reads it. A seed's name
// says whether the answer must be accepted ("accept-") or rejected ("reject-").
TEST(FuzzSeedsTest, QueryDataSeedsAreReadAsTheirNamesSay) {
    const std::vector<std::filesystem::path> seeds = Seeds("query_data");
    ASSERT_FALSE(seeds.empty());
    for (const std::filesystem::path &seed : seeds) {
        const std::string name = seed.filename().string();
        SCOPED_TRACE(name);
        const bool accept = name.starts_with("accept-");
        ASSERT_TRUE(accept || name.starts_with("reject-"));
        const std::string bytes = tamber_test::ReadFile(seed);
        const bool accepted =
            CheckQueryData(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(),
                           [](const char *reason) { ADD_FAILURE() << reason; });
        EXPECT_EQ(accepted, accept);
    }
}

// Every seed of the whole-search fuzzer runs a search to its end with the rules intact.
TEST(FuzzSeedsTest, QueryEngineSeedsRunWholeSearches) {
    const std::vector<std::filesystem::path> seeds = Seeds("query_engine");
    ASSERT_FALSE(seeds.empty());
    for (const std::filesystem::path &seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        const std::string bytes = tamber_test::ReadFile(seed);
        query_engine_check::Run(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(),
                                [](const char *reason) { ADD_FAILURE() << reason; });
    }
    I_SetTicksFunction(nullptr);
}

}  // namespace
