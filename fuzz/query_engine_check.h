#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "i_timer.h"
#include "net_defs.h"
#include "net_packet.h"
#include "net_query.h"

// Runs one whole search of the query engine on packets taken from arbitrary bytes and
// checks what must hold for any input. The first byte chooses a master or a local
// search; then each record is a sender byte (low 3 bits: 0 the master, 1-4 servers
// "a".."d", 5 a stranger, 6 no sender; the rest: clock advance in steps of 37 ms),
// a length byte and that many packet bytes. Calls fail(reason) on a broken rule.
namespace query_engine_check {

struct Party {
    const char *name;
    NetAddress address;
};

inline Party parties[] = {
    {"master.tamber-zarn.example:2342", {}}, {"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}, {"stranger", {}}};
inline std::deque<std::pair<NetAddress *, std::string>> waiting;
inline std::uint32_t ticks = 1;  // only ever grows, also across inputs
inline int frees = 0;

inline std::uint32_t Ticks() {
    return ticks;
}

inline bool InitClient() {
    return true;
}
inline bool Send(NetAddress *, NetPacket *) {
    return true;
}

inline bool Receive(NetAddress **addr, NetPacket **packet) {
    if (waiting.empty()) {
        return false;
    }
    const auto &[from, bytes] = waiting.front();
    NetPacket *result = NET_PacketNew(static_cast<unsigned int>(bytes.size()));
    if (!bytes.empty()) {
        std::memcpy(result->bytes, bytes.data(), bytes.size());
    }
    result->length = static_cast<unsigned int>(bytes.size());
    *addr = from;
    *packet = result;
    waiting.pop_front();
    return true;
}

inline void Text(NetAddress *, char *buffer, int size) {
    if (size > 0) {
        buffer[0] = '\0';
    }
}

inline void Free(NetAddress *) {
    ++frees;
}  // the parties are static; count instead

// Lookups are settled at once: the lookup's number is the party's index + 1, or 0.
inline int StartLookup(const char *text) {
    for (std::size_t i = 0; i < std::size(parties); ++i) {
        if (std::strcmp(parties[i].name, text) == 0) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

inline bool FinishLookup(int lookup, NetAddress **addr) {
    *addr = lookup > 0 ? &parties[lookup - 1].address : nullptr;
    return true;
}

inline void CancelLookup(int) {}

inline NetModule module = {
    .init_client = InitClient,
    .init_server = InitClient,
    .close = nullptr,
    .send_packet = Send,
    .recv_packet = Receive,
    .address_text = Text,
    .free_address = Free,
    .start_lookup = StartLookup,
    .finish_lookup = FinishLookup,
    .cancel_lookup = CancelLookup,
};

inline void Ignore(NetAddress *, const ServerQueryData *, int, void *) {}

template <typename Fail>
void Run(const std::uint8_t *data, std::size_t size, Fail fail) {
    static bool installed = false;
    if (!installed) {
        for (Party &party : parties) {
            party.address.module = &module;
        }
        NET_QuerySetModule(&module);
        I_SetTicksFunction(Ticks);
        // The engine's clock starts a minute before it passes 2^31 ms, so that the first
        // searches run across the wrap.
        I_TimeMs();
        ticks += 0x80000000u - 60000;
        installed = true;
    }
    waiting.clear();
    if (size == 0) {
        return;
    }
    if (data[0] % 2 == 0) {
        if (!NET_MasterQuery()) {
            fail("the master did not resolve");
        }
    } else {
        NET_QueryLocalNetwork();
    }

    std::size_t pos = 1;
    while (pos + 2 <= size) {
        const std::uint8_t sender = data[pos];
        const std::size_t length = data[pos + 1];
        pos += 2;
        const std::size_t take = length < size - pos ? length : size - pos;
        const std::string bytes(reinterpret_cast<const char *>(data + pos), take);
        pos += take;
        const int who = sender & 7;
        NetAddress *from = who <= 5 ? &parties[who].address : nullptr;
        waiting.emplace_back(from, bytes);
        ticks += (sender >> 3) * 37u;
        NET_QueryStep(Ignore, nullptr);
    }

    // Without further packets every search ends: each entry answers or gives up.
    bool pending = true;
    for (int step = 0; step < 2000 && pending; ++step) {
        ticks += 10;
        pending = NET_QueryStep(Ignore, nullptr);
    }
    if (pending) {
        fail("the search did not end");
    }
    for (int i = 0; i < NET_NumQueryEntries(); ++i) {
        const QueryEntry *entry = NET_QueryEntryAt(i);
        if (entry->state != QUERY_TARGET_RESPONDED && entry->state != QUERY_TARGET_NO_RESPONSE) {
            fail("an entry is still waiting");
        }
        if ((entry->address == nullptr) != (entry->kind == QUERY_TARGET_BROADCAST)) {
            fail("only the broadcast entry may lack an address");
        }
        if (entry->address != nullptr && entry->address->refcount < 1) {
            fail("an entry holds an address without a reference");
        }
        if (entry->attempts > QUERY_MAX_ATTEMPTS) {
            fail("an entry was queried too often");
        }
    }
    for (const Party &party : parties) {
        if (party.address.refcount < 0) {
            fail("an address was released too often");
        }
    }
}

}  // namespace query_engine_check
