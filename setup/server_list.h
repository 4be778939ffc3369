#pragma once

struct NetAddress;
struct ServerQueryData;
struct TS_Widget;

// The list of game servers found for the join window, filled while the search runs.
// One list window at a time.

enum ServerListKind {
    SERVER_LIST_LOCAL_NETWORK = 0,  // broadcast: "Find LAN server"
    SERVER_LIST_INTERNET = 1,       // the master server's list: "Find Internet server"
};

// Starts the search and opens its window; the event loop's periodic step advances the
// search, when the engine next has something to send or an answer arrives, until it is
// over or the window is closed.
void OpenServerListDialog(ServerListKind kind);

// The periodic step (user data: the list's table): one query step, then the next one is
// set for the engine's next scheduled send; once the search is over, the step removes
// itself and says so when nobody answered.
void PollServerList(void *table);

// The query engine's callback: one row of ping, address button and player count with
// description for a server that speaks our protocol.
void AddServerRow(NetAddress *addr, const ServerQueryData *data, int ping, void *table);

// A row's address button: copies the address into the join window's field and picks
// the data file of the server's game, then closes the list.
void SelectServer(TS_Widget *button, void *row_data);
