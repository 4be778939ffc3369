#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_transport.h"
#include "net_query.h"

namespace {

using namespace std::string_literals;
using tamber_test::FakeTransport;

// The master-server setting for these tests (the fake resolves names it is told to).
const std::string MASTER = "master:2342";
const std::string QUERY = "\x00\x0D"s;
const std::string MASTER_QUERY = "\x00\x02"s;
const std::string MASTER_FOLLOWUP = "\x00\x0B"s;

// A well-formed type-14 answer.
std::string Answer(const std::string &description, const std::string &protocols = "\x01LARKSPIRE_ZARN_0\0"s) {
    return "\x00\x0E"
           "7.0.0\0"s +
           "\x00\x02\x04\x02\x00"s + description + '\0' + protocols;
}

std::string MasterList(const std::vector<std::string> &names) {
    std::string bytes = "\x00\x03"s;
    for (const std::string &name : names) {
        bytes += name + '\0';
    }
    return bytes;
}

using SendList = std::vector<std::pair<std::string, int>>;

struct Answered {
    std::string from;
    std::string description;
    int protocol;
    int ping;
    int time;
};

// The engine under the fake transport and clock; records every callback.
class QueryScheduleTest : public testing::Test {
  protected:
    void SetUp() override {
        NET_QuerySetModule(&FakeTransport::module);
        FakeTransport::Install();
        setenv("TAMBER_MASTER_SERVER", MASTER.c_str(), 1);
        FakeTransport::resolvable = {MASTER, "s1", "s2", "s3"};
    }

    void TearDown() override { I_SetTicksFunction(nullptr); }

  public:
    static void Record(NetAddress *addr, const ServerQueryData *data, int ping, void *user_data) {
        static_cast<std::vector<Answered> *>(user_data)->push_back(
            {FakeTransport::NameOf(addr), data->description, data->protocol, ping, FakeTransport::Now()});
    }

  protected:
    // One step at the given clock value.
    bool StepAt(int ms) {
        FakeTransport::SetNow(ms);
        return NET_QueryStep(Record, &answers);
    }

    // Steps once per millisecond from `from` up to `to`; the first clock value at which the
    // step reported the search over, or -1.
    int StepThrough(int from, int to) {
        for (int ms = from; ms <= to; ++ms) {
            if (!StepAt(ms)) {
                return ms;
            }
        }
        return -1;
    }

    // Sends as (to, time) pairs, for comparison.
    static std::vector<std::pair<std::string, int>> Sends(const std::string &bytes) {
        std::vector<std::pair<std::string, int>> result;
        for (const tamber_test::SentPacket &sent : FakeTransport::sent) {
            if (sent.bytes == bytes) {
                result.emplace_back(sent.to, sent.time);
            }
        }
        return result;
    }

