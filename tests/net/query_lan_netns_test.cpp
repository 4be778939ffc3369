// Searches of the local network by real broadcast, inside a private network namespace
// where the broadcast reaches only the stand-in server beside the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peer_process.h"
#include "query_steps.h"

namespace {

using tamber_test::PeerProcess;

using QueryLanTest = tamber_test::QueryStepsTest;

TEST_F(QueryLanTest, BroadcastFindsTheServerOnTheDefaultPort) {
    PeerProcess server(
        "server", {"server", "--hold", "--players", "2", "--max-players", "4", "--description", "LAN party"});
    ASSERT_TRUE(server.ready());
    NET_QueryLocalNetwork();
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    ASSERT_TRUE(server.WaitForLog("held 14", 1));
    SetNow(70);
    server.Release();
    ASSERT_TRUE(StepUntilReported(1));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].address, "127.0.0.1");  // port 2342 is left out
    EXPECT_EQ(reported[0].ping, 20);
    EXPECT_EQ(reported[0].data.players, 2);
    EXPECT_EQ(reported[0].data.description, "LAN party");
    ASSERT_EQ(NET_NumQueryEntries(), 2);
    EXPECT_EQ(NET_QueryEntryAt(1)->state, QUERY_TARGET_RESPONDED);
    // The broadcast itself keeps going until it gives up.
    EXPECT_EQ(NET_QueryEntryAt(0)->state, QUERY_TARGET_QUERIED);
}

TEST_F(QueryLanTest, ServerAnsweringEveryBroadcastIsReportedOnce) {
    PeerProcess server("server", {"server"});
    ASSERT_TRUE(server.ready());
    NET_QueryLocalNetwork();
    const int broadcasts[] = {50, 2051, 4052};
    ASSERT_TRUE(StepAt(0));
    for (std::size_t i = 0; i < std::size(broadcasts); ++i) {
        SCOPED_TRACE(broadcasts[i]);
        ASSERT_TRUE(StepAt(broadcasts[i] - 1));
        EXPECT_EQ(NET_QueryEntryAt(0)->attempts, static_cast<int>(i));
        ASSERT_TRUE(StepAt(broadcasts[i]));
        EXPECT_EQ(NET_QueryEntryAt(0)->attempts, static_cast<int>(i + 1));
        ASSERT_TRUE(server.WaitForLog("sent 14", i + 1));
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(StepAt(broadcasts[i]));
        }
    }
    EXPECT_EQ(StepAt(6052), true);
    EXPECT_EQ(StepAt(6053), false);
    EXPECT_EQ(server.LogLines("recv 13").size(), 3u);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].address, "127.0.0.1");
    EXPECT_EQ(NET_NumQueryEntries(), 2);
}

TEST_F(QueryLanTest, PortOptionMovesTheBroadcast) {
    M_SetArgs({"query_test", "-nogui", "-port", "5000"});
    PeerProcess server("server", {"server", "--port", "5000"});
    PeerProcess other("other", {"server", "--port", "2342"});
    ASSERT_TRUE(server.ready() && other.ready());
    NET_QueryLocalNetwork();
    ASSERT_TRUE(StepAt(0));
    StepAt(50);
    ASSERT_TRUE(StepUntilReported(1));
    EXPECT_EQ(reported[0].address, "127.0.0.1:5000");
    EXPECT_TRUE(other.LogLines("recv").empty());
}

}  // namespace
