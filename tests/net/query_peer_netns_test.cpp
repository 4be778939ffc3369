// The query engine over the real UDP transport against stand-in peers, inside a
// private network namespace (so that host-name lookups fail without leaving it).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "net_lookup.h"
#include "net_sdl.h"
#include "peer_process.h"
#include "query_steps.h"
#include "raw_socket.h"
#include "sdl_lookup.h"
#include "silent_resolver.h"

namespace {

using namespace std::string_literals;
using tamber_test::LookUpNow;
using tamber_test::PeerProcess;
using tamber_test::Reported;

class QueryPeerTest : public tamber_test::QueryStepsTest {
  protected:
    // Starts a search of one server at start ms, queried 50 ms later.
    void QueryServer(const std::string &address, int start = 0) {
        NET_ResetQueries();
        NetAddress *addr = LookUpNow(address.c_str());
        ASSERT_NE(addr, nullptr);
        NET_FindQueryEntry(addr, true);
        // The query goes out by start + 50 (at once when an earlier search sent long enough
        // ago); a quick answer may already be taken in the same step.
        StepAt(start);
        StepAt(start + 50);
    }

    static int State(int index) { return NET_QueryEntryAt(index)->state; }

    // Points the master-server setting at the stand-in master and searches it from start
    // ms: the list query goes out by start + 50, then the steps run until the master has
    // answered.
    void SearchMaster(const std::string &address, int start = 0) {
        setenv("TAMBER_MASTER_SERVER", address.c_str(), 1);
        ASSERT_TRUE(NET_MasterQuery());
        ASSERT_TRUE(StepAt(start));
        StepAt(start + 50);  // sends the query; a quick answer may already be taken
        ASSERT_TRUE(StepUntil([] { return State(0) == QUERY_TARGET_RESPONDED; }));
    }
};

TEST_F(QueryPeerTest, ServerAnswerAndPing) {
    PeerProcess server("server", {"server", "--hold", "--port", "2350", "--version", "7.1.0", "--state", "0",
                                  "--players", "3", "--max-players", "8", "--mode", "2", "--mission", "1",
                                  "--description", "Evening game"});
    ASSERT_TRUE(server.ready());
    QueryServer("127.0.0.1:2350");
    ASSERT_TRUE(server.WaitForLog("held 14", 1));
    SetNow(80);
    server.Release();
    ASSERT_TRUE(StepUntilReported(1));
    EXPECT_FALSE(StepAt(80));
    ASSERT_EQ(reported.size(), 1u);
    const Reported &r = reported[0];
    EXPECT_EQ(r.address, "127.0.0.1:2350");
    EXPECT_EQ(r.ping, 30);
    EXPECT_EQ(r.data.version, "7.1.0");
    EXPECT_EQ(r.data.server_state, 0);
    EXPECT_EQ(r.data.players, 3);
    EXPECT_EQ(r.data.max_players, 8);
    EXPECT_EQ(r.data.mode, 2);
    EXPECT_EQ(r.data.mission, 1);
    EXPECT_EQ(r.data.description, "Evening game");
    EXPECT_EQ(r.data.protocol, NET_PROTOCOL_ZARN_0);
    EXPECT_EQ(server.LogLines("recv 13").size(), 1u);
}

TEST_F(QueryPeerTest, MasterListIsQueriedInListOrder) {
    PeerProcess servers("servers", {"server", "--port", "2351", "--port", "2352", "--port", "2353"});
    PeerProcess master("master",
                       {"master", "--port", "2360", "--server", "127.0.0.1:2352", "--server",
                        "no-such-host.invalid", "--server", "127.0.0.1:2351", "--server", "127.0.0.1:2353"});
    ASSERT_TRUE(servers.ready() && master.ready());
    ASSERT_NO_FATAL_FAILURE(SearchMaster("127.0.0.1:2360"));
    ASSERT_EQ(NET_NumQueryEntries(), 4);  // the master and three servers; the unresolvable name is skipped

    const char *order[] = {"127.0.0.1:2352", "127.0.0.1:2351", "127.0.0.1:2353"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(std::string(NET_AddressText(NET_QueryEntryAt(i + 1)->address)), order[i]);
        // The next server is queried only once 50 ms have passed.
        ASSERT_TRUE(StepAt(100 + 50 * i - 1));
        EXPECT_EQ(State(i + 1), QUERY_TARGET_QUEUED);
        SetNow(100 + 50 * i);
        ASSERT_TRUE(StepUntilReported(i + 1));
        EXPECT_EQ(reported[i].address, order[i]);
        EXPECT_EQ(reported[i].ping, 0);
    }
    // Over once the lookup of the unresolvable name has failed too.
    EXPECT_TRUE(StepUntil([this] { return !StepAt(200); }));

    // The list query is always followed by the second packet. Nothing the steps wait for
    // follows the master's reading of that one, so its log line is waited for.
    ASSERT_TRUE(master.WaitForLog("recv", 2));
    const std::vector<std::string> received = master.LogLines("recv");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].starts_with("recv 2 from 127.0.0.1:"));
    EXPECT_TRUE(received[1].starts_with("recv 11 from 127.0.0.1:"));
}

