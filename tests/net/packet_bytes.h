/*
 * Converts between byte strings and NetPacket objects for tests; PacketPtr owns the packet and
 * frees it through NET_PacketFree.
 */
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "net_packet.h"

namespace tamber_test {

struct PacketDeleter {
    void operator()(NetPacket *packet) const { NET_PacketFree(packet); }
};
using PacketPtr = std::unique_ptr<NetPacket, PacketDeleter>;

// A packet holding exactly these bytes, read position 0.
inline PacketPtr PacketFromBytes(std::string_view bytes) {
    PacketPtr packet(NET_PacketNew(static_cast<unsigned int>(bytes.size())));
    // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
    if (!bytes.empty()) {
        std::memcpy(packet->bytes, bytes.data(), bytes.size());
    }
    packet->length = static_cast<unsigned int>(bytes.size());
    return packet;
}

// The bytes in use.
inline std::string PacketBytes(const NetPacket *packet) {
    // Passing the length keeps embedded NULs, such as the first byte of "\x00\x0E".
    return std::string(reinterpret_cast<const char *>(packet->bytes), packet->length);
}

}  // namespace tamber_test
