// The server list over a fake transport with a clock the test moves: rows as answers
// arrive, the end of the search, closing the window, and picking a server.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../net/fake_transport.h"
#include "execute_game.h"
#include "execute_game_support.h"
#include "net_query.h"
#include "net_structrw.h"
#include "server_list.h"
#include "ts_dropdown.h"

namespace {

using namespace execute_game_test;
using tamber_test::FakeTransport;
using Cells = std::vector<std::vector<std::string>>;

// A query answer as a server sends it.
struct Answer {
    int state = 0;
    int players = 0;
    int max_players = 4;
    int mode = 3;
    int mission = 0;
    std::string description = "A server";
    std::string protocol = "LARKSPIRE_ZARN_0";
};

std::string AnswerBytes(const Answer &a) {
    std::string bytes = {'\0', '\x0e'};
    bytes += std::string("7.0.0") + '\0';
    for (int value : {a.state, a.players, a.max_players, a.mode, a.mission}) {
        bytes += static_cast<char>(value);
    }
    bytes += a.description + '\0';
    bytes += '\x01';
    bytes += a.protocol + '\0';
    return bytes;
}

ServerQueryData DataOf(const Answer &a) {
    ServerQueryData data;
    data.version = "7.0.0";
    data.server_state = a.state;
    data.players = a.players;
    data.max_players = a.max_players;
    data.mode = a.mode;
    data.mission = a.mission;
    data.description = a.description;
    data.protocol = a.protocol == "LARKSPIRE_ZARN_0" ? NET_PROTOCOL_ZARN_0 : NET_PROTOCOL_UNKNOWN;
    return data;
}

// The table inside the open list window.
TS_Table *ListTable() {
    TS_Window *window = TS_GetActiveWindow();
    for (TS_ScrollPane *pane : WidgetsOf<TS_ScrollPane>(window, &ts_scrollpane_class)) {
        return static_cast<TS_Table *>(pane->child);
    }
    return nullptr;
}

// What the event loop's waits asked for; each lasts its whole timeout on the test's
// clock, as a wait that no event ends.
std::vector<int> waits;

void RecordWait(int timeout) {
    waits.push_back(timeout);
    FakeTransport::SetNow(FakeTransport::Now() + timeout);
    // Without the periodic step the loop would wait for input: the test ends there.
    if (timeout == 0 || waits.size() > 5000) {
        CloseWindows();
    }
}

class ServerListTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        FakeTransport::Install();
        NET_QuerySetModule(&FakeTransport::module);
        waits.clear();
    }

    void TearDown() override {
        TS_SetSleepFunction(nullptr);
        DialogTest::TearDown();
        I_SetTicksFunction(nullptr);
    }

    // Steps the search with the clock at ms.
    static void PollAt(int ms, TS_Table *table) {
        FakeTransport::SetNow(ms);
        PollServerList(table);
    }
};

TEST_F(ServerListTest, RowsShowPingAddressPlayersAndDescription) {
    ChooseGame(ZARN, {});
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_Window *window = TS_GetActiveWindow();
    EXPECT_EQ(window->title, "Find LAN server");
    TS_Table *table = ListTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns, 3);

    struct Case {
        const char *name;
        const char *address;
        Answer answer;
        int ping;
        std::vector<std::string> row;  // empty: no row is added
    };
    const std::string long_text(60, 'x');
    const Case cases[] = {
        {"no players: the description alone",
         "127.0.0.1",
         {.description = "Quiet server"},
         12,
         {"12ms", "127.0.0.1", "Quiet server"}},
        {"players: the count before it",
         "127.0.0.2:5000",
         {.players = 3, .max_players = 4, .description = "LAN party"},
         7,
         {"7ms", "127.0.0.2:5000", "(3/4) LAN party"}},
        {"cut to 46 characters with the count",
         "127.0.0.3",
         {.players = 2, .max_players = 8, .description = long_text},
         250,
         {"250ms", "127.0.0.3", "(2/8) " + long_text.substr(0, 40)}},
        {"cut to 46 characters without it",
         "127.0.0.4",
         {.description = long_text},
         0,
         {"0ms", "127.0.0.4", long_text.substr(0, 46)}},
        {"another protocol is left out", "127.0.0.5", {.players = 1, .protocol = "SOMETHING_ELSE"}, 3, {}},
        {"control characters become spaces: the row stays one line",
         "127.0.0.6",
         {.players = 1, .description = "two\nlines\r\tand\x7f"},
         1,
         {"1ms", "127.0.0.6", "(1/4) two lines  and "}},
    };
    std::size_t rows = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ServerQueryData data = DataOf(c.answer);
        AddServerRow(FakeTransport::Address(c.address), &data, c.ping, table);
        const Cells cells = TableCells(table);
        if (c.row.empty()) {
            EXPECT_EQ(cells.size(), rows);
            continue;
        }
        ASSERT_EQ(cells.size(), ++rows);
        EXPECT_EQ(cells.back(), c.row);
    }
    TS_DrawDesktop();
    EXPECT_TRUE(Shown("(3/4) LAN party"));
}

