// The SDL2_net transport, inside a private network namespace (only loopback exists).
#include <SDL.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "broadcast_route.h"
#include "m_argv.h"
#include "net_io.h"
#include "net_sdl.h"
#include "raw_socket.h"
#include "sdl_lookup.h"
#include "z_zone.h"

namespace {

using tamber_test::LookUpNow;
using tamber_test::RawSocket;

// A dotted address through the context: settled at once, with a reference for the caller.
NetAddress *ResolveDotted(NetContext *context, const char *text) {
    NetLookup lookup = NET_StartLookupInContext(context, text);
    NetAddress *addr = nullptr;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. An address
    // that does not resolve comes back as null, and callers that use the result must check it.
    EXPECT_TRUE(NET_FinishLookupInContext(&lookup, &addr)) << text;
    return addr;
}

// The socket and the address table belong to the module, not to the fixture, and nothing here
// closes or empties them. Tests that expect an exact table size therefore need a process in which
// no earlier test looked up addresses.
class NetSdlTest : public testing::Test {
  protected:
    // No -port here, so the port is 2342 unless a test sets other arguments, which it must do
    // before its first module call.
    void SetUp() override { M_SetArgs({"net_sdl_test", "-nogui"}); }

    // Waits for the module's next datagram (loopback delivery is quick, but not instant).
    static bool ReceiveOne(NetAddress **addr, NetPacket **packet) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The fetch does not wait, hence the polling; the limit turns a lost datagram into a
        // failure instead of a hang.
        while (!NET_SDL_RecvPacket(addr, packet)) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
};

using NetSdlDeathTest = NetSdlTest;

TEST_F(NetSdlTest, AddressesResolveAndPrintBack) {
    ASSERT_TRUE(NET_SDL_InitClient());
    struct Case {
        const char *text;
        const char *printed;
        int port;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", 2342},         {"127.0.0.1:5000", "127.0.0.1:5000", 5000},
        {"127.0.0.1:2342", "127.0.0.1", 2342},    {"10.1.2.3:1", "10.1.2.3:1", 1},
        {"192.0.2.200", "192.0.2.200", 2342},     {"localhost:7", "127.0.0.1:7", 7},
        {"127.0.0.1:notaport", "127.0.0.1:0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        NetAddress *addr = LookUpNow(c.text);
        ASSERT_NE(addr, nullptr);
        // A lookup straight from the module takes no reference; the context adds the caller's one,
        // as the test of shared objects below shows.
        EXPECT_EQ(addr->refcount, 0);
        EXPECT_EQ(addr->module, &net_sdl_module);
        // The handle points into the object itself, so a copied NetAddress would still refer to
        // the ip of the original.
        EXPECT_EQ(addr->handle, &addr->ip);
        // The port is stored in network byte order.
        EXPECT_EQ(ntohs(addr->ip.port), c.port);
        EXPECT_EQ(std::string(NET_AddressText(addr)), c.printed);
    }
}

TEST_F(NetSdlTest, TextIsBoundedByTheBuffer) {
    NetAddress *addr = LookUpNow("192.168.100.200:65000");
    ASSERT_NE(addr, nullptr);
    struct Case {
        int size;
        const char *text;
    };
    // The size counts the terminating null. The full text has 21 characters and just fits in 22;
    // 19 leaves room for 18, which ends after "65"; 1 leaves room for the null alone.
    const Case cases[] = {{22, "192.168.100.200:65000"}, {16, "192.168.100.200"}, {17, "192.168.100.200:"},
                          {19, "192.168.100.200:65"},    {8, "192.168"},          {1, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[64];
        // The filler makes a write even one byte past the size visible.
        std::memset(buffer, '#', sizeof(buffer));
        NET_SDL_FormatAddress(addr, buffer, c.size);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[c.size], '#');  // nothing written past the size
    }
}

TEST_F(NetSdlTest, UnresolvableNamesGiveNoAddress) {
    ASSERT_TRUE(NET_SDL_InitClient());
    // Names under .invalid are reserved never to resolve; "" and ":2342" have no host at all.
    for (const char *text : {"no-such-host.invalid", "no-such-host.invalid:2342", "", ":2342", "a b c"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LookUpNow(text), nullptr);
    }
}

TEST_F(NetSdlTest, PortOptionAppliesToAddressesWithoutPort) {
    M_SetArgs({"net_sdl_test", "-port", "5000"});
    ASSERT_TRUE(NET_SDL_InitClient());
    NetAddress *addr = LookUpNow("127.0.0.1");
    ASSERT_NE(addr, nullptr);
    EXPECT_EQ(ntohs(addr->ip.port), 5000);
    EXPECT_EQ(std::string(NET_AddressText(addr)), "127.0.0.1:5000");  // only 2342 is left out
    // A port in the text wins over the option. The result prints bare although the option says
    // 5000, because printing compares with the fixed 2342.
    EXPECT_EQ(std::string(NET_AddressText(LookUpNow("127.0.0.1:2342"))), "127.0.0.1");
}

TEST_F(NetSdlTest, OneObjectPerHostAndPortFreedWithItsLastReference) {
    NetContext *context = NET_NewContext();
    NET_AddModule(context, &net_sdl_module);
    // Each address object is a PU_STATIC zone block, so the block count shows when one is
    // allocated or freed.
    const std::size_t blocks_before = Z_ListBlocks(PU_STATIC).size();
    NetAddress *first = ResolveDotted(context, "127.0.0.1:6000");
    NetAddress *second = ResolveDotted(context, "127.0.0.1:6000");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refcount, 2);
    // The port is part of the identity, so this is a second object. Its reference is never
    // dropped, which keeps it in the counts below.
    EXPECT_NE(ResolveDotted(context, "127.0.0.1:6001"), first);
    const std::size_t blocks_held = Z_ListBlocks(PU_STATIC).size();
    NET_DropAddress(first);
    // One reference of two is left, so nothing is freed yet.
    EXPECT_EQ(Z_ListBlocks(PU_STATIC).size(), blocks_held);
    NET_DropAddress(second);
    EXPECT_EQ(Z_ListBlocks(PU_STATIC).size(), blocks_held - 1);  // the address is gone
    EXPECT_GT(blocks_held, blocks_before);
    // Its slot is free again: a new address takes it without growing the table.
    NetAddress *again = ResolveDotted(context, "127.0.0.1:6000");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->refcount, 1);
    EXPECT_EQ(NET_SDL_AddressTableSize(), 16);
}

