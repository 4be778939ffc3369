// The server query engine.
//
// Call flow: a search starts with NET_QueryLocalNetwork (one broadcast entry) or
// NET_MasterQuery (the master's name looked up, then one master entry); the caller then
// runs NET_QueryStep repeatedly, and each step makes four passes:
//   1. Lookups: names whose lookup has ended become entries (the master's, or a listed
//      server's) in the order of the list; a name that does not resolve is skipped.
//   2. Expire: entries queried QUERY_MAX_ATTEMPTS times and silent for longer than
//      QUERY_RESEND_MS give up.
//   3. Send: when QUERY_SEND_SPACING_MS have passed since the last send, the first
//      entry that is queued, or waiting longer than QUERY_RESEND_MS, is queried; an
//      entry whose query cannot be sent gives up.
//   4. Receive: the waiting packets in the order they came, up to
//      QUERY_MAX_PACKETS_PER_STEP. Each list from the master adds server entries; a
//      server's answer completes its entry (or creates one while a broadcast is
//      outstanding) and goes to the callback. Everything else is dropped.
// The search is over when no lookup runs and every entry has answered or given up; the
// step that finds it over closes the transport, as NET_StopQueries does. It holds at most
// QUERY_MAX_SERVERS server entries; addresses beyond them are ignored.
#include "net_query.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

#include "i_timer.h"
#include "m_misc.h"
#include "net_io.h"
#include "net_sdl.h"

namespace {

NetModule *query_module = &net_sdl_module;
NetContext *query_context = nullptr;
std::vector<QueryEntry> entries;
std::unordered_map<const NetAddress *, std::size_t> entry_of_address;
std::size_t server_entries = 0;
// Between the start of a search and its end (or NET_StopQueries); the transport is open.
bool searching = false;
// The master's name while it is looked up, and the listed names still looked up, in
// the order of the list.
std::optional<NetLookup> master_lookup;
std::vector<NetLookup> server_lookups;

// Kept across searches, so a new search also waits out the spacing.
int last_query_time = 0;
// The last step stopped at its bound of packets: more may be waiting.
bool packets_left = false;

// Milliseconds from one clock reading to a later one, also across the clock's wrap.
int MsSince(int earlier, int now) {
    return static_cast<int>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(earlier));
}

// False when the packet could not be sent.
bool SendTypeOnly(NetAddress *addr, unsigned int type, bool broadcast) {
    NetPacket *packet = NET_PacketNew(0);
    NET_PacketWriteU16(packet, type);
    const bool sent =
        broadcast ? NET_BroadcastInContext(query_context, packet) : NET_SendToAddress(addr, packet);
    NET_PacketFree(packet);
    return sent;
}

bool SendQuery(const QueryEntry &entry) {
    switch (entry.kind) {
        case QUERY_TARGET_MASTER:
            return SendTypeOnly(entry.address, NET_MASTER_PACKET_TYPE_QUERY, false) &&
                   SendTypeOnly(entry.address, NET_MASTER_PACKET_TYPE_QUERY_FOLLOWUP, false);
        case QUERY_TARGET_BROADCAST:
            return SendTypeOnly(nullptr, NET_PACKET_TYPE_QUERY, true);
        default:
            return SendTypeOnly(entry.address, NET_PACKET_TYPE_QUERY, false);
    }
}

void ExpireEntries() {
    const int now = I_TimeMs();
    for (QueryEntry &entry : entries) {
        if (entry.state == QUERY_TARGET_QUERIED && entry.attempts >= QUERY_MAX_ATTEMPTS &&
            MsSince(entry.query_time, now) > QUERY_RESEND_MS) {
            entry.state = QUERY_TARGET_NO_RESPONSE;
            if (entry.kind == QUERY_TARGET_MASTER) {
                std::fputs("NET_MasterQuery: no response from master server.\n", stderr);
            }
        }
    }
}

void SendNextQuery() {
    const int now = I_TimeMs();
    if (MsSince(last_query_time, now) < QUERY_SEND_SPACING_MS) {
        return;
    }
    for (QueryEntry &entry : entries) {
        const bool due =
            entry.state == QUERY_TARGET_QUEUED ||
            (entry.state == QUERY_TARGET_QUERIED && MsSince(entry.query_time, now) > QUERY_RESEND_MS);
        if (due) {
            // A query that cannot leave (no route, a bad port) will never be answered.
            entry.state = SendQuery(entry) ? QUERY_TARGET_QUERIED : QUERY_TARGET_NO_RESPONSE;
            ++entry.attempts;
            entry.query_time = now;
            last_query_time = now;
            return;
        }
    }
}

void AddEntry(int kind, NetAddress *addr) {
    QueryEntry entry{};
    entry.kind = kind;
    entry.state = QUERY_TARGET_QUEUED;
    entry.address = addr;
    NET_RetainAddress(addr);
    entry_of_address.emplace(addr, entries.size());
    entries.push_back(entry);
    server_entries += kind == QUERY_TARGET_SERVER ? 1 : 0;
}