TEST_F(ServerListTest, AnswersBecomeRowsWhileTheSearchRuns) {
    ChooseGame(ZARN, {});
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_Table *table = ListTable();
    PollAt(0, table);
    PollAt(50, table);
    ASSERT_EQ(FakeTransport::sent.size(), 1u);
    EXPECT_EQ(FakeTransport::sent[0].to, "*");

    FakeTransport::Deliver("127.0.0.1", AnswerBytes({.players = 1, .description = "First"}));
    FakeTransport::Deliver("127.0.0.2", AnswerBytes({.protocol = "SOMETHING_ELSE"}));
    FakeTransport::Deliver("127.0.0.3", AnswerBytes({.description = "Third"}));
    PollAt(61, table);
    EXPECT_EQ(TableCells(table),
              (Cells{{"11ms", "127.0.0.1", "(1/4) First"}, {"11ms", "127.0.0.3", "Third"}}));

    // A server answering the next broadcast again is not listed twice; the search runs
    // out, and with servers listed nothing more is added.
    for (int ms = 100; ms <= 8000; ms += 100) {
        if (ms == 2200) {
            ASSERT_EQ(FakeTransport::sent.size(), 2u);
            FakeTransport::Deliver("127.0.0.1", AnswerBytes({.players = 1, .description = "First"}));
        }
        PollAt(ms, table);
    }
    EXPECT_EQ(TableCells(table).size(), 2u);
}

// The event loop wakes only when the engine has a query to send or an entry to give up,
// then (the step gone) waits for input; nobody answered, so the list says so.
TEST_F(ServerListTest, SearchWithoutAnswersEndsWithANote) {
    ChooseGame(ZARN, {});
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_Table *table = ListTable();
    TS_SetSleepFunction(RecordWait);
    // The rows as they are when the test ends the loop by closing the window.
    Cells seen;
    struct Watch {
        static void Closed(TS_Widget *, void *user_data) {
            auto *w = static_cast<std::pair<TS_Table *, Cells *> *>(user_data);
            *w->second = TableCells(w->first);
        }
    };
    std::pair<TS_Table *, Cells *> watch{table, &seen};
    TS_SignalConnect(TS_GetActiveWindow(), "closed", Watch::Closed, &watch);

    TS_RunEventLoop();

    // The first step after 1 ms starts the engine's clock; then the broadcasts at 50, 2051 and
    // 4052 ms on that clock, and the end at 6053.
    EXPECT_EQ(waits, (std::vector<int>{1, 50, 2001, 2001, 2001, 0}));
    EXPECT_EQ(FakeTransport::sent.size(), 3u);
    EXPECT_EQ(FakeTransport::Now() - FakeTransport::sent.back().time, 2001);
    EXPECT_EQ(seen, (Cells{{"", "No compatible servers found."}}));
}

// No route for the broadcast: the search is over at its first send.
TEST_F(ServerListTest, UnsendableBroadcastFindsNothing) {
    ChooseGame(ZARN, {});
    FakeTransport::unsendable = {"*"};
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_Table *table = ListTable();
    PollAt(0, table);
    EXPECT_TRUE(TableCells(table).empty());
    PollAt(50, table);
    EXPECT_EQ(TableCells(table), (Cells{{"", "No compatible servers found."}}));
}

TEST_F(ServerListTest, ClosingTheListStopsTheSearchStep) {
    ChooseGame(ZARN, {});
    OpenJoinGameDialog(nullptr, nullptr);
    TS_Window *join = TS_GetActiveWindow();
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_DrawDesktop();
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TS_GetActiveWindow(), join);

    TS_SetSleepFunction(RecordWait);
    TS_RunEventLoop();
    EXPECT_EQ(waits, std::vector<int>{0});
    EXPECT_TRUE(FakeTransport::sent.empty());
    // The search's entries stay until the next search.
    EXPECT_EQ(NET_NumQueryEntries(), 1);
}

// The master server's name does not resolve: the window still opens and the search is
// over at its first step.
TEST_F(ServerListTest, InternetSearchWithoutMasterFindsNothing) {
    ChooseGame(ZARN, {});
    testing::internal::CaptureStderr();
    OpenServerListDialog(SERVER_LIST_INTERNET);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Failed to resolve address for master server: " + NET_MasterServerAddress() + "\n");
    TS_Window *window = TS_GetActiveWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, "Find Internet server");
    TS_Table *table = ListTable();
    PollAt(0, table);
    EXPECT_EQ(TableCells(table), (Cells{{"", "No compatible servers found."}}));
    // A step after the end (a caller that kept polling) says it only once.
    PollAt(10, table);
    EXPECT_EQ(TableCells(table), (Cells{{"", "No compatible servers found."}}));
    TS_DrawDesktop();
    EXPECT_TRUE(Shown("No compatible servers found."));
}

