// The server list against stand-in servers and a stand-in master server on loopback,
// inside a private network namespace (where the broadcast reaches only them and a
// host name cannot be looked up), with a clock the test sets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../net/broadcast_route.h"
#include "../net/peer_process.h"
#include "../net/raw_socket.h"
#include "../net/silent_resolver.h"
#include "execute_game.h"
#include "execute_game_support.h"
#include "i_timer.h"
#include "net_lookup.h"
#include "net_query.h"
#include "net_sdl.h"
#include "server_list.h"
#include "ts_input.h"

namespace {

using namespace execute_game_test;
using tamber_test::PeerProcess;
using Cells = std::vector<std::vector<std::string>>;

std::uint32_t ticks = 5000;
std::uint32_t Ticks() {
    return ticks;
}

// The event loop's wait on the test's clock. Before each wait, the test's check looks at
// what the loop has drawn; once it holds (or the loop would wait for a key) the windows
// close and the loop ends. A short wait passes at once on the test's clock; a longer one
// (for answers, or until the next resend) ends at the first real event, and only when
// none comes within a second does its whole time pass on the test's clock.
std::function<bool()> wanted;
int shown_at = -1;  // the test's clock when the check first held

void WaitOnTestClock(int timeout) {
    if (wanted()) {
        shown_at = static_cast<int>(ticks - 5000);
        CloseWindows();
        return;
    }
    if (timeout == 0) {
        CloseWindows();
        return;
    }
    if (timeout > 50) {
        TS_Sleep(1000);
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            return;
        }
    }
    ticks += static_cast<std::uint32_t>(timeout);
}

// Runs the real event loop with the list open until check() holds; the test's clock when
// it first did, or -1 when the loop ended without it.
int RunLoopUntil(const std::function<bool()> &check) {
    wanted = check;
    shown_at = -1;
    TS_SetSleepFunction(WaitOnTestClock);
    TS_RunEventLoop();
    TS_SetSleepFunction(nullptr);
    return shown_at;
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
        TS_SetSleepFunction(nullptr);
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

// In the real event loop, with no key pressed: the rows of the servers that answer the
// broadcast appear on the screen as they come.
TEST_F(ServerListNetTest, RowsAppearInTheEventLoopWithoutAKey) {
    PeerProcess servers("servers", {"server", "--hosts", "1", "--description", "Attic"});
    ASSERT_TRUE(servers.ready());
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    EXPECT_GE(RunLoopUntil([] { return Shown("127.0.0.1") && Shown("127.1.0.1"); }), 0) << Screen();
}

// In the real event loop, nobody answering: after the last broadcast has been given up
// the list says so.
TEST_F(ServerListNetTest, EmptyNetworkShowsTheNoteInTheEventLoop) {
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    EXPECT_GE(RunLoopUntil([] { return Shown("No compatible servers found."); }), 0) << Screen();
    EXPECT_GE(ticks - 5000, 6000u);  // three broadcasts 2001 ms apart, then 2001 ms more
}

// A thousand servers answer one broadcast within a moment (spread out, so that answers
// keep arriving while the steps run): every answer that has arrived is handled at the
// next wake-up, so all of them are listed long before the next broadcast (a lost wake-up
// would leave them waiting for it, at 2051 ms).
TEST_F(ServerListNetTest, BurstOf1000AnswersIsListedBeforeTheNextBroadcast) {
    PeerProcess servers("servers", {"server", "--hosts", "999", "--spread", "100"});
    ASSERT_TRUE(servers.ready());
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_Table *table = ListTable();
    const int listed_at = RunLoopUntil([table] { return TableCells(table).size() == 1000; });
    ASSERT_GE(listed_at, 0);
    EXPECT_LT(listed_at, 1000);
    EXPECT_EQ(servers.LogLines("recv 13").size(), 1u);
}

// Closing the list during its lookups abandons those that have not begun: the name server
// sees none of them, however long the test waits for the ones that had begun.
TEST_F(ServerListNetTest, ClosingTheListAbandonsItsLookups) {
    tamber_test::SilentResolver resolver;
    ASSERT_TRUE(resolver.ready());
    std::vector<std::string> options = {"master", "--port", "2360"};
    for (int i = 0; i < 20; ++i) {
        options.push_back("--server");
        options.push_back("slow" + std::to_string(i) + ".example");
    }
    PeerProcess master("master", options);
    ASSERT_TRUE(master.ready());
    setenv("TAMBER_MASTER_SERVER", "127.0.0.1:2360", 1);
    OpenServerListDialog(SERVER_LIST_INTERNET);
    TS_Table *table = ListTable();
    PollAt(0, table);
    PollAt(50, table);
    // Eight at once: the first eight names reach the name server while the rest wait.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (resolver.Names().size() < 8 && std::chrono::steady_clock::now() < limit) {
        PollAt(60, table);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(resolver.Names().size(), 8u);
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TS_GetActiveWindow(), join);
    while (NET_HostLookupsResolving() > 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(NET_HostLookupsResolving(), 0);
    EXPECT_EQ(resolver.Names().size(), 8u);
}

// The closed list lets its socket go (nothing reads what arrives, so a flood costs
// nothing); the next list opens another and finds the server.
TEST_F(ServerListNetTest, ClosedListReadsNothingAndTheNextSearchesAgain) {
    PeerProcess server("server", {"server"});
    ASSERT_TRUE(server.ready());
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    const int port = NET_SDL_LocalPort();
    ASSERT_NE(port, 0);
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TS_GetActiveWindow(), join);
    EXPECT_EQ(NET_SDL_LocalPort(), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool freed = false;
    while (!freed && std::chrono::steady_clock::now() < limit) {
        freed = tamber_test::RawSocket(port).bound();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(freed);

    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    EXPECT_NE(NET_SDL_LocalPort(), 0);
    TS_Table *table = ListTable();
    PollAt(0, table);
    PollAt(50, table);
    ASSERT_TRUE(PollUntilRows(table, 1));
    EXPECT_EQ(TableCells(table)[0][1], "127.0.0.1");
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