    std::vector<Answered> answers;
};

TEST_F(QueryScheduleTest, LocalSearchWithoutServersBroadcastsThreeTimesThenEnds) {
    NET_QueryLocalNetwork();
    EXPECT_EQ(StepThrough(0, 10000), 6053);
    // First within 50 ms of the start, then each time more than 2000 ms have passed.
    EXPECT_EQ(Sends(QUERY), (SendList{{"*", 50}, {"*", 2051}, {"*", 4052}}));
    EXPECT_EQ(FakeTransport::sent.size(), 3u);
    EXPECT_EQ(NET_QueryEntryAt(0)->state, QUERY_TARGET_NO_RESPONSE);
    EXPECT_EQ(NET_QueryEntryAt(0)->attempts, 3);
    EXPECT_TRUE(answers.empty());
}

TEST_F(QueryScheduleTest, MasterListIsQueriedInOrderOnePer50Ms) {
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    // The list query is followed at once by the second packet, both to the master.
    ASSERT_EQ(FakeTransport::sent.size(), 2u);
    EXPECT_EQ(FakeTransport::sent[0].to, MASTER);
    EXPECT_EQ(FakeTransport::sent[0].bytes, MASTER_QUERY);
    EXPECT_EQ(FakeTransport::sent[1].to, MASTER);
    EXPECT_EQ(FakeTransport::sent[1].bytes, MASTER_FOLLOWUP);

    // An unresolvable name is skipped; a name listed twice gives one entry.
    FakeTransport::Deliver(MASTER, MasterList({"s2", "nowhere", "s1", "s3", "s2"}));
    ASSERT_TRUE(StepAt(60));
    ASSERT_EQ(NET_NumQueryEntries(), 4);
    EXPECT_EQ(NET_QueryEntryAt(0)->state, QUERY_TARGET_RESPONDED);
    const char *order[] = {"s2", "s1", "s3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FakeTransport::NameOf(NET_QueryEntryAt(i + 1)->address), order[i]);
        EXPECT_EQ(NET_QueryEntryAt(i + 1)->state, QUERY_TARGET_QUEUED);
    }
    // The resolution's reference was dropped: only the entry holds one.
    EXPECT_EQ(FakeTransport::RefCount("s2"), 1);

    EXPECT_EQ(StepThrough(61, 10000), 6203);
    EXPECT_EQ(Sends(QUERY), (SendList{{"s2", 100},
                                      {"s1", 150},
                                      {"s3", 200},
                                      {"s2", 2101},
                                      {"s1", 2151},
                                      {"s3", 2201},
                                      {"s2", 4102},
                                      {"s1", 4152},
                                      {"s3", 4202}}));
    EXPECT_EQ(Sends(MASTER_QUERY).size(), 1u);  // the answered master is not asked again
}

TEST_F(QueryScheduleTest, SilentMasterGivesUpWithAMessage) {
    ASSERT_TRUE(NET_MasterQuery());
    testing::internal::CaptureStderr();
    const int end = StepThrough(0, 10000);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(end, 6053);
    EXPECT_EQ(Sends(MASTER_QUERY), (SendList{{MASTER, 50}, {MASTER, 2051}, {MASTER, 4052}}));
    EXPECT_EQ(Sends(MASTER_FOLLOWUP), (SendList{{MASTER, 50}, {MASTER, 2051}, {MASTER, 4052}}));
    EXPECT_EQ(errors, "NET_MasterQuery: no response from master server.\n");
}

TEST_F(QueryScheduleTest, UnresolvableMasterLeavesNoSearch) {
    FakeTransport::resolvable.erase(MASTER);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(NET_MasterQuery());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Failed to resolve address for master server: master:2342\n");
    EXPECT_EQ(NET_NumQueryEntries(), 0);
    EXPECT_FALSE(StepAt(0));
    EXPECT_FALSE(StepAt(100));
    EXPECT_TRUE(FakeTransport::sent.empty());
}

TEST_F(QueryScheduleTest, ServerAnswerIsReportedOnceWithItsPing) {
    NET_ResetQueries();
    NET_FindQueryEntry(FakeTransport::Address("s1"), true);
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver("s1", Answer("first"));
    FakeTransport::Deliver("s1", Answer("again"));
    EXPECT_FALSE(StepAt(80));  // answered: nothing is pending any more
    EXPECT_FALSE(StepAt(81));  // the repeated answer is ignored
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].from, "s1");
    EXPECT_EQ(answers[0].description, "first");
    EXPECT_EQ(answers[0].ping, 30);
    EXPECT_EQ(NET_QueryEntryAt(0)->ping, 30);
    EXPECT_EQ(NET_QueryEntryAt(0)->data.description, "first");
    EXPECT_TRUE(FakeTransport::incoming.empty());
}

TEST_F(QueryScheduleTest, PingIsMeasuredFromTheLatestQuery) {
    NET_ResetQueries();
    NET_FindQueryEntry(FakeTransport::Address("s1"), true);
    EXPECT_EQ(StepThrough(0, 2060), -1);
    EXPECT_EQ(Sends(QUERY), (SendList{{"s1", 50}, {"s1", 2051}}));
    FakeTransport::Deliver("s1", Answer("late"));
    EXPECT_FALSE(StepAt(2061));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].ping, 10);
}