TEST_F(NetSdlTest, TableGrowsFrom16To32AndKeepsEarlierAddresses) {
    EXPECT_EQ(NET_SDL_AddressTableSize(), 0);
    std::vector<NetAddress *> addresses;
    for (int i = 0; i < 17; ++i) {
        addresses.push_back(LookUpNow(("127.0.0.1:" + std::to_string(7000 + i)).c_str()));
        ASSERT_NE(addresses.back(), nullptr);
        // The first lookup creates 16 slots. Ports 7000 to 7015 fill them, and the 17th address,
        // at i = 16, doubles the table to 32.
        EXPECT_EQ(NET_SDL_AddressTableSize(), i < 16 ? 16 : 32);
    }
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        // Growing must not move the address objects, because callers hold plain pointers to them.
        EXPECT_EQ(LookUpNow(("127.0.0.1:" + std::to_string(7000 + i)).c_str()), addresses[i]);
    }
    // Sixteen more addresses make 33, one more than 32 slots hold, so the table doubles once more.
    for (int i = 17; i < 33; ++i) {
        LookUpNow(("127.0.0.1:" + std::to_string(7000 + i)).c_str());
    }
    EXPECT_EQ(NET_SDL_AddressTableSize(), 64);
}

TEST_F(NetSdlTest, DatagramsArriveWholeUpToTheBufferSize) {
    ASSERT_TRUE(NET_SDL_InitClient());
    RawSocket peer;
    ASSERT_TRUE(peer.bound());
    struct Case {
        std::size_t sent;
        std::size_t received;
    };
    // An empty datagram still counts as a packet. Of 1600 bytes the first 1500 arrive and the rest
    // is dropped, not delivered as another packet, as the empty fetch at the end confirms.
    const Case cases[] = {{0, 0}, {1, 1}, {300, 300}, {1500, 1500}, {1600, 1500}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        std::string bytes;
        for (std::size_t i = 0; i < c.sent; ++i) {
            // The byte values repeat only after 256 bytes, so shifted or swapped content would not
            // compare equal.
            bytes += static_cast<char>(i * 7);
        }
        peer.SendTo(NET_SDL_LocalPort(), bytes);
        NetAddress *from = nullptr;
        NetPacket *packet = nullptr;
        ASSERT_TRUE(ReceiveOne(&from, &packet));
        EXPECT_EQ(packet->length, c.received);
        EXPECT_EQ(packet->read_pos, 0u);
        EXPECT_GE(packet->capacity, packet->length);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(packet->bytes), packet->length),
                  bytes.substr(0, c.received));
        EXPECT_EQ(std::string(NET_AddressText(from)), "127.0.0.1:" + std::to_string(peer.Port()));
        EXPECT_EQ(from->refcount, 0);  // the module hands it out without a reference
        NET_PacketFree(packet);
    }
    NetAddress *from = nullptr;
    NetPacket *packet = nullptr;
    EXPECT_FALSE(NET_SDL_RecvPacket(&from, &packet));  // nothing left, and no waiting
}

