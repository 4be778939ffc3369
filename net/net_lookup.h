#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Host-name lookups (IPv4) that never make the caller wait for a name server: a dotted
// address (or an empty name) is settled at once, a host name by a worker thread that only
// calls getaddrinfo, one name after the other. The program never waits for the worker,
// not even when it ends.

enum : int { NET_LOOKUP_RUNNING, NET_LOOKUP_FOUND, NET_LOOKUP_NOT_FOUND };

// One lookup, shared with the worker. Whoever settles it writes host before outcome.
struct NetHostLookup {
    std::string host_name;
    void (*when_settled)();  // called on the worker's thread once it has settled the lookup
    std::atomic<bool> abandoned = false;
    std::atomic<int> outcome = NET_LOOKUP_RUNNING;
    std::uint32_t host = 0;  // network byte order
};

// Starts looking up host_name; when_settled may be null.
std::shared_ptr<NetHostLookup> NET_StartHostLookup(const std::string &host_name, void (*when_settled)());

// NET_LOOKUP_RUNNING, NET_LOOKUP_FOUND (with *host set, network byte order) or
// NET_LOOKUP_NOT_FOUND.
int NET_HostLookupOutcome(const NetHostLookup &lookup, std::uint32_t *host);

// Tells the worker that the result is no longer wanted; one it has not begun is skipped.
void NET_AbandonHostLookup(NetHostLookup &lookup);