TEST_F(QueryScheduleTest, BroadcastAnswersCreateEntriesOnceEach) {
    NET_QueryLocalNetwork();
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver("s1", Answer("one"));
    FakeTransport::Deliver("s2", Answer("two"));
    ASSERT_TRUE(StepAt(70));
    ASSERT_TRUE(StepAt(75));
    // The second broadcast: s1 answers again (ignored), s3 is new.
    EXPECT_EQ(StepThrough(76, 2055), -1);
    FakeTransport::Deliver("s1", Answer("one again"));
    FakeTransport::Deliver("s3", Answer("three"));
    ASSERT_TRUE(StepAt(2060));
    ASSERT_TRUE(StepAt(2061));
    // After the broadcast has given up, answers are no longer welcome.
    EXPECT_EQ(StepThrough(2062, 10000), 6053);
    FakeTransport::Deliver("s4", Answer("too late"));
    EXPECT_FALSE(StepAt(6054));

    ASSERT_EQ(answers.size(), 3u);
    const std::vector<std::pair<std::string, int>> expected = {{"s1", 20}, {"s2", 20}, {"s3", 9}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(answers[i].from, expected[i].first);
        EXPECT_EQ(answers[i].ping, expected[i].second);
    }
    EXPECT_EQ(NET_NumQueryEntries(), 4);  // the broadcast and three servers
    EXPECT_FALSE(FakeTransport::IsLive("s4"));
    // Servers found by broadcast are never queried on their own.
    EXPECT_EQ(Sends(QUERY), (SendList{{"*", 50}, {"*", 2051}, {"*", 4052}}));
}

TEST_F(QueryScheduleTest, UnsolicitedAnswerDuringMasterSearchIsIgnored) {
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver("stranger", Answer("not asked"));
    ASSERT_TRUE(StepAt(60));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(NET_NumQueryEntries(), 1);
    EXPECT_FALSE(FakeTransport::IsLive("stranger"));  // its address was released again
}

TEST_F(QueryScheduleTest, MalformedAndForeignPacketsAreDropped) {
    NET_ResetQueries();
    NET_FindQueryEntry(FakeTransport::Address("s1"), true);
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    const std::string broken[] = {
        ""s,      // no type
        "\x00"s,  // half a type
        "\x00\x0F"
        "7.0.0\0\x00\x02\x04\x02\x00d\0"s,  // another type
        "\x00\x0E"
        "7.0.0\0\x00\x02"s,  // cut short
        "\x00\x0E"
        "7.0.0\0\x00\x02\x04\x02\x00"s,  // no description
        "\x00\x0E"
        "7.0.0\0\x00\x02\x04\x02\x00desc"s,  // description without NUL
        MasterList({"s2"}),                  // a list from a server
    };
    for (const std::string &bytes : broken) {
        FakeTransport::Deliver("s1", bytes);
    }
    FakeTransport::Deliver("", Answer("no sender"));
    for (int ms = 51; ms <= 58; ++ms) {
        ASSERT_TRUE(StepAt(ms));
    }
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(NET_NumQueryEntries(), 1);
    EXPECT_EQ(NET_QueryEntryAt(0)->state, QUERY_TARGET_QUERIED);
    FakeTransport::Deliver("s1", Answer("good"));
    EXPECT_FALSE(StepAt(59));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].description, "good");
}