TEST_F(NetSdlTest, SendsToAnAddressAndToEveryone) {
    ASSERT_TRUE(NET_SDL_InitClient());
    // Broadcasts go to port 2342, so the listener must sit there. The bind also shows that the
    // client socket opened before it did not take that port.
    RawSocket server(2342);
    ASSERT_TRUE(server.bound());
    RawSocket other;
    NetPacket *packet = NET_PacketNew(0);
    NET_PacketWriteU16(packet, 13);

    EXPECT_TRUE(NET_SDL_SendPacket(LookUpNow(("127.0.0.1:" + std::to_string(other.Port())).c_str()), packet));
    // The value 13 travels high byte first. The length is given because the text starts with a
    // null byte, which would otherwise end it.
    EXPECT_EQ(other.Receive(), std::string("\x00\x0D", 2));

    NetContext *context = NET_NewContext();
    NET_AddModule(context, &net_sdl_module);
    EXPECT_TRUE(NET_BroadcastInContext(context, packet));
    EXPECT_EQ(server.Receive(), std::string("\x00\x0D", 2));
    NET_PacketFree(packet);
}

TEST_F(NetSdlTest, ServerSocketListensOnTheCurrentPort) {
    M_SetArgs({"net_sdl_test"});
    ASSERT_TRUE(NET_SDL_InitServer());
    EXPECT_EQ(NET_SDL_LocalPort(), 2342);
    EXPECT_TRUE(NET_SDL_InitClient());  // already open: nothing more happens
    EXPECT_EQ(NET_SDL_LocalPort(), 2342);
}

TEST_F(NetSdlTest, ServerSocketTakesThePortOption) {
    M_SetArgs({"net_sdl_test", "-port", "5001"});
    ASSERT_TRUE(NET_SDL_InitServer());
    EXPECT_EQ(NET_SDL_LocalPort(), 5001);
    // The option sets the port listened on and also the one assumed for addresses without a port.
    NetAddress *addr = LookUpNow("127.0.0.1");
    ASSERT_NE(addr, nullptr);
    EXPECT_EQ(ntohs(addr->ip.port), 5001);
}

// A datagram that cannot leave is reported with the reason and the socket goes on working.
TEST_F(NetSdlTest, FailedSendsAreReportedAndNotFatal) {
    ASSERT_TRUE(NET_SDL_InitClient());
    // The helper's own ASSERT would leave only the helper, so this wrapper is what stops the test
    // when the route cannot be removed.
    ASSERT_NO_FATAL_FAILURE(tamber_test::RemoveBroadcastRoute());
    NetPacket *packet = NET_PacketNew(0);
    NET_PacketWriteU16(packet, 13);
    struct Case {
        NetAddress *to;
        const char *message;
    };
    const Case cases[] = {
        // Inside the namespace nothing but loopback is reachable.
        {LookUpNow("192.0.2.1"), "to 192.0.2.1: Network is unreachable"},
        {LookUpNow("127.0.0.1:0"), "to 127.0.0.1:0: Invalid argument"},
        {&net_broadcast_address, "to 255.255.255.255: Network is unreachable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(NET_SDL_SendPacket(c.to, packet));
        // The whole captured output is compared, so each failed send must print exactly one line.
        // The address has the usual printed form: no port for 2342, but ":0" for port 0.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("NET_SDL_SendPacket: Error transmitting packet ") + c.message + "\n");
    }
    RawSocket other;
    // The same socket still delivers after three failed sends.
    EXPECT_TRUE(NET_SDL_SendPacket(LookUpNow(("127.0.0.1:" + std::to_string(other.Port())).c_str()), packet));
    EXPECT_EQ(other.Receive(), std::string("\x00\x0D", 2));
    NET_PacketFree(packet);
}

// The next SDL event, if it is a wake-up (any registered type), within a limit that turns
// a missing one into a failure instead of a hang.
bool NextWakeUp() {
    SDL_Event event;
    // The type is read only after the wait has filled in the event. The wait also takes the event
    // off the queue, so each call uses up one wake-up.
    return SDL_WaitEventTimeout(&event, 20000) == 1 && event.type >= SDL_USEREVENT;
}

int QueuedWakeUps() {
    // Without an array to fill, the peek just counts the matching events and leaves them queued.
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT);
}

