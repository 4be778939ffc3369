#pragma once

#include <cstddef>
#include <string>

#include "net_defs.h"
#include "net_structrw.h"

// Who an entry stands for.
enum : int {
    QUERY_TARGET_SERVER = 0,
    QUERY_TARGET_MASTER = 1,
    QUERY_TARGET_BROADCAST = 2,
};

// Where an entry is in its search.
enum : int {
    QUERY_TARGET_QUEUED = 0,       // not yet queried
    QUERY_TARGET_QUERIED = 1,      // waiting for an answer
    QUERY_TARGET_RESPONDED = 2,    // answered
    QUERY_TARGET_NO_RESPONSE = 3,  // gave up
};

inline constexpr int QUERY_SEND_SPACING_MS = 50;
inline constexpr int QUERY_RESEND_MS = 2000;  // resend when more than this has passed
inline constexpr int QUERY_MAX_ATTEMPTS = 3;
// Servers one search may hold besides the master's or the broadcast's own entry, far above
// any real network or master list; further addresses are ignored, so forged answers and
// lists cannot grow the search without bound.
inline constexpr std::size_t QUERY_MAX_SERVERS = 1024;
// Received packets one step handles at most, so that a flood cannot hold up the caller;
// what is left waits for the next step.
inline constexpr int QUERY_MAX_PACKETS_PER_STEP = 256;

// The master server's text address when TAMBER_MASTER_SERVER is not set.
inline constexpr const char DEFAULT_MASTER_SERVER[] = "master.tamber-zarn.example:2342";

// One party being queried.
struct QueryEntry {
    int kind;
    int state;
    NetAddress *address;   // one reference held by the entry; nullptr for the broadcast
    ServerQueryData data;  // the answer (servers only)
    int ping;              // ms from the last query to the answer
    int query_time;        // clock when the last query was sent
    int attempts;
};

// Called once for each server that answers; data is valid only during the call.
using NetQueryCallback = void (*)(NetAddress *addr, const ServerQueryData *data, int ping, void *user_data);

// Points the engine at another transport module (a test's fake) instead of the SDL
// module; takes effect when the engine first creates its context.
void NET_QuerySetModule(NetModule *module);

// The master server's text address: TAMBER_MASTER_SERVER ("host" or "host:port", port
// 2342 when not given) or DEFAULT_MASTER_SERVER.
std::string NET_MasterServerAddress();

// Starts a search of the local network by broadcast.
void NET_QueryLocalNetwork();

// Starts a search through the master server. False, after a warning on stderr, when its
// address does not resolve at once; the search is then already over. A host name is looked
// up while the steps run, and when it does not resolve the first step after the lookup
// gives the same warning and ends the search.
bool NET_MasterQuery();

// One step of the search: take the names whose lookup has ended, expire silent entries,
// send at most one query, handle the received packets (at most
// QUERY_MAX_PACKETS_PER_STEP). Never waits. True while a lookup runs or any entry is
// still waiting to be queried or answered; the step that finds the search over stops it
// (NET_StopQueries), and later steps do nothing.
bool NET_QueryStep(NetQueryCallback callback, void *user_data);

// Milliseconds until a step has something to do by the clock (a query to send, an entry
// to give up), 0 when the last step left packets waiting; -1 when only an arriving packet
// or the end of a lookup can bring work (the SDL transport wakes the event loop for both).
int NET_QueryNextStepDelay();

// Opens the transport, discards every entry and abandons the lookups: a new search starts.
void NET_ResetQueries();

// Ends the search: abandons its lookups (none of them is waited for) and closes the
// transport, so that nothing is received until the next search. The entries stay.
void NET_StopQueries();

// The entry for this address (the broadcast entry for nullptr); with create, a new
// server entry when there is none and the search holds fewer than QUERY_MAX_SERVERS
// servers (else nullptr). The pointer is valid until the next entry is added.
QueryEntry *NET_FindQueryEntry(NetAddress *addr, bool create);

// The entries of the current search in creation order (valid until the next entry is added).
int NET_NumQueryEntries();
const QueryEntry *NET_QueryEntryAt(int index);
