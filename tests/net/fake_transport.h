#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "i_timer.h"
#include "net_defs.h"
#include "net_packet.h"

// A transport module for the query engine that records what is sent and delivers what a
// test queues, with named addresses, together with a clock the test advances.
namespace tamber_test {

struct SentPacket {
    std::string to;  // the address name, or "*" for the broadcast
    std::string bytes;
    int time;  // the test clock when it was sent
};

struct IncomingPacket {
    std::string from;  // "" for a packet without sender
    std::string bytes;
};

class FakeTransport {
  public:
    // Starts the fake clock at start ticks and points the engine's clock at it.
    static void Install(std::uint32_t start_ticks = 1000) {
        ticks = start_ticks;
        base = start_ticks;
        I_SetTicksFunction(Ticks);
    }

    // The engine's clock reading (ms since its first use, which the tests make at once).
    static int Now() { return static_cast<int>(ticks - base); }
    static void SetNow(int ms) { ticks = base + static_cast<std::uint32_t>(ms); }
    // Makes the engine's clock read offset ms (wrapping as it does) where the test's clock
    // reads 0. Before the engine's first reading.
    static void OffsetEngineClock(std::uint32_t offset) {
        ticks = base - offset;
        I_TimeMs();
        ticks = base;
    }

    // Names that resolve; every other name does not. A lookup of a slow name runs until
    // the name leaves the set.
    static inline std::set<std::string> resolvable;
    static inline std::set<std::string> slow;
    static inline std::vector<SentPacket> sent;
    static inline std::deque<IncomingPacket> incoming;
    static inline std::vector<std::string> freed;  // names of addresses freed, in order
    static inline int init_calls = 0;
    static inline int close_calls = 0;
    // Names (or "*") whose packets are recorded but reported as not sent.
    static inline std::set<std::string> unsendable;
    // Lookups started and not yet finished or cancelled, by number.
    static inline std::map<int, std::string> lookups;
    static inline std::vector<std::string> cancelled;

    static void Deliver(const std::string &from, const std::string &bytes) {
        incoming.push_back({from, bytes});
    }

    // The live address object for a name (created when new, no reference).
    static NetAddress *Address(const std::string &name) {
        auto found = addresses.find(name);
        if (found != addresses.end()) {
            return found->second.get();
        }
        auto addr = std::make_unique<FakeAddress>();
        addr->module = &module;
        addr->refcount = 0;
        addr->name = name;
        addr->handle = &addr->name;
        NetAddress *result = addr.get();
        addresses.emplace(name, std::move(addr));
        return result;
    }

    static bool IsLive(const std::string &name) { return addresses.count(name) != 0; }
    static int RefCount(const std::string &name) { return addresses.at(name)->refcount; }

    static const std::string &NameOf(NetAddress *addr) { return *static_cast<std::string *>(addr->handle); }

    static NetModule module;

  private:
    static inline std::uint32_t ticks = 0;
    static inline std::uint32_t base = 0;
    struct FakeAddress : NetAddress {
        std::string name;
    };
    static inline std::map<std::string, std::unique_ptr<FakeAddress>> addresses;

    static std::uint32_t Ticks() { return ticks; }

    static bool InitClient() {
        ++init_calls;
        return true;
    }

    static void Close() { ++close_calls; }

    static bool Send(NetAddress *addr, NetPacket *packet) {
        std::string to = addr == &net_broadcast_address ? "*" : NameOf(addr);
        EXPECT_TRUE(to == "*" || addr->refcount > 0) << "sent to an address nobody holds: " << to;
        sent.push_back({to, std::string(reinterpret_cast<char *>(packet->bytes), packet->length), Now()});
        return unsendable.count(to) == 0;
    }

    static bool Receive(NetAddress **addr, NetPacket **packet) {
        if (incoming.empty()) {
            return false;
        }
        IncomingPacket next = incoming.front();
        incoming.pop_front();
        NetPacket *result = NET_PacketNew(static_cast<unsigned int>(next.bytes.size()));
        std::memcpy(result->bytes, next.bytes.data(), next.bytes.size());
        result->length = static_cast<unsigned int>(next.bytes.size());
        *packet = result;
        *addr = next.from.empty() ? nullptr : Address(next.from);
        return true;
    }

    static void Text(NetAddress *addr, char *buffer, int size) {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", NameOf(addr).c_str());
    }

    static void Free(NetAddress *addr) {
        const std::string name = NameOf(addr);
        freed.push_back(name);
        addresses.erase(name);
    }

    static int StartLookup(const char *text) {
        static int last = 0;
        lookups[++last] = text;
        return last;
    }

    static bool FinishLookup(int lookup, NetAddress **addr) {
        const std::string name = lookups.at(lookup);
        if (slow.count(name) != 0) {
            return false;
        }
        lookups.erase(lookup);
        *addr = resolvable.count(name) != 0 ? Address(name) : nullptr;
        return true;
    }

    static void CancelLookup(int lookup) {
        cancelled.push_back(lookups.at(lookup));
        lookups.erase(lookup);
    }
};

inline NetModule FakeTransport::module = {
    .init_client = InitClient,
    .init_server = InitClient,
    .close = Close,
    .send_packet = Send,
    .recv_packet = Receive,
    .address_text = Text,
    .free_address = Free,
    .start_lookup = StartLookup,
    .finish_lookup = FinishLookup,
    .cancel_lookup = CancelLookup,
};

}  // namespace tamber_test
