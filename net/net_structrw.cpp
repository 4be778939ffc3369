/*
 * Reads a server's query answer from a packet and carries protocols as names from protocol_names
 * rather than as numbers, so an unfamiliar name is passed over when reading.
 */
#include "net_structrw.h"

#include <cstring>
#include <iterator>

#include "i_system.h"

namespace {

// Follows the size of protocol_names, so a name added there also widens the range
// NET_WriteProtocol accepts.
constexpr int NUM_PROTOCOLS = static_cast<int>(std::size(protocol_names));

}  // namespace

int NET_PacketReadProtocolList(NetPacket *packet) {
    unsigned int count;
    if (!NET_PacketReadU8(packet, &count) || count == 0) {
        return NET_PROTOCOL_UNKNOWN;
    }
    int result = NET_PROTOCOL_UNKNOWN;
    // Reading goes on after a match so that the whole list is checked: a count of 3 followed by
    // only two names gives NET_PROTOCOL_UNKNOWN.
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = NET_PacketReadString(packet);
        if (name == nullptr) {
            // A list cut short is not trusted, even when an earlier name matched.
            return NET_PROTOCOL_UNKNOWN;
        }
        if (std::strcmp(name, protocol_names[NET_PROTOCOL_ZARN_0]) == 0) {
            result = NET_PROTOCOL_ZARN_0;
        }
    }
    return result;
}

// Fills data only after the required fields have been read, so a false return leaves it unchanged.
bool NET_PacketReadQueryData(NetPacket *packet, ServerQueryData *data) {
    const char *version = NET_PacketReadSafeString(packet);
    if (version == nullptr) {
        return false;
    }
    unsigned int server_state, players, max_players, mode, mission;
    // The chain runs left to right, so its order is the order of the bytes in the packet.
    if (!NET_PacketReadU8(packet, &server_state) || !NET_PacketReadU8(packet, &players) ||
        !NET_PacketReadU8(packet, &max_players) || !NET_PacketReadU8(packet, &mode) ||
        !NET_PacketReadU8(packet, &mission)) {
        return false;
    }
    const char *description = NET_PacketReadSafeString(packet);
    if (description == nullptr) {
        return false;
    }
    data->version = version;
    data->server_state = static_cast<int>(server_state);
    data->players = static_cast<int>(players);
    data->max_players = static_cast<int>(max_players);
    data->mode = static_cast<int>(mode);
    data->mission = static_cast<int>(mission);
    data->description = description;
    // A missing or broken list does not fail the answer; only its protocol stays unknown.
    data->protocol = NET_PacketReadProtocolList(packet);
    return true;
}

void NET_WriteProtocol(NetPacket *packet, int protocol) {
    if (protocol < 0 || protocol >= NUM_PROTOCOLS) {
        I_Error("NET_WriteProtocol: protocol %d missing from protocol_names list; please add it.", protocol);
    }
    NET_PacketWriteString(packet, protocol_names[protocol]);
}