TEST_F(QueryScheduleTest, MasterIgnoresAnythingButItsList) {
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver(MASTER, Answer("the master is no server"));
    FakeTransport::Deliver(MASTER, "\x00"s);
    ASSERT_TRUE(StepAt(51));
    ASSERT_TRUE(StepAt(52));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(NET_QueryEntryAt(0)->state, QUERY_TARGET_QUERIED);
    // A list that ends in a name without NUL keeps the complete names.
    FakeTransport::Deliver(MASTER, MasterList({"s1"}) + "s2");
    ASSERT_TRUE(StepAt(53));
    EXPECT_EQ(NET_QueryEntryAt(0)->state, QUERY_TARGET_RESPONDED);
    ASSERT_EQ(NET_NumQueryEntries(), 2);
    EXPECT_EQ(FakeTransport::NameOf(NET_QueryEntryAt(1)->address), "s1");
}

// A step takes the waiting packets in order, up to its bound; the rest waits for the next
// step, which is due at once. Each ping counts to the step that took the answer.
TEST_F(QueryScheduleTest, StepTakesWaitingPacketsUpToItsBound) {
    NET_QueryLocalNetwork();
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    const int waiting = 256 + 5;
    for (int i = 0; i < waiting; ++i) {
        const std::string index = std::to_string(i);
        FakeTransport::Deliver("s" + index, Answer("server " + index));
    }
    ASSERT_TRUE(StepAt(60));
    ASSERT_EQ(answers.size(), 256u);
    EXPECT_EQ(answers.back().description, "server 255");
    EXPECT_EQ(NET_QueryNextStepDelay(), 0);
    ASSERT_TRUE(StepAt(61));
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(waiting));
    EXPECT_EQ(answers.front().ping, 10);
    EXPECT_EQ(answers.back().ping, 11);
    EXPECT_EQ(answers.back().description, "server " + std::to_string(waiting - 1));
    EXPECT_EQ(NET_QueryNextStepDelay(), 2051 - 61);  // the second broadcast
}

// The next step is due when the engine next sends or gives up; with nothing scheduled
// only an arriving packet or the end of a lookup can bring work.
TEST_F(QueryScheduleTest, NextStepIsDueAtTheNextSendOrExpiry) {
    FakeTransport::slow = {"s2"};
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    EXPECT_EQ(NET_QueryNextStepDelay(), 50);
    ASSERT_TRUE(StepAt(50));
    EXPECT_EQ(NET_QueryNextStepDelay(), 2001);
    FakeTransport::Deliver(MASTER, MasterList({"s1", "s2"}));
    ASSERT_TRUE(StepAt(60));
    EXPECT_EQ(NET_QueryNextStepDelay(), 40);  // s1 waits out the spacing
    ASSERT_TRUE(StepAt(100));
    FakeTransport::Deliver("s1", Answer("one"));
    ASSERT_TRUE(StepAt(120));
    EXPECT_EQ(NET_QueryNextStepDelay(), -1);  // only the lookup of s2 is left
    FakeTransport::slow.clear();
    ASSERT_TRUE(StepAt(130));
    EXPECT_EQ(NET_QueryNextStepDelay(), 20);  // s2 is queued behind the spacing
    EXPECT_EQ(StepThrough(131, 10000), 6153);
    // Silent s2: after its third query only giving up is left to wait for.
    EXPECT_EQ(Sends(QUERY), (SendList{{"s1", 100}, {"s2", 150}, {"s2", 2151}, {"s2", 4152}}));
}

TEST_F(QueryScheduleTest, UnknownProtocolIsPassedOnAsProtocol2) {
    NET_ResetQueries();
    NET_FindQueryEntry(FakeTransport::Address("s1"), true);
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver("s1", Answer("other game", "\x01OTHER_PROTOCOL\0"s));
    EXPECT_FALSE(StepAt(51));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].protocol, NET_PROTOCOL_UNKNOWN);
}

TEST_F(QueryScheduleTest, SpacingIsKeptAcrossSearches) {
    NET_QueryLocalNetwork();
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    NET_QueryLocalNetwork();
    EXPECT_EQ(StepThrough(60, 120), -1);
    EXPECT_EQ(Sends(QUERY), (SendList{{"*", 50}, {"*", 100}}));
}

