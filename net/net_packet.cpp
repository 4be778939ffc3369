/*
 * Keeps a packet as one zone-allocated buffer with separate write and read positions. Writers make
 * room first and then append at length; integer readers check the remaining bytes before touching
 * anything, so a truncated packet yields false instead of a partial value. Signed reads fetch the
 * raw bytes and extend the sign afterwards. Strings are returned as pointers into the buffer
 * itself.
 */
#include "net_packet.h"

#include <cstring>

#include "i_system.h"
#include "z_zone.h"

namespace {

// Makes room for n more bytes by doubling the buffer.
void Reserve(NetPacket *packet, std::size_t n) {
    // Doubling needs a capacity above zero, which NET_PacketNew ensures. With capacity 256, length
    // 250 and n = 10, 260 bytes are needed and the buffer becomes 512. Growing moves the bytes, so
    // string pointers read earlier are no longer valid.
    std::size_t capacity = packet->capacity;
    const std::size_t needed = static_cast<std::size_t>(packet->length) + n;
    if (capacity >= needed) {
        return;
    }
    while (capacity < needed) {
        capacity *= 2;
    }
    // Checked before allocating, because the capacity is stored as an unsigned int.
    if (capacity > UINT32_MAX) {
        I_Error("NET_Packet: a packet cannot grow beyond %u bytes", static_cast<unsigned int>(UINT32_MAX));
    }
    auto *bytes = static_cast<std::uint8_t *>(Z_Malloc(capacity, PU_STATIC, nullptr));
    std::memcpy(bytes, packet->bytes, packet->length);
    Z_Free(packet->bytes);
    packet->bytes = bytes;
    packet->capacity = static_cast<unsigned int>(capacity);
}

bool HaveBytes(const NetPacket *packet, unsigned int width) {
    // The first test keeps the unsigned subtraction from wrapping when read_pos lies past length.
    return packet->read_pos <= packet->length && packet->length - packet->read_pos >= width;
}

// Reads width big-endian bytes into the low bits of the result.
bool ReadBigEndian(NetPacket *packet, unsigned int width, std::uint32_t *value) {
    if (!HaveBytes(packet, width)) {
        return false;
    }
    std::uint32_t result = 0;
    for (unsigned int i = 0; i < width; ++i) {
        // Bytes 0x12 and 0x34 give 0x12 first, then 0x1234.
        result = (result << 8) | packet->bytes[packet->read_pos + i];
    }
    packet->read_pos += width;
    *value = result;
    return true;
}

void WriteBigEndian(NetPacket *packet, unsigned int width, std::uint32_t value) {
    Reserve(packet, width);
    for (unsigned int i = 0; i < width; ++i) {
        // The highest byte goes first: for width 2, 0x1234 is shifted by 8 to store 0x12, then by
        // 0 to store 0x34. Bits above the width are cut off.
        packet->bytes[packet->length + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    }
    packet->length += width;
}

// Two's complement of the low width bytes.
signed int SignExtend(std::uint32_t value, unsigned int width) {
    const unsigned int bits = 8 * width;
    // For width 1, 0xFE has its top bit set and becomes 254 - 256 = -2, while 0x7F stays 127. Four
    // bytes already fill the integer and need only the cast below.
    if (bits < 32 && (value & (1u << (bits - 1))) != 0) {
        return static_cast<signed int>(static_cast<std::int64_t>(value) - (std::int64_t{1} << bits));
    }
    return static_cast<signed int>(static_cast<std::int32_t>(value));
}

bool IsSafeCharacter(unsigned char c) {
    return (c >= 0x20 && c <= 0x7e) || c == '\n';
}

}  // namespace

NetPacket *NET_PacketNew(unsigned int initial_size) {
    if (initial_size == 0) {
        initial_size = 256;
    }
    auto *packet = static_cast<NetPacket *>(Z_Malloc(sizeof(NetPacket), PU_STATIC, nullptr));
    packet->bytes = static_cast<std::uint8_t *>(Z_Malloc(initial_size, PU_STATIC, nullptr));
    packet->length = 0;
    packet->capacity = initial_size;
    packet->read_pos = 0;
    return packet;
}

void NET_PacketFree(NetPacket *packet) {
    if (packet == nullptr) {
        return;
    }
    // The buffer goes first, since its pointer is stored in the packet.
    Z_Free(packet->bytes);
    Z_Free(packet);
}

void NET_PacketWriteU8(NetPacket *packet, unsigned int value) {
    WriteBigEndian(packet, 1, value);
}
void NET_PacketWriteU16(NetPacket *packet, unsigned int value) {
    WriteBigEndian(packet, 2, value);
}
void NET_PacketWriteU32(NetPacket *packet, unsigned int value) {
    WriteBigEndian(packet, 4, value);
}

void NET_PacketWriteString(NetPacket *packet, const char *text) {
    // The text must not lie in this packet's own buffer, which Reserve may free before the copy.
    const std::size_t size = std::strlen(text) + 1;
    Reserve(packet, size);
    std::memcpy(packet->bytes + packet->length, text, size);
    packet->length += static_cast<unsigned int>(size);
}

bool NET_PacketReadU8(NetPacket *packet, unsigned int *value) {
    std::uint32_t raw;
    if (!ReadBigEndian(packet, 1, &raw)) {
        return false;
    }
    *value = raw;
    return true;
}

bool NET_PacketReadU16(NetPacket *packet, unsigned int *value) {
    std::uint32_t raw;
    if (!ReadBigEndian(packet, 2, &raw)) {
        return false;
    }
    *value = raw;
    return true;
}

bool NET_PacketReadU32(NetPacket *packet, unsigned int *value) {
    std::uint32_t raw;
    if (!ReadBigEndian(packet, 4, &raw)) {
        return false;
    }
    *value = raw;
    return true;
}

bool NET_PacketReadS8(NetPacket *packet, signed int *value) {
    std::uint32_t raw;
    if (!ReadBigEndian(packet, 1, &raw)) {
        return false;
    }
    *value = SignExtend(raw, 1);
    return true;
}

bool NET_PacketReadS16(NetPacket *packet, signed int *value) {
    std::uint32_t raw;
    if (!ReadBigEndian(packet, 2, &raw)) {
        return false;
    }
    *value = SignExtend(raw, 2);
    return true;
}

bool NET_PacketReadS32(NetPacket *packet, signed int *value) {
    std::uint32_t raw;
    if (!ReadBigEndian(packet, 4, &raw)) {
        return false;
    }
    *value = SignExtend(raw, 4);
    return true;
}

char *NET_PacketReadString(NetPacket *packet) {
    if (packet->read_pos >= packet->length) {
        packet->read_pos = packet->length;
        return nullptr;
    }
    const unsigned int start = packet->read_pos;
    // The search is bounded by length, so stale bytes beyond it cannot end a string. For the bytes
    // 'a', 'b', NUL, 'c', the first read returns "ab" and sets read_pos to 3; the second finds no
    // NUL and sets it to 4.
    const void *nul = std::memchr(packet->bytes + start, '\0', packet->length - start);
    if (nul == nullptr) {
        packet->read_pos = packet->length;
        return nullptr;
    }
    packet->read_pos = static_cast<unsigned int>(static_cast<const std::uint8_t *>(nul) - packet->bytes) + 1;
    return reinterpret_cast<char *>(packet->bytes + start);
}

char *NET_PacketReadSafeString(NetPacket *packet) {
    char *text = NET_PacketReadString(packet);
    if (text == nullptr) {
        return nullptr;
    }
    // The write position never overtakes the read position, so filtering needs no second buffer:
    // 'a', 0x01, 'b' becomes "ab". read_pos already stands behind the original NUL, so later reads
    // are unaffected by the shorter text.
    char *write = text;
    for (const char *read = text; *read != '\0'; ++read) {
        if (IsSafeCharacter(static_cast<unsigned char>(*read))) {
            *write++ = *read;
        }
    }
    *write = '\0';
    return text;
}