// Takes the reference from a lookup; nothing for nullptr.
void AddServerEntry(NetAddress *addr) {
    if (addr != nullptr) {
        NET_FindQueryEntry(addr, true);
        NET_DropAddress(addr);
    }
}

void FinishMasterLookup() {
    NetAddress *addr;
    if (!master_lookup.has_value() || !NET_FinishLookupInContext(&*master_lookup, &addr)) {
        return;
    }
    if (addr == nullptr) {
        std::fprintf(stderr, "Warning: Failed to resolve address for master server: %s\n",
                     master_lookup->text.c_str());
    } else {
        AddEntry(QUERY_TARGET_MASTER, addr);
        NET_DropAddress(addr);
    }
    master_lookup.reset();
}

// Names whose lookup has ended become entries, in the order of the list.
void FinishServerLookups() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < server_lookups.size(); ++i) {
        NetAddress *addr;
        if (NET_FinishLookupInContext(&server_lookups[i], &addr)) {
            AddServerEntry(addr);
        } else {
            if (kept != i) {
                server_lookups[kept] = std::move(server_lookups[i]);
            }
            ++kept;
        }
    }
    server_lookups.resize(kept);
}

// A list from the master: every address that resolves becomes a server entry, once.
// Names that need a name server join the entries when their lookup ends; while they are
// looked up they count towards the servers a search may hold.
void ReadMasterList(NetAddress *master_address, NetPacket *packet) {
    const char *text;
    while (server_entries + server_lookups.size() < QUERY_MAX_SERVERS &&
           (text = NET_PacketReadString(packet)) != nullptr) {
        NetLookup lookup = NET_StartLookupInContext(query_context, text);
        NetAddress *addr;
        if (NET_FinishLookupInContext(&lookup, &addr)) {
            AddServerEntry(addr);
        } else {
            server_lookups.push_back(std::move(lookup));
        }
    }
    // Entries may have moved while the list added to them; the master is found again.
    NET_FindQueryEntry(master_address, false)->state = QUERY_TARGET_RESPONDED;
}

// received: the clock when the packet was taken from the transport.
void HandleServerAnswer(NetAddress *addr, NetPacket *packet, int received, NetQueryCallback callback,
                        void *user_data) {
    unsigned int type;
    ServerQueryData data;
    if (!NET_PacketReadU16(packet, &type) || type != NET_PACKET_TYPE_QUERY_RESPONSE ||
        !NET_PacketReadQueryData(packet, &data)) {
        return;
    }
    QueryEntry *entry = NET_FindQueryEntry(addr, false);
    if (entry != nullptr) {
        if (entry->state == QUERY_TARGET_RESPONDED) {
            return;  // a repeated answer
        }
    } else {
        // Not queried by us: welcome only while a broadcast is outstanding.
        const QueryEntry *broadcast = NET_FindQueryEntry(nullptr, false);
        if (broadcast == nullptr || broadcast->state != QUERY_TARGET_QUERIED) {
            return;
        }
        const int broadcast_time = broadcast->query_time;
        entry = NET_FindQueryEntry(addr, true);
        if (entry == nullptr) {
            return;  // the search holds all the entries it may
        }
        entry->state = QUERY_TARGET_QUERIED;
        entry->query_time = broadcast_time;
    }
    entry->state = QUERY_TARGET_RESPONDED;
    entry->data = data;
    entry->ping = MsSince(entry->query_time, received);
    // The callback gets its own copy: it may start a new search, which discards the entries.
    const int ping = entry->ping;
    if (callback != nullptr) {
        callback(addr, &data, ping, user_data);
    }
}

// False when no packet was waiting.
bool ReceiveOnePacket(NetQueryCallback callback, void *user_data) {
    NetAddress *addr;
    NetPacket *packet;
    if (!NET_ReceiveInContext(query_context, &addr, &packet)) {
        return false;
    }
    const int received = I_TimeMs();
    // A packet without a sender could only be matched to the broadcast entry; drop it.
    if (addr != nullptr) {
        QueryEntry *entry = NET_FindQueryEntry(addr, false);
        if (entry != nullptr && entry->kind == QUERY_TARGET_MASTER) {
            // A long list comes in several datagrams: each adds its servers.
            unsigned int type;
            if (NET_PacketReadU16(packet, &type) && type == NET_MASTER_PACKET_TYPE_QUERY_RESPONSE) {
                ReadMasterList(addr, packet);
            }
        } else {
            HandleServerAnswer(addr, packet, received, callback, user_data);
        }
    }
    NET_DropAddress(addr);
    NET_PacketFree(packet);
    return true;
}