TEST_F(QueryScheduleTest, ResetReleasesEntriesAndOpensTheTransport) {
    NET_ResetQueries();
    NET_FindQueryEntry(FakeTransport::Address("s1"), true);
    NET_FindQueryEntry(FakeTransport::Address("s2"), true);
    EXPECT_EQ(NET_FindQueryEntry(FakeTransport::Address("s1"), true), NET_QueryEntryAt(0));
    EXPECT_EQ(NET_NumQueryEntries(), 2);
    EXPECT_EQ(FakeTransport::RefCount("s1"), 1);
    NET_QueryLocalNetwork();
    EXPECT_EQ(FakeTransport::freed, (std::vector<std::string>{"s1", "s2"}));
    ASSERT_EQ(NET_NumQueryEntries(), 1);
    EXPECT_EQ(NET_FindQueryEntry(nullptr, false), NET_QueryEntryAt(0));
    EXPECT_EQ(NET_QueryEntryAt(0)->kind, QUERY_TARGET_BROADCAST);
    EXPECT_EQ(NET_FindQueryEntry(nullptr, true), NET_QueryEntryAt(0));
    NET_MasterQuery();
    EXPECT_EQ(FakeTransport::init_calls, 3);  // each search opens it (when it is closed)
}

TEST_F(QueryScheduleTest, CallbackMayStartANewSearch) {
    NET_ResetQueries();
    NET_FindQueryEntry(FakeTransport::Address("s1"), true);
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver("s1", Answer("restart"));
    FakeTransport::SetNow(60);
    int calls = 0;
    const bool pending = NET_QueryStep(
        [](NetAddress *, const ServerQueryData *data, int, void *user_data) {
            ++*static_cast<int *>(user_data);
            NET_QueryLocalNetwork();
            EXPECT_EQ(data->description, "restart");  // still valid after the entries went
        },
        &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pending);  // the new broadcast entry waits
    EXPECT_FALSE(FakeTransport::IsLive("s1"));
}

// A query that cannot be sent gives its entry up; the rest of the search goes on.
TEST_F(QueryScheduleTest, UnsendableQueryGivesItsEntryUp) {
    FakeTransport::unsendable = {"s2"};
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver(MASTER, MasterList({"s1", "s2", "s3"}));
    ASSERT_TRUE(StepAt(60));
    ASSERT_TRUE(StepAt(100));
    ASSERT_TRUE(StepAt(150));
    EXPECT_EQ(NET_QueryEntryAt(2)->state, QUERY_TARGET_NO_RESPONSE);
    EXPECT_EQ(NET_QueryEntryAt(2)->attempts, 1);
    ASSERT_TRUE(StepAt(199));  // the spacing holds after the failed send
    ASSERT_TRUE(StepAt(200));
    FakeTransport::Deliver("s1", Answer("one"));
    FakeTransport::Deliver("s3", Answer("three"));
    EXPECT_FALSE(StepAt(210));
    EXPECT_EQ(Sends(QUERY), (SendList{{"s1", 100}, {"s2", 150}, {"s3", 200}}));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].from, "s3");
}

TEST_F(QueryScheduleTest, UnsendableBroadcastEndsTheSearchAtOnce) {
    FakeTransport::unsendable = {"*"};
    NET_QueryLocalNetwork();
    ASSERT_TRUE(StepAt(0));
    EXPECT_FALSE(StepAt(50));
    EXPECT_EQ(NET_QueryEntryAt(0)->state, QUERY_TARGET_NO_RESPONSE);
    EXPECT_EQ(StepThrough(51, 5000), 51);
    EXPECT_EQ(FakeTransport::sent.size(), 1u);
}

