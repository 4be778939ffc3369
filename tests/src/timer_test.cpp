/*
 * Checks that I_TimeMs counts from its first call after a tick function is set. FakeTicks returns
 * the shared fake_ticks, which the tests change between readings.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "i_timer.h"

namespace {

std::uint32_t fake_ticks;
std::uint32_t FakeTicks() {
    return fake_ticks;
}

class TimerTest : public testing::Test {
  protected:
    void TearDown() override { I_SetTicksFunction(nullptr); }
};

TEST_F(TimerTest, CountsFromTheFirstCall) {
    struct Case {
        std::uint32_t start;
        std::uint32_t later;
        int expected;
    };
    // In the last case 11 ticks lead from UINT32_MAX - 10 to 0 and 20 more follow, which gives 31.
    const Case cases[] = {
        {0, 0, 0},
        {0, 1, 1},
        {5000, 7350, 2350},
        {UINT32_MAX - 10, 20, 31},  // across a wrap of the tick counter
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.later);
        fake_ticks = c.start;
        I_SetTicksFunction(FakeTicks);
        EXPECT_EQ(I_TimeMs(), 0);
        fake_ticks = c.later;
        EXPECT_EQ(I_TimeMs(), c.expected);
        EXPECT_EQ(I_TimeMs(), c.expected);
    }
}

// If a base of 0 meant "not set yet", the reading at 40 would become the base and return 0.
TEST_F(TimerTest, AFirstReadingAtTickZeroIsKeptAsTheBase) {
    fake_ticks = 0;
    I_SetTicksFunction(FakeTicks);
    EXPECT_EQ(I_TimeMs(), 0);
    fake_ticks = 40;
    EXPECT_EQ(I_TimeMs(), 40);
    fake_ticks = 90;
    EXPECT_EQ(I_TimeMs(), 90);
}

}  // namespace