TEST_F(QueryPeerTest, UnsolicitedAnswerDuringMasterSearchIsIgnored) {
    PeerProcess servers("servers", {"server", "--port", "2351"});
    PeerProcess master("master", {"master", "--port", "2360", "--server", "127.0.0.1:2351", "--unsolicited"});
    ASSERT_TRUE(servers.ready() && master.ready());
    // The stranger's answer is sent before the list, so it has been handled by now.
    ASSERT_NO_FATAL_FAILURE(SearchMaster("127.0.0.1:2360"));
    EXPECT_EQ(master.LogLines("sent unsolicited 14").size(), 1u);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(NET_NumQueryEntries(), 2);

    SetNow(100);
    ASSERT_TRUE(StepUntilReported(1));
    EXPECT_EQ(reported[0].address, "127.0.0.1:2351");
    EXPECT_FALSE(StepAt(100));
}

TEST_F(QueryPeerTest, ServerAnsweringTwiceIsReportedOnce) {
    PeerProcess server("server", {"server", "--port", "2350", "--repeat", "2"});
    ASSERT_TRUE(server.ready());
    QueryServer("127.0.0.1:2350");
    ASSERT_TRUE(StepUntilReported(1));
    ASSERT_TRUE(server.WaitForLog("sent 14", 2));
    // Both answers are waiting or taken by now; each step takes at most one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(StepAt(50));
    }
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(NET_NumQueryEntries(), 1);
}

TEST_F(QueryPeerTest, UnknownOrMissingProtocolIsPassedOnAsProtocol2) {
    struct Case {
        const char *name;
        std::vector<std::string> options;
        int protocol;
    };
    const Case cases[] = {
        {"unknown protocol", {"--protocol", "OTHER_PROTOCOL_3"}, NET_PROTOCOL_UNKNOWN},
        {"no protocol list", {"--no-protocol-list"}, NET_PROTOCOL_UNKNOWN},
        {"known among others",
         {"--protocol", "OTHER_PROTOCOL_3", "--protocol", "LARKSPIRE_ZARN_0"},
         NET_PROTOCOL_ZARN_0},
    };
    int port = 2370;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = {"server", "--port", std::to_string(port)};
        options.insert(options.end(), c.options.begin(), c.options.end());
        PeerProcess server(c.name, options);
        ASSERT_TRUE(server.ready());
        reported.clear();
        QueryServer("127.0.0.1:" + std::to_string(port), 1000 * (port - 2370));
        ASSERT_TRUE(StepUntilReported(1));
        EXPECT_EQ(reported[0].data.protocol, c.protocol);
        ++port;
    }
}

TEST_F(QueryPeerTest, MalformedAnswersAreDroppedSilently) {
    PeerProcess server(
        "server", {"server", "--port", "2350", "--description", "the real one", "--malformed", "empty",
                   "--malformed", "short-type", "--malformed", "wrong-type", "--malformed", "truncated",
                   "--malformed", "no-description", "--malformed", "no-nul", "--malformed", "oversized"});
    ASSERT_TRUE(server.ready());
    QueryServer("127.0.0.1:2350");
    SetNow(60);
    ASSERT_TRUE(StepUntilReported(1));
    EXPECT_FALSE(StepAt(60));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].data.description, "the real one");
    EXPECT_EQ(server.LogLines("sent malformed").size(), 7u);
}