// Listed names join the search when their lookup ends, in list order among those known;
// the search is not over while a lookup runs.
TEST_F(QueryScheduleTest, ListedNamesAreQueriedOnceLookedUp) {
    FakeTransport::resolvable.insert({"late", "later"});
    FakeTransport::slow = {"late", "later", "never"};
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver(MASTER, MasterList({"later", "s1", "never", "late"}));
    ASSERT_TRUE(StepAt(60));
    ASSERT_EQ(NET_NumQueryEntries(), 2);
    ASSERT_TRUE(StepAt(100));
    FakeTransport::Deliver("s1", Answer("one"));
    ASSERT_TRUE(StepAt(110));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(StepAt(3000));  // answered, but names are still being looked up

    FakeTransport::slow = {"later"};
    ASSERT_TRUE(StepAt(3001));
    ASSERT_EQ(NET_NumQueryEntries(), 3);  // "never" did not resolve
    EXPECT_EQ(FakeTransport::NameOf(NET_QueryEntryAt(2)->address), "late");
    FakeTransport::slow.clear();
    ASSERT_TRUE(StepAt(3002));
    ASSERT_EQ(NET_NumQueryEntries(), 4);
    EXPECT_EQ(FakeTransport::NameOf(NET_QueryEntryAt(3)->address), "later");
    EXPECT_EQ(StepThrough(3003, 20000), 9054);
    EXPECT_EQ(Sends(QUERY), (SendList{{"s1", 100},
                                      {"late", 3001},
                                      {"later", 3051},
                                      {"late", 5002},
                                      {"later", 5052},
                                      {"late", 7003},
                                      {"later", 7053}}));
    EXPECT_TRUE(FakeTransport::lookups.empty());
}

TEST_F(QueryScheduleTest, MasterNameLookedUpLate) {
    FakeTransport::slow = {MASTER};
    EXPECT_TRUE(NET_MasterQuery());
    EXPECT_EQ(NET_NumQueryEntries(), 0);
    EXPECT_EQ(StepThrough(0, 500), -1);
    EXPECT_TRUE(FakeTransport::sent.empty());
    FakeTransport::slow.clear();
    ASSERT_TRUE(StepAt(501));
    ASSERT_EQ(NET_NumQueryEntries(), 1);
    EXPECT_EQ(NET_QueryEntryAt(0)->kind, QUERY_TARGET_MASTER);
    EXPECT_EQ(Sends(MASTER_QUERY), (SendList{{MASTER, 501}}));
}

TEST_F(QueryScheduleTest, MasterNameFailingLateEndsTheSearchWithTheWarning) {
    FakeTransport::resolvable.erase(MASTER);
    FakeTransport::slow = {MASTER};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(NET_MasterQuery());
    EXPECT_TRUE(StepAt(0));
    const std::string before = testing::internal::GetCapturedStderr();
    FakeTransport::slow.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StepAt(10));
    EXPECT_EQ(before, "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Failed to resolve address for master server: master:2342\n");
    EXPECT_FALSE(StepAt(20));
    EXPECT_EQ(NET_NumQueryEntries(), 0);
}

TEST_F(QueryScheduleTest, NewSearchAbandonsTheLookups) {
    FakeTransport::slow = {MASTER, "s2"};
    NET_MasterQuery();
    NET_QueryLocalNetwork();
    EXPECT_EQ(FakeTransport::cancelled, (std::vector<std::string>{MASTER}));
    FakeTransport::slow = {"s2"};
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver(MASTER, MasterList({"s2"}));
    ASSERT_TRUE(StepAt(60));
    NET_ResetQueries();
    EXPECT_EQ(FakeTransport::cancelled, (std::vector<std::string>{MASTER, "s2"}));
    EXPECT_TRUE(FakeTransport::lookups.empty());
    EXPECT_FALSE(StepAt(61));
}

