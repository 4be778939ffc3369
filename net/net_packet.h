#pragma once

#include <cstddef>
#include <cstdint>

// A growable byte buffer with a read position: everything that crosses the network.
// Integers are big-endian; strings are their bytes and a NUL, without a length.
struct NetPacket {
    std::uint8_t *bytes;
    unsigned int length;    // bytes in use
    unsigned int capacity;  // size of bytes
    unsigned int read_pos;
};

// A new empty packet whose buffer holds initial_size bytes (256 when 0); zone memory,
// released with NET_PacketFree.
NetPacket *NET_PacketNew(unsigned int initial_size);
void NET_PacketFree(NetPacket *packet);

// Writers append at length, doubling the buffer as often as needed.
void NET_PacketWriteU8(NetPacket *packet, unsigned int value);   // low 8 bits
void NET_PacketWriteU16(NetPacket *packet, unsigned int value);  // low 16 bits
void NET_PacketWriteU32(NetPacket *packet, unsigned int value);
void NET_PacketWriteString(NetPacket *packet, const char *text);  // the bytes and a NUL

// Readers read at read_pos. On success they store the value, advance read_pos and
// return true; with too few bytes left they return false and leave read_pos alone.
bool NET_PacketReadU8(NetPacket *packet, unsigned int *value);
bool NET_PacketReadU16(NetPacket *packet, unsigned int *value);
bool NET_PacketReadU32(NetPacket *packet, unsigned int *value);
bool NET_PacketReadS8(NetPacket *packet, signed int *value);
bool NET_PacketReadS16(NetPacket *packet, signed int *value);
bool NET_PacketReadS32(NetPacket *packet, signed int *value);

// The NUL-terminated text at read_pos, inside the packet (valid while it lives).
// Without a NUL before the end: nullptr, and read_pos moves to the end so that every
// later read fails too.
char *NET_PacketReadString(NetPacket *packet);

// As NET_PacketReadString, then compacted in place to printable ASCII and line feeds.
// Every text that a remote party chooses is read this way.
char *NET_PacketReadSafeString(NetPacket *packet);
