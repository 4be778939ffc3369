// The server list against stand-in servers and a stand-in master server on loopback,
// inside a private network namespace (where the broadcast reaches only them and a
// host name cannot be looked up), with a clock the test sets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../net/broadcast_route.h"
#include "../net/peer_process.h"
#include "../net/silent_resolver.h"
#include "execute_game.h"
#include "execute_game_support.h"
#include "i_timer.h"
#include "net_query.h"
#include "server_list.h"

namespace {

using namespace execute_game_test;
using tamber_test::PeerProcess;
using Cells = std::vector<std::vector<std::string>>;

std::uint32_t ticks = 5000;
std::uint32_t Ticks() {
    return ticks;
}

TS_Table *ListTable() {
    for (TS_ScrollPane *pane : WidgetsOf<TS_ScrollPane>(TS_GetActiveWindow(), &ts_scrollpane_class)) {
        return static_cast<TS_Table *>(pane->child);
    }
    return nullptr;
}

class ServerListNetTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        I_SetTicksFunction(Ticks);
        ChooseGame(ZARN, {"zarn2.wad", "zarn.wad"});
        OpenJoinGameDialog(nullptr, nullptr);
        join = TS_GetActiveWindow();
    }

    void TearDown() override {
        DialogTest::TearDown();
        I_SetTicksFunction(nullptr);
    }

    static void PollAt(int ms, TS_Table *table) {
        ticks = 5000 + static_cast<std::uint32_t>(ms);
        PollServerList(table);
    }

    // Polls with the clock held until the table has rows. Datagrams take real time to
    // arrive; the limit only turns a lost one into a failure instead of a hang.
    static bool PollUntilRows(TS_Table *table, std::size_t count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (TableCells(table).size() < count) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            PollServerList(table);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    TS_Window *join = nullptr;
};

// A server on the default port shows its bare address; picking it fills the address
// and chooses the installed file of its game.
TEST_F(ServerListNetTest, LocalNetworkServerIsListedAndPicked) {
    PeerProcess server("server", {"server", "--players", "3", "--max-players", "4", "--mode", "3",
                                  "--mission", "0", "--description", "LAN party"});
    ASSERT_TRUE(server.ready());
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_Table *table = ListTable();
    PollAt(0, table);
    PollAt(50, table);
    ASSERT_TRUE(server.WaitForLog("recv 13", 1));
    ASSERT_TRUE(PollUntilRows(table, 1));
    const Cells cells = TableCells(table);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0][1], "127.0.0.1");
    EXPECT_EQ(cells[0][2], "(3/4) LAN party");

    TS_DrawDesktop();
    EXPECT_TRUE(Shown("Find LAN server"));
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TS_GetActiveWindow(), join);
    EXPECT_EQ(multiplayer_settings.connect_address, "127.0.0.1");
    EXPECT_STREQ(multiplayer_settings.iwad_file, "zarn.wad");
    EXPECT_TRUE(Shown("Zarn: Collector's Edition"));
    EXPECT_EQ(JoinGameLines(), (std::vector<std::string>{"-connect 127.0.0.1", "-iwad zarn.wad"}));
}

// Through the master server: a server on another port shows the port, and that text
// is what the address field gets.
TEST_F(ServerListNetTest, InternetServerOnAnotherPortKeepsItsPort) {
    PeerProcess server("server", {"server", "--port", "5000", "--description", "Far away"});
    PeerProcess master("master", {"master", "--port", "2360", "--server", "127.0.0.1:5000"});
    ASSERT_TRUE(server.ready() && master.ready());
    setenv("TAMBER_MASTER_SERVER", "127.0.0.1:2360", 1);
    OpenServerListDialog(SERVER_LIST_INTERNET);
    TS_Table *table = ListTable();
    PollAt(0, table);
    PollAt(50, table);
    ASSERT_TRUE(master.WaitForLog("recv 2", 1));
    // The list arrives; its server is queried at the next send time.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.LogLines("recv 13").empty() && std::chrono::steady_clock::now() < limit) {
        PollAt(100, table);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(PollUntilRows(table, 1));
    const Cells cells = TableCells(table);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0][1], "127.0.0.1:5000");
    EXPECT_EQ(cells[0][2], "Far away");

    TS_DrawDesktop();
    EXPECT_TRUE(Shown("Find Internet server"));
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TS_GetActiveWindow(), join);
    EXPECT_EQ(multiplayer_settings.connect_address, "127.0.0.1:5000");
    // No players: the data file chosen before stays.
    EXPECT_STREQ(multiplayer_settings.iwad_file, "zarn2.wad");
}