// Latest first: those still queued go before the room that the running ones leave could
// let one of them begin.
void AbandonLookups() {
    for (auto lookup = server_lookups.rbegin(); lookup != server_lookups.rend(); ++lookup) {
        NET_CancelLookupInContext(&*lookup);
    }
    server_lookups.clear();
    if (master_lookup.has_value()) {
        NET_CancelLookupInContext(&*master_lookup);
        master_lookup.reset();
    }
}

bool SearchPending() {
    if (master_lookup.has_value() || !server_lookups.empty()) {
        return true;
    }
    for (const QueryEntry &entry : entries) {
        if (entry.state == QUERY_TARGET_QUEUED || entry.state == QUERY_TARGET_QUERIED) {
            return true;
        }
    }
    return false;
}

void ReceivePackets(NetQueryCallback callback, void *user_data) {
    int handled = 0;
    while (handled < QUERY_MAX_PACKETS_PER_STEP && ReceiveOnePacket(callback, user_data)) {
        ++handled;
    }
    packets_left = handled == QUERY_MAX_PACKETS_PER_STEP;
}

}  // namespace

void NET_QuerySetModule(NetModule *module) {
    query_module = module != nullptr ? module : &net_sdl_module;
}

std::string NET_MasterServerAddress() {
    const std::optional<std::string> setting = M_EnvLookup("TAMBER_MASTER_SERVER");
    if (!setting.has_value() || setting->empty()) {
        return DEFAULT_MASTER_SERVER;
    }
    if (setting->find(':') == std::string::npos) {
        return *setting + ":2342";
    }
    return *setting;
}

void NET_ResetQueries() {
    if (query_context == nullptr) {
        query_context = NET_NewContext();
        NET_AddModule(query_context, query_module);
    }
    query_module->init_client();
    searching = true;
    packets_left = false;
    for (QueryEntry &entry : entries) {
        NET_DropAddress(entry.address);
    }
    entries.clear();
    entry_of_address.clear();
    server_entries = 0;
    AbandonLookups();
}

void NET_StopQueries() {
    if (!searching) {
        return;
    }
    searching = false;
    packets_left = false;
    AbandonLookups();
    if (query_module->close != nullptr) {
        query_module->close();
    }
}

void NET_QueryLocalNetwork() {
    NET_ResetQueries();
    AddEntry(QUERY_TARGET_BROADCAST, nullptr);
}

bool NET_MasterQuery() {
    NET_ResetQueries();
    master_lookup = NET_StartLookupInContext(query_context, NET_MasterServerAddress().c_str());
    FinishMasterLookup();
    return master_lookup.has_value() || !entries.empty();
}

bool NET_QueryStep(NetQueryCallback callback, void *user_data) {
    if (!searching) {
        return false;
    }
    FinishMasterLookup();
    FinishServerLookups();
    ExpireEntries();
    SendNextQuery();
    ReceivePackets(callback, user_data);
    // The callback may have started a new search.
    if (searching && !SearchPending()) {
        NET_StopQueries();
    }
    return searching;
}

int NET_QueryNextStepDelay() {
    if (!searching) {
        return -1;
    }
    if (packets_left) {
        return 0;
    }
    const int now = I_TimeMs();
    // Each in ms from now, so that the clock's wrap does not matter.
    const auto until = [now](int time, int wait) { return std::max(wait - MsSince(time, now), 0); };
    std::optional<int> due;
    const auto consider = [&due](int delay) { due = due.has_value() ? std::min(*due, delay) : delay; };
    const int next_send = until(last_query_time, QUERY_SEND_SPACING_MS);
    for (const QueryEntry &entry : entries) {
        if (entry.state == QUERY_TARGET_QUEUED) {
            consider(next_send);
        } else if (entry.state == QUERY_TARGET_QUERIED) {
            // Both a resend and giving up wait for more than QUERY_RESEND_MS of silence.
            const int silent = until(entry.query_time, QUERY_RESEND_MS + 1);
            consider(entry.attempts >= QUERY_MAX_ATTEMPTS ? silent : std::max(silent, next_send));
        }
    }
    return due.value_or(-1);
}

QueryEntry *NET_FindQueryEntry(NetAddress *addr, bool create) {
    const auto found = entry_of_address.find(addr);
    if (found != entry_of_address.end()) {
        return &entries[found->second];
    }
    // Only the broadcast entry has no address; a server entry always has one.
    if (!create || addr == nullptr || server_entries >= QUERY_MAX_SERVERS) {
        return nullptr;
    }
    AddEntry(QUERY_TARGET_SERVER, addr);
    return &entries.back();
}

int NET_NumQueryEntries() {
    return static_cast<int>(entries.size());
}

const QueryEntry *NET_QueryEntryAt(int index) {
    if (index < 0 || index >= NET_NumQueryEntries()) {
        return nullptr;
    }
    return &entries[static_cast<std::size_t>(index)];
}
