// Searches of the local network by real broadcast, inside a private network namespace
// where the broadcast reaches only the stand-in server beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "broadcast_route.h"
#include "net_sdl.h"
#include "peer_process.h"
#include "query_steps.h"
#include "raw_socket.h"

namespace {

using namespace std::string_literals;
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
        ASSERT_TRUE(StepUntilReported(1));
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

// An isolated LAN without a route for the broadcast: the send fails, is reported, and
// the search is over at once instead of the program.
TEST_F(QueryLanTest, BroadcastWithoutRouteEndsTheSearch) {
    ASSERT_NO_FATAL_FAILURE(tamber_test::RemoveBroadcastRoute());
    NET_QueryLocalNetwork();
    ASSERT_TRUE(StepAt(0));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StepAt(50));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errors.starts_with("NET_SDL_SendPacket: Error transmitting packet to 255.255.255.255: "))
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    EXPECT_EQ(NET_QueryEntryAt(0)->state, QUERY_TARGET_NO_RESPONSE);
    EXPECT_FALSE(StepAt(2100));
}

// Thousands of forged answers to one broadcast: the search holds at most 1024 servers, the genuine server is
// listed, and the search ends on schedule.
TEST_F(QueryLanTest, ForgedAnswersStopAtTheCap) {
    PeerProcess server("server", {"server", "--description", "genuine"});
    ASSERT_TRUE(server.ready());
    NET_QueryLocalNetwork();
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    ASSERT_TRUE(StepUntilReported(1));
    EXPECT_EQ(reported[0].address, "127.0.0.1");

    const std::string answer =
        "\x00\x0E"
        "7.0.0\0\x00\x01\x04\x02\x00forged\0\x01LARKSPIRE_ZARN_0\0"s;
    const int forged = 3000;
    const int chunk = 100;  // well inside the socket's buffer
    for (int first = 0; first < forged; first += chunk) {
        tamber_test::SendFromForgedAddresses(NET_SDL_LocalPort(), answer, first, chunk);
        const std::size_t listed = std::min<std::size_t>(1 + first + chunk, 1024);
        ASSERT_TRUE(StepUntilReported(listed));
        // Beyond the cap nothing shows that a datagram was handled: one step each.
        for (int i = 0; i < chunk; ++i) {
            NET_QueryStep(Record, &reported);
        }
        ASSERT_LE(NET_NumQueryEntries(), 1 + 1024);
    }
    EXPECT_EQ(NET_NumQueryEntries(), 1 + 1024);
    EXPECT_EQ(reported.size(), 1024u);
    EXPECT_EQ(reported[0].data.description, "genuine");
    EXPECT_LE(NET_SDL_AddressTableSize(), 2048);  // the ignored senders' addresses went again
    for (int ms : {2050, 2051, 4052, 6052}) {
        EXPECT_TRUE(StepAt(ms)) << ms;
    }
    EXPECT_FALSE(StepAt(6053));
}

}  // namespace