// Hundreds of servers answering one broadcast at once are all listed.
TEST_F(ServerListNetTest, EveryServerOfABurstIsListed) {
    const int hosts = 400;  // more than the socket's own buffer holds at once
    PeerProcess servers("servers", {"server", "--hosts", std::to_string(hosts)});
    ASSERT_TRUE(servers.ready());
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_Table *table = ListTable();
    PollAt(0, table);
    PollAt(50, table);
    ASSERT_TRUE(servers.WaitForLog("sent 14 from", 1));
    EXPECT_TRUE(PollUntilRows(table, hosts + 1));
    const Cells cells = TableCells(table);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(hosts + 1));
    EXPECT_EQ(cells[0][1], "127.0.0.1");
    std::set<std::string> addresses;
    for (const std::vector<std::string> &row : cells) {
        addresses.insert(row[1].substr(0, row[1].find(':')));
    }
    EXPECT_EQ(addresses.size(), cells.size());
    EXPECT_EQ(addresses.count("127.1.1.150"), 1u);  // the 400th
}

// The built-in master server name waits for a name server that never answers: the
// window takes keys meanwhile, and closing it does not wait for the lookup (nor leaks
// it: the leak check runs when the test program ends with the lookup perhaps still
// running).
TEST_F(ServerListNetTest, WindowTakesKeysWhileTheMasterNameIsLookedUp) {
    tamber_test::SilentResolver resolver;
    ASSERT_TRUE(resolver.ready());
    testing::internal::CaptureStderr();
    OpenServerListDialog(SERVER_LIST_INTERNET);
    ASSERT_NE(TS_GetActiveWindow(), join);
    PollAt(0, ListTable());
    PollAt(1, ListTable());
    Press(SDL_SCANCODE_ESCAPE);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TS_GetActiveWindow(), join);
    EXPECT_EQ(errors, "");  // the lookup had not failed: it was still running
}

// When the lookup of the master's name fails at last, the list says that nothing was
// found, as when it fails at once.
TEST_F(ServerListNetTest, MasterNameThatFailsLateFindsNothing) {
    tamber_test::SilentResolver resolver;
    ASSERT_TRUE(resolver.ready());
    testing::internal::CaptureStderr();
    OpenServerListDialog(SERVER_LIST_INTERNET);
    TS_Window *list = TS_GetActiveWindow();
    ASSERT_NE(list, join);
    EXPECT_EQ(list->title, "Find Internet server");
    const bool ended = PollUntilRows(ListTable(), 1);
    const std::string warning = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_EQ(warning,
              "Warning: Failed to resolve address for master server: master.tamber-zarn.example:2342\n");
    TS_DrawDesktop();
    EXPECT_TRUE(Shown("No compatible servers found.")) << Screen();
}

// An isolated LAN without a route for the broadcast: the window stays and says so.
TEST_F(ServerListNetTest, LocalNetworkWithoutBroadcastRouteFindsNothing) {
    ASSERT_NO_FATAL_FAILURE(tamber_test::RemoveBroadcastRoute());
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_Table *table = ListTable();
    PollAt(0, table);
    testing::internal::CaptureStderr();
    PollAt(50, table);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errors.starts_with("NET_SDL_SendPacket: Error transmitting packet to 255.255.255.255: "))
        << errors;
    TS_DrawDesktop();
    EXPECT_TRUE(Shown("Find LAN server"));
    EXPECT_TRUE(Shown("No compatible servers found.")) << Screen();
}

// A master list naming port 0 between two good servers: that query cannot be sent, and
// both good servers are listed.
TEST_F(ServerListNetTest, MasterListEntryThatCannotBeQueriedIsSkipped) {
    PeerProcess servers("servers", {"server", "--port", "5001", "--port", "5002"});
    PeerProcess master("master", {"master", "--port", "2360", "--server", "127.0.0.1:5001", "--server",
                                  "127.0.0.1:0", "--server", "127.0.0.1:5002"});
    ASSERT_TRUE(servers.ready() && master.ready());
    setenv("TAMBER_MASTER_SERVER", "127.0.0.1:2360", 1);
    OpenServerListDialog(SERVER_LIST_INTERNET);
    TS_Table *table = ListTable();
    PollAt(0, table);
    PollAt(50, table);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (NET_NumQueryEntries() < 4 && std::chrono::steady_clock::now() < limit) {
        PollAt(60, table);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(NET_NumQueryEntries(), 4);
    testing::internal::CaptureStderr();
    for (int ms : {100, 150, 200}) {
        PollAt(ms, table);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "NET_SDL_SendPacket: Error transmitting packet to 127.0.0.1:0: Invalid argument\n");
    ASSERT_TRUE(PollUntilRows(table, 2));
    const Cells cells = TableCells(table);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0][1], "127.0.0.1:5001");
    EXPECT_EQ(cells[1][1], "127.0.0.1:5002");
}

}  // namespace
