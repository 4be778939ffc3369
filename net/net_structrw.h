#pragma once

#include <string>

#include "net_packet.h"

// Packet types (the first 16 bits of every packet) used while querying servers.
enum : unsigned int {
    NET_MASTER_PACKET_TYPE_QUERY = 2,            // to the master server: list query
    NET_MASTER_PACKET_TYPE_QUERY_RESPONSE = 3,   // from the master server: address strings
    NET_MASTER_PACKET_TYPE_QUERY_FOLLOWUP = 11,  // to the master server after every list query
    NET_PACKET_TYPE_QUERY = 13,                  // to a game server or broadcast
    NET_PACKET_TYPE_QUERY_RESPONSE = 14,         // from a game server: ServerQueryData
};

// Protocol values: indexes into protocol_names, and the value for a protocol we do not know.
enum : int {
    NET_PROTOCOL_ZARN_0 = 0,
    NET_PROTOCOL_UNKNOWN = 2,
};

inline constexpr const char *protocol_names[] = {"LARKSPIRE_ZARN_0"};

// A game server's answer to a query. The texts are copies, already filtered to
// printable ASCII and line feeds.
struct ServerQueryData {
    std::string version;
    int server_state = 0;  // 0 while waiting for players, non-zero once a game runs
    int players = 0;
    int max_players = 0;
    int mode = 0;     // GameMode
    int mission = 0;  // GameMission
    std::string description;
    int protocol = NET_PROTOCOL_UNKNOWN;  // NET_PROTOCOL_ZARN_0 when the server offers it
};

// An 8-bit count and that many protocol names: NET_PROTOCOL_ZARN_0 when one of them is
// the known name and none is missing, else NET_PROTOCOL_UNKNOWN.
int NET_PacketReadProtocolList(NetPacket *packet);

// Reads a query answer (after its type). False when the version, one of the five bytes or
// the description is missing; a bad protocol list only gives NET_PROTOCOL_UNKNOWN.
bool NET_PacketReadQueryData(NetPacket *packet, ServerQueryData *data);

// Writes the protocol's name as a string; a protocol without a name is fatal.
void NET_WriteProtocol(NetPacket *packet, int protocol);
