#include "net_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Threads at most: an abandoned lookup cannot be stopped, and while it runs out a worker
// more lets the wanted ones go on.
constexpr int MAX_WORKER_THREADS = 4 * NET_LOOKUP_WORKERS;

// The lookups waiting for a worker, and the workers; shared with the workers, which may
// still be inside getaddrinfo when the program ends.
struct LookupPool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<NetHostLookup>> waiting;
    int workers = 0;
    int idle = 0;                 // workers waiting for a lookup
    int resolving = 0;            // workers inside getaddrinfo
    int abandoned_resolving = 0;  // of those, lookups nobody wants any more

    // A waiting lookup may begin: fewer than NET_LOOKUP_WORKERS wanted ones run.
    bool MayBegin() const { return !waiting.empty() && resolving - abandoned_resolving < NET_LOOKUP_WORKERS; }
};

std::shared_ptr<LookupPool> lookup_pool = std::make_shared<LookupPool>();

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

void LookupWorker(std::shared_ptr<LookupPool> pool) {
    for (;;) {
        std::shared_ptr<NetHostLookup> lookup;
        {
            std::unique_lock lock(pool->mutex);
            ++pool->idle;
            pool->wake.wait(lock, [&] { return pool->MayBegin(); });
            --pool->idle;
            lookup = std::move(pool->waiting.front());
            pool->waiting.pop_front();
            ++pool->resolving;
        }
        std::uint32_t host = 0;
        const bool found = ResolveIPv4(lookup->host_name.c_str(), 0, &host);
        bool wanted;
        {
            // Under the lock, so that an abandonment sees it either running or settled.
            std::lock_guard lock(pool->mutex);
            Settle(lookup.get(), found, host);
            --pool->resolving;
            wanted = !lookup->abandoned;
            pool->abandoned_resolving -= wanted ? 0 : 1;
        }
        pool->wake.notify_one();  // room for a waiting lookup
        if (wanted && lookup->when_settled != nullptr) {
            lookup->when_settled();
        }
    }
}

void QueueForWorker(std::shared_ptr<NetHostLookup> lookup) {
    bool more_workers;
    {
        std::lock_guard lock(lookup_pool->mutex);
        lookup_pool->waiting.push_back(std::move(lookup));
        more_workers = lookup_pool->MayBegin() &&
                       static_cast<int>(lookup_pool->waiting.size()) > lookup_pool->idle &&
                       lookup_pool->workers < MAX_WORKER_THREADS;
        if (more_workers) {
            ++lookup_pool->workers;
        }
    }
    lookup_pool->wake.notify_one();
    if (more_workers) {
        std::thread(LookupWorker, lookup_pool).detach();
    }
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
    std::lock_guard lock(lookup_pool->mutex);
    if (lookup.abandoned) {
        return;
    }
    lookup.abandoned = true;
    std::deque<std::shared_ptr<NetHostLookup>> &waiting = lookup_pool->waiting;
    const auto queued =
        std::find_if(waiting.begin(), waiting.end(),
                     [&](const std::shared_ptr<NetHostLookup> &w) { return w.get() == &lookup; });
    if (queued != waiting.end()) {
        waiting.erase(queued);
    } else if (lookup.outcome.load(std::memory_order_acquire) == NET_LOOKUP_RUNNING) {
        // A worker runs it out; the room it leaves is taken at the next lookup's start or end.
        ++lookup_pool->abandoned_resolving;
    }
}

int NET_HostLookupsResolving() {
    std::lock_guard lock(lookup_pool->mutex);
    return lookup_pool->resolving;
}
