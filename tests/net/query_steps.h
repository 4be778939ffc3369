#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "i_timer.h"
#include "m_argv.h"
#include "net_io.h"
#include "net_query.h"

// Drives the query engine over the real transport with a clock the test sets, and
// records every server the engine reports.
namespace tamber_test {

struct Reported {
    std::string address;  // NET_AddressText of the sender
    ServerQueryData data;
    int ping;
};

class QueryStepsTest : public testing::Test {
  protected:
    void SetUp() override {
        M_SetArgs({"query_test", "-nogui"});
        ticks = 5000;
        I_SetTicksFunction(Ticks);
    }

    void TearDown() override { I_SetTicksFunction(nullptr); }

    static void Record(NetAddress *addr, const ServerQueryData *data, int ping, void *user_data) {
        static_cast<std::vector<Reported> *>(user_data)->push_back({NET_AddressText(addr), *data, ping});
    }

    // Sets the engine's clock (ms since its first reading, which the first step makes).
    void SetNow(int ms) { ticks = 5000 + static_cast<std::uint32_t>(ms); }

    bool StepAt(int ms) {
        SetNow(ms);
        return NET_QueryStep(Record, &reported);
    }

    // Steps with the clock held until done() holds. Real datagrams take real time to
    // arrive; the limit only turns a lost datagram into a failure instead of a hang.
    bool StepUntil(const std::function<bool()> &done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            NET_QueryStep(Record, &reported);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    bool StepUntilReported(std::size_t count) {
        return StepUntil([&] { return reported.size() >= count; });
    }

    std::vector<Reported> reported;

  private:
    static inline std::uint32_t ticks = 0;
    static std::uint32_t Ticks() { return ticks; }
};

}  // namespace tamber_test
