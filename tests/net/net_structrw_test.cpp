/*
 * Covers the reader for protocol lists, the reader for query answers and the writer for protocol
 * names. In a query answer the version, the five bytes and the description are required, so an
 * answer that ends inside them is rejected. The protocol list comes last and is optional: a
 * missing or broken one just makes the protocol unknown. Packets to be read are built from raw
 * strings, which lets a case stop at an exact byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "m_argv.h"
#include "net_structrw.h"
#include "packet_bytes.h"

namespace {

using namespace std::string_literals;
using tamber_test::PacketBytes;
using tamber_test::PacketFromBytes;
using tamber_test::PacketPtr;

// Carries its own NUL, so it can follow a count byte directly; the s suffix keeps that NUL in the
// string.
const std::string KNOWN = "LARKSPIRE_ZARN_0\0"s;

TEST(ProtocolListTest, OnlyACompleteListNamingTheKnownProtocolGivesIt) {
    struct Case {
        const char *name;
        std::string bytes;
        int expected;
    };
    // A list is a count byte and that many names, each ended by a NUL. The whole list must be
    // readable: with count 3 and two names the result is unknown, although the known name was
    // among those present. Names must match exactly, including case and length.
    const Case cases[] = {
        {"empty packet", ""s, NET_PROTOCOL_UNKNOWN},
        {"count 0", "\x00"s, NET_PROTOCOL_UNKNOWN},
        {"count 0 with a name after it", "\x00"s + KNOWN, NET_PROTOCOL_UNKNOWN},
        {"the known name", "\x01"s + KNOWN, NET_PROTOCOL_ZARN_0},
        {"second of two", "\x02OTHER_1\0"s + KNOWN, NET_PROTOCOL_ZARN_0},
        {"first of two", "\x02"s + KNOWN + "OTHER_1\0"s, NET_PROTOCOL_ZARN_0},
        {"only others", "\x02OTHER_1\0OTHER_2\0"s, NET_PROTOCOL_UNKNOWN},
        {"count 3, ends after two", "\x03"s + KNOWN + "OTHER_1\0"s, NET_PROTOCOL_UNKNOWN},
        {"last name without NUL", "\x02"s + KNOWN + "OTHER"s, NET_PROTOCOL_UNKNOWN},
        {"prefix only", "\x01LARKSPIRE_ZARN\0"s, NET_PROTOCOL_UNKNOWN},
        {"longer name", "\x01LARKSPIRE_ZARN_00\0"s, NET_PROTOCOL_UNKNOWN},
        {"other case", "\x01larkspire_zarn_0\0"s, NET_PROTOCOL_UNKNOWN},
        {"extra names beyond the count are not read", "\x01OTHER\0"s + KNOWN, NET_PROTOCOL_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PacketPtr packet = PacketFromBytes(c.bytes);
        EXPECT_EQ(NET_PacketReadProtocolList(packet.get()), c.expected);
    }
}

// A query answer after its type: version, five bytes, description, protocol list.
std::string Answer(const std::string &version, const std::string &bytes, const std::string &description,
                   const std::string &protocols) {
    // The protocols text is appended as it is, so the caller supplies the count byte and the NULs,
    // or an empty string for no list.
    return version + '\0' + bytes + description + '\0' + protocols;
}

TEST(QueryDataTest, ReadsEveryField) {
    // The five byte values all differ, so two fields read in the wrong order would be noticed.
    PacketPtr packet =
        PacketFromBytes(Answer("7.0.0", "\x01\x03\x08\x02\x05"s, "Friday night", "\x01"s + KNOWN));
    ServerQueryData data;
    ASSERT_TRUE(NET_PacketReadQueryData(packet.get(), &data));
    EXPECT_EQ(data.version, "7.0.0");
    EXPECT_EQ(data.server_state, 1);
    EXPECT_EQ(data.players, 3);
    EXPECT_EQ(data.max_players, 8);
    EXPECT_EQ(data.mode, 2);
    EXPECT_EQ(data.mission, 5);
    EXPECT_EQ(data.description, "Friday night");
    EXPECT_EQ(data.protocol, NET_PROTOCOL_ZARN_0);
}

TEST(QueryDataTest, AcceptsOrRejectsByTheRequiredFields) {
    const std::string five = "\x00\x02\x04\x01\x00"s;
    struct Case {
        const char *name;
        std::string bytes;
        bool ok;
        int protocol;
    };
    // The rejected cases are written out by hand, because Answer always ends both texts with a
    // NUL. Their protocol value 0 is not looked at.
    const Case cases[] = {
        {"complete", Answer("v", five, "d", "\x01"s + KNOWN), true, NET_PROTOCOL_ZARN_0},
        {"no protocol list", "v\0"s + five + "d\0"s, true, NET_PROTOCOL_UNKNOWN},
        {"unknown protocol", Answer("v", five, "d", "\x01OTHER\0"s), true, NET_PROTOCOL_UNKNOWN},
        {"protocol list cut short", Answer("v", five, "d", "\x02"s + KNOWN), true, NET_PROTOCOL_UNKNOWN},
        {"no description", "v\0"s + five, false, 0},
        {"description without NUL", "v\0"s + five + "d"s, false, 0},
        {"four bytes only", "v\0\x00\x02\x04\x01"s, false, 0},
        {"version without NUL", "v"s, false, 0},
        {"empty", ""s, false, 0},
        {"empty texts", Answer("", five, "", ""), true, NET_PROTOCOL_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PacketPtr packet = PacketFromBytes(c.bytes);
        ServerQueryData data;
        ASSERT_EQ(NET_PacketReadQueryData(packet.get(), &data), c.ok);
        if (c.ok) {
            EXPECT_EQ(data.protocol, c.protocol);
            // The third of the five bytes, checked to show that a missing or broken list does not
            // cost the fields before it.
            EXPECT_EQ(data.max_players, 4);
        }
    }
}

TEST(QueryDataTest, TextsAreFiltered) {
    struct Case {
        std::string version;
        std::string description;
        std::string expected_version;
        std::string expected_description;
    };
    // Filtering does not reject: texts of unprintable bytes become empty and the answer is still
    // accepted. A description of 1400 printable characters comes through uncut.
    const Case cases[] = {
        {"7.0\x1B", "a\tb\xE9\nc", "7.0", "ab\nc"},
        {"\xFF\xFE", std::string(1400, '\x01'), "", ""},
        {"ok", std::string(1400, 'w'), "ok", std::string(1400, 'w')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected_description.substr(0, 20)));
        PacketPtr packet = PacketFromBytes(Answer(c.version, "\x00\x01\x02\x03\x04"s, c.description, ""));
        ServerQueryData data;
        ASSERT_TRUE(NET_PacketReadQueryData(packet.get(), &data));
        EXPECT_EQ(data.version, c.expected_version);
        EXPECT_EQ(data.description, c.expected_description);
    }
}

TEST(WriteProtocolTest, WritesTheNameAsAString) {
    PacketPtr packet(NET_PacketNew(0));
    NET_WriteProtocol(packet.get(), NET_PROTOCOL_ZARN_0);
    // Just the name and its NUL; the count byte of a list is not written here.
    EXPECT_EQ(PacketBytes(packet.get()), KNOWN);
}

TEST(WriteProtocolDeathTest, AProtocolWithoutANameIsFatal) {
    M_SetArgs({"net_structrw_test", "-nogui"});
    const int protocols[] = {1, NET_PROTOCOL_UNKNOWN, -1};
    for (int protocol : protocols) {
        SCOPED_TRACE(protocol);
        PacketPtr packet(NET_PacketNew(0));
        // The expected message is a regular expression, hence the escaped full stop at its end.
        EXPECT_EXIT(NET_WriteProtocol(packet.get(), protocol), testing::ExitedWithCode(255),
                    "NET_WriteProtocol: protocol " + std::to_string(protocol) +
                        " missing from protocol_names list; please add it\\.");
    }
}

}  // namespace
