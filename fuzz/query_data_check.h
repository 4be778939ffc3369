#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net_packet.h"
#include "net_structrw.h"

// Reads one query answer from arbitrary bytes and checks what must hold for any input:
// reads stay inside the packet and accepted texts hold only printable ASCII and line
// feeds. Returns whether the answer was accepted; calls fail(reason) on a broken rule.
template <typename Fail>
bool CheckQueryData(const std::uint8_t *data, std::size_t size, Fail fail) {
    NetPacket *packet = NET_PacketNew(static_cast<unsigned int>(size));
    if (size > 0) {
        std::memcpy(packet->bytes, data, size);
    }
    packet->length = static_cast<unsigned int>(size);

    ServerQueryData result;
    const bool accepted = NET_PacketReadQueryData(packet, &result);
    if (packet->read_pos > packet->length) {
        fail("read position beyond the end");
    }
    if (accepted) {
        for (const std::string *text : {&result.version, &result.description}) {
            for (unsigned char c : *text) {
                if (!((c >= 0x20 && c <= 0x7e) || c == '\n')) {
                    fail("unfiltered byte in a text");
                }
            }
        }
        if (result.protocol != NET_PROTOCOL_ZARN_0 && result.protocol != NET_PROTOCOL_UNKNOWN) {
            fail("protocol value out of range");
        }
        if (result.players > 255 || result.max_players > 255 || result.mode > 255 || result.mission > 255) {
            fail("byte field out of range");
        }
    }
    NET_PacketFree(packet);
    return accepted;
}