// Every datagram that arrives after a fetch found nothing wakes the event loop, not only
// the first; datagrams behind it, before the next empty fetch, need no second wake-up.
TEST_F(NetSdlTest, DatagramAfterAnEmptyFetchWakesTheLoop) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    ASSERT_TRUE(NET_SDL_InitClient());
    RawSocket peer;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        NetAddress *from = nullptr;
        NetPacket *packet = nullptr;
        // This empty fetch is what asks for the next wake-up, so every round has to begin with
        // one.
        EXPECT_FALSE(NET_SDL_RecvPacket(&from, &packet));
        peer.SendTo(NET_SDL_LocalPort(), "first");
        peer.SendTo(NET_SDL_LocalPort(), "second");
        EXPECT_TRUE(NextWakeUp());
        // On a busy machine the second may still be on its way when the first is
        // fetched: a fetch that then finds nothing rightly asks for a wake-up again.
        int empty_fetches = 0;
        for (const char *bytes : {"first", "second"}) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!NET_SDL_RecvPacket(&from, &packet) && std::chrono::steady_clock::now() < limit) {
                ++empty_fetches;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // The pointer is reset to null after each packet, so a fetch that ran into the limit
            // is caught here instead of passing with the previous packet.
            ASSERT_NE(packet, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(packet->bytes), packet->length), bytes);
            NET_PacketFree(packet);
            packet = nullptr;
        }
        if (empty_fetches > 0) {
            // However many fetches came back empty before the second datagram, its arrival
            // accounts for a single wake-up, and the queue must be empty after it.
            EXPECT_TRUE(NextWakeUp());
        }
        EXPECT_EQ(QueuedWakeUps(), 0);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Closed, the socket is read by nobody: the reading thread lets its port go, and what
// arrives is refused by the system. The next opening reads a new socket.
TEST_F(NetSdlTest, ClosedSocketIsReadByNobody) {
    ASSERT_TRUE(NET_SDL_InitClient());
    // Read before closing, because a closed module reports port 0.
    const int port = NET_SDL_LocalPort();
    NET_SDL_Close();
    EXPECT_EQ(NET_SDL_LocalPort(), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool freed = false;
    while (!freed && std::chrono::steady_clock::now() < limit) {
        // The port is given up some time after the close returns, so binding is tried again until
        // it works. The socket is a temporary that lasts for this statement only.
        freed = RawSocket(port).bound();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(freed) << "port " << port << " is still taken";
    NetAddress *from = nullptr;
    NetPacket *packet = nullptr;
    EXPECT_FALSE(NET_SDL_RecvPacket(&from, &packet));
    NET_SDL_Close();  // closing twice is harmless

    ASSERT_TRUE(NET_SDL_InitClient());
    EXPECT_NE(NET_SDL_LocalPort(), 0);
    RawSocket peer;
    peer.SendTo(NET_SDL_LocalPort(), "again");
    ASSERT_TRUE(ReceiveOne(&from, &packet));
    EXPECT_EQ(packet->length, 5u);
    NET_PacketFree(packet);
}

// Each statement runs in a child process that is expected to exit, so the sockets, addresses and
// contexts it creates do not reach the test process. Exit code 255 is what exit(-1) gives.
TEST_F(NetSdlDeathTest, TransportFailuresAreFatal) {
    EXPECT_EXIT(
        {
            RawSocket taken(2342);
            NET_SDL_InitServer();
        },
        testing::ExitedWithCode(255), "NET_SDL_InitServer: Unable to bind to port 2342");
    // The lookup puts a real address into the table first, so the free fails because this object
    // is not among the entries and not because the table is empty.
    EXPECT_EXIT(
        {
            NetAddress stranger = {};
            stranger.module = &net_sdl_module;
            LookUpNow("127.0.0.1");
            NET_SDL_FreeAddress(&stranger);
        },
        testing::ExitedWithCode(255), "NET_SDL_FreeAddress: Attempted to remove an unused address!");
    EXPECT_EXIT(
        {
            NetContext *context = NET_NewContext();
            for (int i = 0; i <= MAX_MODULES; ++i) {
                // The loop runs MAX_MODULES + 1 times: the context accepts the same module
                // repeatedly until it is full, and the last addition is the fatal one.
                NET_AddModule(context, &net_sdl_module);
            }
        },
        testing::ExitedWithCode(255), "NET_AddModule: No more modules for context");
}

}  // namespace
