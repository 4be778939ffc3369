/*
 * Fixes the byte format of packets, the rules for failed reads and the growth of the buffer.
 * Writers are checked by comparing the packet's whole contents; readers start from raw bytes and
 * are checked by their result and by where read_pos ends up. The two kinds of reader fail
 * differently: an integer that does not fit leaves read_pos alone, while a string without its NUL
 * moves it to the end of the packet. Expected bytes carry the s suffix, since a plain literal
 * turned into a string would stop at its first zero byte.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "m_argv.h"
#include "net_packet.h"
#include "packet_bytes.h"
#include "z_zone.h"

namespace {

using namespace std::string_literals;
using tamber_test::PacketBytes;
using tamber_test::PacketFromBytes;
using tamber_test::PacketPtr;

TEST(NetPacketTest, WritersEncodeBigEndian) {
    struct Case {
        const char *name;
        std::function<void(NetPacket *)> write;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"U8 keeps the low 8 bits", [](NetPacket *p) { NET_PacketWriteU8(p, 0x1FE); }, "\xFE"s},
        {"U16 13", [](NetPacket *p) { NET_PacketWriteU16(p, 13); }, "\x00\x0D"s},
        {"U16 keeps the low 16 bits", [](NetPacket *p) { NET_PacketWriteU16(p, 0x12345); }, "\x23\x45"s},
        {"U32", [](NetPacket *p) { NET_PacketWriteU32(p, 0x01020304); }, "\x01\x02\x03\x04"s},
        {"U32 all ones", [](NetPacket *p) { NET_PacketWriteU32(p, 0xFFFFFFFF); }, "\xFF\xFF\xFF\xFF"s},
        {"string", [](NetPacket *p) { NET_PacketWriteString(p, "ab"); }, "ab\0"s},
        {"empty string", [](NetPacket *p) { NET_PacketWriteString(p, ""); }, "\0"s},
        {"in sequence",
         [](NetPacket *p) {
             // 14 becomes 00 0E, "v1" becomes two characters and a NUL, and 3 becomes one byte:
             // six bytes with nothing between the fields.
             NET_PacketWriteU16(p, 14);
             NET_PacketWriteString(p, "v1");
             NET_PacketWriteU8(p, 3);
         },
         "\x00\x0Ev1\0\x03"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PacketPtr packet(NET_PacketNew(0));
        c.write(packet.get());
        EXPECT_EQ(PacketBytes(packet.get()), c.bytes);
        EXPECT_EQ(packet->read_pos, 0u);
    }
}

TEST(NetPacketTest, IntegerReaders) {
    enum Reader { U8, U16, U32, S8, S16, S32 };
    struct Case {
        std::string bytes;
        unsigned int start;  // read_pos before the read
        Reader reader;
        bool ok;
        // Wide enough for both 4294967295 from U32 and -2147483648 from S32.
        long long value;
    };
    // The same bytes go through signed and unsigned readers: FF FE is 65534 as U16 and 65534 -
    // 65536 = -2 as S16.
    const Case cases[] = {
        {"\xFF"s, 0, U8, true, 255},
        {"\xFF"s, 0, S8, true, -1},
        {"\x80"s, 0, S8, true, -128},
        {"\x7F"s, 0, S8, true, 127},
        {"\x00\x0D"s, 0, U16, true, 13},
        {"\xFF\xFE"s, 0, U16, true, 65534},
        {"\xFF\xFE"s, 0, S16, true, -2},
        {"\x80\x00"s, 0, S16, true, -32768},
        {"\x7F\xFF"s, 0, S16, true, 32767},
        {"\x01\x02\x03\x04"s, 0, U32, true, 0x01020304},
        {"\xFF\xFF\xFF\xFF"s, 0, U32, true, 0xFFFFFFFF},
        {"\xFF\xFF\xFF\xFF"s, 0, S32, true, -1},
        {"\x80\x00\x00\x00"s, 0, S32, true, -2147483648LL},
        {"\xAA\x00\x0D"s, 1, U16, true, 13},
        // Too short: the read fails and read_pos stays.
        {"\x00"s, 0, U16, false, 0},
        {"\x00\x01\x02"s, 1, U32, false, 0},
        {"\x00\x01\x02"s, 1, S32, false, 0},
        {"\x00"s, 1, U8, false, 0},
        {""s, 0, S8, false, 0},
        {"\x00\x01"s, 1, S16, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "reader " << c.reader << " at " << c.start << " of "
                                        << testing::PrintToString(c.bytes));
        PacketPtr packet = PacketFromBytes(c.bytes);
        packet->read_pos = c.start;
        unsigned int u = 0;
        signed int s = 0;
        bool ok = false;
        long long value = 0;
        unsigned int width = 0;
        switch (c.reader) {
            case U8:
                // The read must come first in the comma expression, because u holds the result
                // only after the call.
                ok = NET_PacketReadU8(packet.get(), &u), value = u, width = 1;
                break;
            case U16:
                ok = NET_PacketReadU16(packet.get(), &u), value = u, width = 2;
                break;
            case U32:
                ok = NET_PacketReadU32(packet.get(), &u), value = u, width = 4;
                break;
            case S8:
                ok = NET_PacketReadS8(packet.get(), &s), value = s, width = 1;
                break;
            case S16:
                ok = NET_PacketReadS16(packet.get(), &s), value = s, width = 2;
                break;
            case S32:
                ok = NET_PacketReadS32(packet.get(), &s), value = s, width = 4;
                break;
        }
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(packet->read_pos, c.start + width);
        } else {
            EXPECT_EQ(packet->read_pos, c.start);
        }
    }
}

TEST(NetPacketTest, StringsEndAtTheirNul) {
    // Nine bytes: the three reads end at positions 4, 5 and 9. The empty string in the middle is a
    // real result, unlike the null returned at the end of the packet.
    PacketPtr packet = PacketFromBytes("abc\0\0def\0"s);
    const char *first = NET_PacketReadString(packet.get());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "abc");
    EXPECT_EQ(first, reinterpret_cast<char *>(packet->bytes));  // the text stays inside the packet
    const char *empty = NET_PacketReadString(packet.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    const char *last = NET_PacketReadString(packet.get());
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last, "def");
    EXPECT_EQ(packet->read_pos, packet->length);
    EXPECT_EQ(NET_PacketReadString(packet.get()), nullptr);
}

TEST(NetPacketTest, AStringWithoutNulPoisonsTheRestOfThePacket) {
    // The literal is in two pieces because \x0E directly followed by abc would be taken as one
    // long hex escape.
    PacketPtr packet = PacketFromBytes(
        "\x00\x0E"
        "abc\x01\x02"s);
    unsigned int type = 0;
    ASSERT_TRUE(NET_PacketReadU16(packet.get(), &type));
    EXPECT_EQ(NET_PacketReadString(packet.get()), nullptr);
    EXPECT_EQ(packet->read_pos, packet->length);
    unsigned int value = 0;
    // Had read_pos stayed at 2, this would succeed and return the letter a as a number.
    EXPECT_FALSE(NET_PacketReadU8(packet.get(), &value));
    EXPECT_EQ(NET_PacketReadString(packet.get()), nullptr);
    EXPECT_EQ(NET_PacketReadSafeString(packet.get()), nullptr);
}

TEST(NetPacketTest, SafeStringsKeepPrintableAsciiAndLineFeeds) {
    std::string every_byte;
    for (int c = 1; c < 256; ++c) {
        every_byte += static_cast<char>(c);
    }
    std::string printable = "\n";
    // These 95 characters and the line feed are what survives of the 255 bytes above.
    for (int c = 0x20; c <= 0x7E; ++c) {
        printable += static_cast<char>(c);
    }
    struct Case {
        std::string text;
        std::string expected;
    };
    // Filtering works on single bytes: an escape sequence loses its ESC but keeps the printable
    // [2J, and a two-byte UTF-8 letter disappears completely.
    const Case cases[] = {
        {"Fine server", "Fine server"},
        {"a\tb\xE9\nc", "ab\nc"},
        {"\r\n\x1B[2Jclear", "\n[2Jclear"},
        {"\x7F\x80\xFF", ""},
        {"caf\xC3\xA9", "caf"},
        {every_byte, printable},
        {std::string(1400, '\x07'), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 40)));
        // The second field shows that read_pos advanced by the original length: 1400 filtered
        // bytes leave an empty text, yet "next" is found at 1401.
        PacketPtr packet = PacketFromBytes(c.text + '\0' + "next"s + '\0');
        const char *text = NET_PacketReadSafeString(packet.get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.expected);
        // The filtering happens in place and the next field is still where it was.
        const char *next = NET_PacketReadString(packet.get());
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next, "next");
    }
}

// The last check counts the PU_STATIC blocks of the whole zone, so no other block with that tag
// may be alive here.
TEST(NetPacketTest, BufferDoublesAsItFills) {
    PacketPtr packet(NET_PacketNew(0));
    EXPECT_EQ(packet->capacity, 256u);
    EXPECT_EQ(packet->length, 0u);
    NET_PacketWriteU16(packet.get(), 14);
    // 2 + 600 + 1 = 603 bytes, so the capacity goes 256, 512, 1024.
    const std::string text(600, 'x');
    NET_PacketWriteString(packet.get(), text.c_str());
    EXPECT_EQ(packet->capacity, 1024u);
    EXPECT_EQ(packet->length, 603u);
    EXPECT_EQ(PacketBytes(packet.get()), "\x00\x0E"s + text + '\0');
    // The replaced buffers went back: the record and its one buffer are all that is left.
    EXPECT_EQ(Z_ListBlocks(PU_STATIC).size(), 2u);
}

TEST(NetPacketTest, GrowthPassesThroughEachDoubling) {
    struct Case {
        unsigned int initial;
        unsigned int write;
        unsigned int capacity;
    };
    // An initial size of 0 means 256. The buffer grows when a byte no longer fits: 256 writes fill
    // it exactly and the 257th doubles it. A start of 10 passes through 20, 40 and 80 to reach
    // 160.
    const Case cases[] = {
        {0, 256, 256}, {0, 257, 512}, {0, 512, 512}, {0, 513, 1024}, {1, 3, 4}, {10, 100, 160},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.initial << " + " << c.write);
        PacketPtr packet(NET_PacketNew(c.initial));
        for (unsigned int i = 0; i < c.write; ++i) {
            NET_PacketWriteU8(packet.get(), i);
        }
        EXPECT_EQ(packet->capacity, c.capacity);
        EXPECT_EQ(packet->length, c.write);
        // The stored byte wraps at 256: after 513 writes the last index is 512 and the byte is 0.
        EXPECT_EQ(packet->bytes[c.write - 1], static_cast<std::uint8_t>(c.write - 1));
    }
}

}  // namespace