TEST_F(QueryPeerTest, DescriptionOfControlCharactersArrivesEmpty) {
    PeerProcess server("server", {"server", "--port", "2350", "--control-description", "1400"});
    ASSERT_TRUE(server.ready());
    QueryServer("127.0.0.1:2350");
    ASSERT_TRUE(StepUntilReported(1));
    EXPECT_EQ(reported[0].data.description, "");
    EXPECT_EQ(reported[0].data.version, "7.0.0");
}

TEST_F(QueryPeerTest, SilentServerIsAskedAgainAndPingCountsFromTheResend) {
    PeerProcess server("server", {"server", "--hold", "--port", "2350", "--silent", "1"});
    ASSERT_TRUE(server.ready());
    QueryServer("127.0.0.1:2350");
    ASSERT_TRUE(server.WaitForLog("silent", 1));
    for (int ms = 51; ms <= 2050; ms += 100) {
        ASSERT_TRUE(StepAt(ms));
    }
    EXPECT_TRUE(reported.empty());
    ASSERT_TRUE(StepAt(2051));  // more than 2000 ms since the first query
    ASSERT_TRUE(server.WaitForLog("held 14", 1));
    SetNow(2060);
    server.Release();
    ASSERT_TRUE(StepUntilReported(1));
    EXPECT_EQ(reported[0].ping, 9);
    EXPECT_EQ(server.LogLines("recv 13").size(), 2u);
}

TEST_F(QueryPeerTest, MasterListOfUnresolvableNamesEndsTheSearch) {
    PeerProcess master("master", {"master", "--port", "2360", "--server", "nowhere.invalid", "--server",
                                  "also-nowhere.invalid:2342", "--server", "", "--server", ":", "--server",
                                  std::string(300, 'x')});
    ASSERT_TRUE(master.ready());
    ASSERT_NO_FATAL_FAILURE(SearchMaster("127.0.0.1:2360"));
    // The names are looked up beside the steps; none of them becomes an entry.
    EXPECT_TRUE(StepUntil([this] { return !StepAt(100); }));
    EXPECT_EQ(NET_NumQueryEntries(), 1);
}

TEST_F(QueryPeerTest, MasterAnswersOtherThanTheListAreIgnored) {
    PeerProcess master("master", {"master", "--port", "2360", "--server", "127.0.0.1:2351", "--malformed",
                                  "wrong-type", "--malformed", "short-type", "--malformed", "empty"});
    ASSERT_TRUE(master.ready());
    ASSERT_NO_FATAL_FAILURE(SearchMaster("127.0.0.1:2360"));
    ASSERT_EQ(NET_NumQueryEntries(), 2);
    EXPECT_EQ(std::string(NET_AddressText(NET_QueryEntryAt(1)->address)), "127.0.0.1:2351");
    EXPECT_TRUE(reported.empty());
}

// A long master list comes in datagrams of at most 1500 bytes: each of them adds its
// servers, in list order, up to 1024; a list from any other address adds nothing.
TEST_F(QueryPeerTest, EveryDatagramOfTheMasterListAddsItsServers) {
    struct Case {
        int listed;
        std::size_t datagrams;
        int servers;
    };
    const Case cases[] = {{1024, 12, 1024}, {1025, 12, 1024}};
    int start = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listed);
        // The setting is read once: each case's master takes the same port.
        PeerProcess master("master" + std::to_string(c.listed),
                           {"master", "--port", "2360", "--listed", std::to_string(c.listed)});
        ASSERT_TRUE(master.ready());
        reported.clear();
        ASSERT_NO_FATAL_FAILURE(SearchMaster("127.0.0.1:2360", start));
        ASSERT_TRUE(master.WaitForLog("sent 3", c.datagrams));
        EXPECT_EQ(master.LogLines("sent 3").size(), c.datagrams);
        tamber_test::RawSocket stranger;
        stranger.SendTo(NET_SDL_LocalPort(),
                        "\x00\x03"
                        "127.3.0.1:2342\0"s);
        // The first listed server answers (before its query): once that is reported, the
        // datagrams before it have been handled.
        tamber_test::RawSocket first_listed(2342, 0x7f010001);
        ASSERT_TRUE(first_listed.bound());
        first_listed.SendTo(NET_SDL_LocalPort(),
                            "\x00\x0E"
                            "7.0.0\0\x00\x01\x04\x02\x00"
                            "first\0\x01LARKSPIRE_ZARN_0\0"s);
        ASSERT_TRUE(StepUntilReported(1));
        EXPECT_EQ(reported[0].address, "127.1.0.1");
        ASSERT_EQ(NET_NumQueryEntries(), 1 + c.servers);
        for (const auto &[index, text] :
             {std::pair{1, "127.1.0.1"}, {250, "127.1.0.250"}, {251, "127.1.1.1"}, {1024, "127.1.4.24"}}) {
            EXPECT_EQ(std::string(NET_AddressText(NET_QueryEntryAt(index)->address)), text);
        }
        start += 1000;
    }
}

