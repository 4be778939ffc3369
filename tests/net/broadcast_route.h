#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace tamber_test {

// Takes away the broadcast route that tests/support/in-netns adds, so that the test's
// own network namespace is an isolated LAN without any route for a broadcast.
inline void RemoveBroadcastRoute() {
    ASSERT_EQ(std::system("ip route del 255.255.255.255/32 dev lo"), 0);
}

}  // namespace tamber_test