TEST_F(ServerListTest, InternetSearchListsTheMastersServers) {
    ChooseGame(ZARN, {});
    FakeTransport::resolvable = {NET_MasterServerAddress(), "127.0.0.1:5000"};
    OpenServerListDialog(SERVER_LIST_INTERNET);
    TS_Table *table = ListTable();
    PollAt(0, table);
    PollAt(50, table);
    ASSERT_EQ(FakeTransport::sent.size(), 2u);  // the list query and its follow-up
    FakeTransport::Deliver(NET_MasterServerAddress(), std::string("\0\x03", 2) + "127.0.0.1:5000" + '\0');
    PollAt(60, table);
    PollAt(100, table);
    ASSERT_EQ(FakeTransport::sent.size(), 3u);
    EXPECT_EQ(FakeTransport::sent[2].to, "127.0.0.1:5000");
    FakeTransport::Deliver("127.0.0.1:5000", AnswerBytes({.players = 2, .description = "Far away"}));
    PollAt(140, table);
    EXPECT_EQ(TableCells(table), (Cells{{"40ms", "127.0.0.1:5000", "(2/4) Far away"}}));
}

// Picking a row from the list opened over the join window.
TEST_F(ServerListTest, PickingAServer) {
    struct Case {
        const char *name;
        std::vector<std::string> wads;
        Answer answer;
        const char *address;           // in the join window afterwards
        const char *iwad_file;         // chosen afterwards
        std::vector<std::string> box;  // texts of the message box shown, if any
        bool list_open;
    };
    const Case cases[] = {
        {"a game in progress cannot be joined",
         {"zarn2.wad", "zarn.wad"},
         {.state = 1, .players = 2},
         "",
         "zarn2.wad",
         {"Cannot connect to server", "Gameplay is already in progress", "on this server."},
         true},
        {"no players: the data file stays",
         {"zarn2.wad", "zarn.wad"},
         {.players = 0, .mode = 3, .mission = 0},
         "127.0.0.1:5000",
         "zarn2.wad",
         {},
         false},
        {"players: the installed file of the server's game",
         {"zarn2.wad", "zarn.wad"},
         {.players = 2, .mode = 3, .mission = 0},
         "127.0.0.1:5000",
         "zarn.wad",
         {},
         false},
        {"the same mission in another edition is not that game",
         {"zarn2.wad", "zarn.wad"},
         {.players = 2, .mode = 0, .mission = 0},
         "127.0.0.1:5000",
         "zarn2.wad",
         {"The game on this server seems to be:", "Zarn Shareware",
          "but the IWAD file zarn1.wad is not found!", "Without the required IWAD file, it may not be",
          "possible to join this game."},
         false},
        {"a game nobody knows",
         {"zarn.wad"},
         {.players = 2, .mode = 2, .mission = 42},
         "127.0.0.1:5000",
         "zarn.wad",
         {"Unknown game?", "but the IWAD file unknown.wad is not found!"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindows();
        ChooseGame(ZARN, c.wads);
        OpenJoinGameDialog(nullptr, nullptr);
        TS_Window *join = TS_GetActiveWindow();
        OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
        TS_Window *list = TS_GetActiveWindow();
        const ServerQueryData data = DataOf(c.answer);
        AddServerRow(FakeTransport::Address("127.0.0.1:5000"), &data, 5, ListTable());
        TS_DrawDesktop();
        Press(SDL_SCANCODE_RETURN);

        EXPECT_EQ(multiplayer_settings.connect_address, c.address);
        ASSERT_NE(multiplayer_settings.iwad_file, nullptr);
        EXPECT_STREQ(multiplayer_settings.iwad_file, c.iwad_file);
        EXPECT_STREQ(ChosenIwad().wad_name, c.iwad_file);
        for (const std::string &text : c.box) {
            EXPECT_TRUE(Shown(text)) << text << "\n" << Screen();
        }
        if (c.box.empty()) {
            EXPECT_EQ(TS_GetActiveWindow(), join);
        } else {
            EXPECT_NE(TS_GetActiveWindow(), join);
            EXPECT_NE(TS_GetActiveWindow(), list);
            Press(SDL_SCANCODE_ESCAPE);  // the message box
        }
        EXPECT_EQ(TS_GetActiveWindow(), c.list_open ? list : join);
        if (!c.list_open) {
            // The join window shows the address (and the file) it will connect with.
            EXPECT_TRUE(Shown(std::string("Connect to address:    ") + c.address)) << Screen();
        }
    }
}

}  // namespace
