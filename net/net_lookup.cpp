/*
 * Resolves host names without blocking the caller. Starting a lookup settles empty names and
 * numeric addresses on the spot and queues the rest for one detached worker thread, created on
 * first need. The caller polls the shared lookup object for its outcome, which is published
 * atomically after the host.
 */
#include "net_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The worker's queue, shared with the worker, which may still be inside getaddrinfo
// when the program ends.
struct LookupQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<NetHostLookup>> waiting;
};

std::shared_ptr<LookupQueue> lookup_queue;

// The IPv4 address of a host; flags AI_NUMERICHOST never asks a name server.
bool ResolveIPv4(const char *host_name, int flags, std::uint32_t *host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = flags;
    addrinfo *found = nullptr;
    // On failure there is no result list to free; on success only the first entry is used, and
    // AF_INET makes it a sockaddr_in.
    if (getaddrinfo(host_name, nullptr, &hints, &found) != 0) {
        return false;
    }
    *host = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

void Settle(NetHostLookup *lookup, bool found, std::uint32_t host) {
    lookup->host = host;
    // The release store pairs with the acquire load in NET_HostLookupOutcome: a thread that sees
    // NET_LOOKUP_FOUND also sees the host written above.
    lookup->outcome.store(found ? NET_LOOKUP_FOUND : NET_LOOKUP_NOT_FOUND, std::memory_order_release);
}

void LookupWorker(std::shared_ptr<LookupQueue> queue) {
    for (;;) {
        std::shared_ptr<NetHostLookup> lookup;
        {
            // The lock covers only taking an entry, so queueing a name never waits for a running
            // getaddrinfo.
            std::unique_lock lock(queue->mutex);
            queue->wake.wait(lock, [&] { return !queue->waiting.empty(); });
            lookup = std::move(queue->waiting.front());
            queue->waiting.pop_front();
        }
        // A skipped lookup stays at NET_LOOKUP_RUNNING and its callback is not called. Abandoning
        // one after this test has no effect: it is still settled and reported.
        if (lookup->abandoned) {
            continue;
        }
        std::uint32_t host = 0;
        const bool found = ResolveIPv4(lookup->host_name.c_str(), 0, &host);
        Settle(lookup.get(), found, host);
        if (lookup->when_settled != nullptr) {
            lookup->when_settled();
        }
    }
}

void QueueForWorker(std::shared_ptr<NetHostLookup> lookup) {
    if (lookup_queue == nullptr) {
        lookup_queue = std::make_shared<LookupQueue>();
        // The thread gets its own shared_ptr, which keeps the mutex and queue alive even after the
        // global pointer is destroyed at exit.
        std::thread(LookupWorker, lookup_queue).detach();
    }
    {
        std::lock_guard lock(lookup_queue->mutex);
        lookup_queue->waiting.push_back(std::move(lookup));
    }
    lookup_queue->wake.notify_one();
}

}  // namespace

std::shared_ptr<NetHostLookup> NET_StartHostLookup(const std::string &host_name, void (*when_settled)()) {
    auto lookup = std::make_shared<NetHostLookup>();
    lookup->host_name = host_name;
    lookup->when_settled = when_settled;
    std::uint32_t host = 0;
    if (host_name.empty()) {
        Settle(lookup.get(), false, 0);
    } else if (ResolveIPv4(host_name.c_str(), AI_NUMERICHOST, &host)) {
        Settle(lookup.get(), true, host);
    } else {
        // Passing a copy leaves the lookup owned by both caller and worker, so either may let go
        // first.
        QueueForWorker(lookup);
    }
    return lookup;
}

int NET_HostLookupOutcome(const NetHostLookup &lookup, std::uint32_t *host) {
    const int outcome = lookup.outcome.load(std::memory_order_acquire);
    if (outcome == NET_LOOKUP_FOUND) {
        *host = lookup.host;
    }
    return outcome;
}

void NET_AbandonHostLookup(NetHostLookup &lookup) {
    lookup.abandoned = true;
}