// Host names of the list wait for a name server that never answers; the steps go on
// without them, and the search ends only once every lookup has failed.
TEST_F(QueryPeerTest, ListedNamesAreLookedUpBesideTheSearch) {
    tamber_test::SilentResolver resolver;
    ASSERT_TRUE(resolver.ready());
    PeerProcess servers("servers", {"server", "--port", "2351"});
    PeerProcess master("master", {"master", "--port", "2360", "--server", "slow.example", "--server",
                                  "127.0.0.1:2351", "--server", "slower.example"});
    ASSERT_TRUE(servers.ready() && master.ready());
    ASSERT_NO_FATAL_FAILURE(SearchMaster("127.0.0.1:2360"));
    EXPECT_EQ(NET_NumQueryEntries(), 2);
    SetNow(100);
    ASSERT_TRUE(StepUntilReported(1));
    EXPECT_EQ(reported[0].address, "127.0.0.1:2351");
    EXPECT_TRUE(StepAt(100));  // every entry is done, but the names are still looked up
    EXPECT_TRUE(StepUntil([&] { return resolver.Queries() >= 1; }));
    EXPECT_TRUE(StepUntil([this] { return !StepAt(100); }));
    EXPECT_EQ(NET_NumQueryEntries(), 2);
}

// Three slow names ahead of two fast ones in the list: the fast ones are looked up beside
// the slow ones and listed while those still wait for the name server.
TEST_F(QueryPeerTest, SlowNamesDoNotHoldUpTheOthers) {
    tamber_test::SilentResolver resolver(30, "127.0.0.1 fast1.example fast2.example\n");
    ASSERT_TRUE(resolver.ready());
    PeerProcess servers("servers", {"server", "--port", "2351", "--port", "2352"});
    PeerProcess master("master", {"master", "--port", "2360", "--server", "slow1.example:2351", "--server",
                                  "slow2.example", "--server", "slow3.example", "--server",
                                  "fast1.example:2351", "--server", "fast2.example:2352"});
    ASSERT_TRUE(servers.ready() && master.ready());
    ASSERT_NO_FATAL_FAILURE(SearchMaster("127.0.0.1:2360"));
    SetNow(100);
    ASSERT_TRUE(StepUntilReported(1));
    SetNow(150);
    ASSERT_TRUE(StepUntilReported(2));
    // Each joins the search when its own lookup ends, whichever ends first.
    EXPECT_EQ((std::set<std::string>{reported[0].address, reported[1].address}),
              (std::set<std::string>{"127.0.0.1:2351", "127.0.0.1:2352"}));
    EXPECT_EQ(NET_HostLookupsResolving(), 3);
    const std::set<std::string> slow = {"slow1.example", "slow2.example", "slow3.example"};
    EXPECT_TRUE(StepUntil([&] { return resolver.Names() == slow; }));
    NET_StopQueries();
}

TEST_F(QueryPeerTest, DefaultMasterNameDoesNotResolveHere) {
    testing::internal::CaptureStderr();
    NET_MasterQuery();  // the name may fail at once or in a later step
    const bool ended = StepUntil([this] { return !StepAt(0); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Failed to resolve address for master server: master.tamber-zarn.example:2342\n");
    EXPECT_TRUE(ended);
    EXPECT_EQ(NET_NumQueryEntries(), 0);
}

}  // namespace