// A long list comes in several datagrams: each list from the master adds its servers in
// order, also after the master has answered; a list from anyone else adds nothing.
TEST_F(QueryScheduleTest, EveryMasterListOfTheSearchAddsItsServers) {
    FakeTransport::resolvable.insert("s4");
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver(MASTER, MasterList({"s1"}));
    ASSERT_TRUE(StepAt(60));
    EXPECT_EQ(NET_QueryEntryAt(0)->state, QUERY_TARGET_RESPONDED);
    FakeTransport::Deliver("s1", MasterList({"s4"}));
    FakeTransport::Deliver(MASTER, MasterList({"s2", "s1", "s3"}));
    ASSERT_TRUE(StepAt(61));
    std::vector<std::string> servers;
    for (int i = 1; i < NET_NumQueryEntries(); ++i) {
        servers.push_back(FakeTransport::NameOf(NET_QueryEntryAt(i)->address));
    }
    EXPECT_EQ(servers, (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_EQ(StepThrough(62, 10000), 6203);
}

// Once a step has found the search over, nothing more is read: a late list adds nothing.
TEST_F(QueryScheduleTest, ListAfterTheSearchAddsNothing) {
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver(MASTER, MasterList({"s1"}));
    ASSERT_TRUE(StepAt(60));
    ASSERT_TRUE(StepAt(100));
    FakeTransport::Deliver("s1", Answer("one"));
    EXPECT_FALSE(StepAt(110));
    FakeTransport::Deliver(MASTER, MasterList({"s2"}));
    EXPECT_FALSE(StepAt(120));
    EXPECT_EQ(NET_NumQueryEntries(), 2);
    EXPECT_EQ(FakeTransport::incoming.size(), 1u);  // not even taken
}

// The master's lists add at most 1024 servers, names still looked up counted among them.
TEST_F(QueryScheduleTest, MasterListsStopAt1024Servers) {
    std::vector<std::string> names;
    for (int i = 0; i < 1100; ++i) {
        const std::string index = std::to_string(i);  // not a temporary: GCC 12 warns falsely
        names.push_back("m" + index);
    }
    FakeTransport::resolvable.insert(names.begin(), names.end());
    FakeTransport::slow = {"m0", "m1"};
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    for (std::size_t first = 0; first < names.size(); first += 100) {
        FakeTransport::Deliver(MASTER, MasterList({names.begin() + first, names.begin() + first + 100}));
    }
    ASSERT_TRUE(StepAt(60));
    EXPECT_EQ(NET_NumQueryEntries(), 1 + 1022);
    EXPECT_EQ(FakeTransport::NameOf(NET_QueryEntryAt(1022)->address), "m1023");
    EXPECT_EQ(FakeTransport::lookups.size(), 2u);
    FakeTransport::slow.clear();
    ASSERT_TRUE(StepAt(61));
    EXPECT_EQ(NET_NumQueryEntries(), 1 + 1024);
    EXPECT_FALSE(FakeTransport::IsLive("m1024"));
}

// Answers from ever new addresses stop making entries at 1024 servers; their addresses go.
TEST_F(QueryScheduleTest, BroadcastAnswersStopAt1024Servers) {
    NET_QueryLocalNetwork();
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    const int forged = 1024 + 100;
    for (int i = 0; i < forged; ++i) {
        const std::string index = std::to_string(i);  // not a temporary: GCC 12 warns falsely
        FakeTransport::Deliver("f" + index, Answer("forged"));
    }
    for (int i = 0; i < forged; ++i) {
        ASSERT_TRUE(StepAt(60));
    }
    EXPECT_EQ(NET_NumQueryEntries(), 1 + 1024);
    EXPECT_EQ(answers.size(), 1024u);
    EXPECT_TRUE(FakeTransport::IsLive("f1023"));
    EXPECT_FALSE(FakeTransport::IsLive("f1024"));
    EXPECT_EQ(StepThrough(61, 10000), 6053);
}

// Stopping a search abandons its lookups and closes the transport; a search that ends
// closes it too. The entries stay, and the steps do nothing until the next search.
TEST_F(QueryScheduleTest, StoppedOrEndedSearchClosesTheTransport) {
    FakeTransport::slow = {"s2"};
    ASSERT_TRUE(NET_MasterQuery());
    ASSERT_TRUE(StepAt(0));
    ASSERT_TRUE(StepAt(50));
    FakeTransport::Deliver(MASTER, MasterList({"s1", "s2"}));
    ASSERT_TRUE(StepAt(60));
    NET_StopQueries();
    EXPECT_EQ(FakeTransport::close_calls, 1);
    EXPECT_EQ(FakeTransport::cancelled, (std::vector<std::string>{"s2"}));
    EXPECT_EQ(NET_NumQueryEntries(), 2);
    EXPECT_EQ(NET_QueryNextStepDelay(), -1);
    EXPECT_FALSE(StepAt(100));
    EXPECT_EQ(Sends(QUERY), SendList{});
    NET_StopQueries();
    EXPECT_EQ(FakeTransport::close_calls, 1);

    NET_QueryLocalNetwork();
    EXPECT_EQ(FakeTransport::init_calls, 2);
    EXPECT_EQ(StepThrough(100, 10000), 6103);
    EXPECT_EQ(FakeTransport::close_calls, 2);
}

// A search in which the engine's clock passes 2^31 ms at wrap_at on the test's clock: the
// ping, the resends, giving up and the next step's delay keep their schedule.
void SearchAcrossTheWrap(int wrap_at, std::vector<Answered> &answers) {
    FakeTransport::OffsetEngineClock(2147483648u - static_cast<std::uint32_t>(wrap_at));
    NET_QueryLocalNetwork();
    FakeTransport::SetNow(0);
    ASSERT_TRUE(NET_QueryStep(QueryScheduleTest::Record, &answers));
    EXPECT_EQ(NET_QueryNextStepDelay(), 2001);
    for (int ms = 1; ms < 1010; ++ms) {
        FakeTransport::SetNow(ms);
        ASSERT_TRUE(NET_QueryStep(QueryScheduleTest::Record, &answers));
    }
    FakeTransport::Deliver("s1", Answer("one"));
    FakeTransport::SetNow(1010);
    ASSERT_TRUE(NET_QueryStep(QueryScheduleTest::Record, &answers));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].ping, 1010);
    EXPECT_EQ(NET_QueryNextStepDelay(), 2001 - 1010);
    int ended = -1;
    for (int ms = 1011; ms <= 10000 && ended < 0; ++ms) {
        FakeTransport::SetNow(ms);
        ended = NET_QueryStep(QueryScheduleTest::Record, &answers) ? -1 : ms;
    }
    EXPECT_EQ(ended, 6003);
    std::vector<int> sent;
    for (const tamber_test::SentPacket &packet : FakeTransport::sent) {
        sent.push_back(packet.time);
    }
    EXPECT_EQ(sent, (std::vector<int>{0, 2001, 4002}));
}

TEST_F(QueryScheduleTest, ClockWrapBetweenQueryAndAnswer) {
    SearchAcrossTheWrap(1000, answers);
}

TEST_F(QueryScheduleTest, ClockWrapBeforeTheLastGivesUp) {
    SearchAcrossTheWrap(5000, answers);
}

TEST_F(QueryScheduleTest, NothingToDoBeforeAnySearch) {
    EXPECT_FALSE(NET_QueryStep(Record, &answers));
}

TEST(MasterAddressTest, DefaultsToTheBuiltInName) {
    EXPECT_EQ(NET_MasterServerAddress(), "master.tamber-zarn.example:2342");
}

TEST(MasterAddressTest, SettingWithoutPortGetsTheDefaultPort) {
    setenv("TAMBER_MASTER_SERVER", "127.0.0.1", 1);
    EXPECT_EQ(NET_MasterServerAddress(), "127.0.0.1:2342");
}

TEST(MasterAddressTest, SettingWithPortIsUsedAsGiven) {
    setenv("TAMBER_MASTER_SERVER", "127.0.0.1:4711", 1);
    EXPECT_EQ(NET_MasterServerAddress(), "127.0.0.1:4711");
}

}  // namespace
