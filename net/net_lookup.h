#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Host-name lookups (IPv4) that never make the caller wait for a name server: a dotted
// address (or an empty name) is settled at once, a host name by a small pool of worker
// threads that only call getaddrinfo, so that one slow name does not hold up the others.
// The program never waits for a worker, not even when it ends.

// Wanted lookups running at once, at most; abandoned ones that run out do not count.
inline constexpr int NET_LOOKUP_WORKERS = 8;

enum : int { NET_LOOKUP_RUNNING, NET_LOOKUP_FOUND, NET_LOOKUP_NOT_FOUND };

// One lookup, shared with the workers. Whoever settles it writes host before outcome.
struct NetHostLookup {
    std::string host_name;
    void (*when_settled)();  // called on a worker's thread once it has settled the lookup
    bool abandoned = false;  // guarded by the pool's lock
    std::atomic<int> outcome = NET_LOOKUP_RUNNING;
    std::uint32_t host = 0;  // network byte order
};

// Starts looking up host_name; when_settled may be null.
std::shared_ptr<NetHostLookup> NET_StartHostLookup(const std::string &host_name, void (*when_settled)());

// NET_LOOKUP_RUNNING, NET_LOOKUP_FOUND (with *host set, network byte order) or
// NET_LOOKUP_NOT_FOUND.
int NET_HostLookupOutcome(const NetHostLookup &lookup, std::uint32_t *host);

// The result is no longer wanted: a lookup no worker has begun never reaches the name
// server; one already begun runs out unseen (it is not waited for, and when_settled is
// not called).
void NET_AbandonHostLookup(NetHostLookup &lookup);

// Lookups a worker is resolving at this moment, for diagnostics.
int NET_HostLookupsResolving();
