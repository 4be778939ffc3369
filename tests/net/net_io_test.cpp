/*
 * Drives a context that holds two modules, the recording FakeTransport first and a small module
 * defined here second, and checks which module each lookup, receive and broadcast reaches. The
 * second module logs its calls in second_calls, so a test can prove that it was asked or left
 * alone. References are checked through the addresses' refcount and through the frees that both
 * modules record. The fixture does not clear the logs, the fake's static state or the refcounts,
 * so the exact lists expected hold in a process where no other test of this fixture ran earlier.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_transport.h"
#include "net_io.h"

namespace {

using tamber_test::FakeTransport;

// A second module that resolves "both" and "second" and records broadcasts.
std::vector<std::string> second_calls;
// Static objects rather than allocated ones: the module's free just logs, so an address stays
// usable after its last reference is dropped.
NetAddress second_both = {};
NetAddress second_only = {};

NetModule second_module = {
    .init_client = [] { return true; },
    .init_server = [] { return true; },
    .close = nullptr,
    .send_packet =
        [](NetAddress *addr, NetPacket *) {
            // The broadcast is recognised by the identity of net_broadcast_address, not by its
            // contents.
            second_calls.push_back(addr == &net_broadcast_address ? "broadcast" : "send");
            return true;
        },
    .recv_packet =
        [](NetAddress **addr, NetPacket **packet) {
            // There is a packet on every call, so whenever a receive gets as far as this module it
            // succeeds and leaves "recv" in the log.
            second_calls.push_back("recv");
            *addr = &second_only;
            *packet = NET_PacketNew(0);
            return true;
        },
    .address_text = [](NetAddress *, char *buffer, int size) { std::snprintf(buffer, size, "%s", "second"); },
    .free_address = [](NetAddress *) { second_calls.push_back("free"); },
    // Settled at once: 1 for "both", 2 for "second", 3 for anything else.
    .start_lookup =
        [](const char *text) {
            // Copied into a string so that == below compares the characters and not the pointers.
            const std::string name = text;
            second_calls.push_back("lookup " + name);
            return name == "both" ? 1 : name == "second" ? 2 : 3;
        },
    .finish_lookup =
        [](int lookup, NetAddress **addr) {
            *addr = lookup == 1 ? &second_both : lookup == 2 ? &second_only : nullptr;
            // True means the lookup has ended; whether it found anything is told by the address
            // alone, null for number 3.
            return true;
        },
    .cancel_lookup = [](int) { second_calls.push_back("cancel"); },
};

class NetIoTest : public testing::Test {
  protected:
    void SetUp() override {
        second_both.module = &second_module;
        second_only.module = &second_module;
        FakeTransport::resolvable = {"both", "first"};
        context = NET_NewContext();
        // Modules are asked in the order they are added. "both" resolves in either one, so it
        // shows that the fake comes first.
        NET_AddModule(context, &FakeTransport::module);
        NET_AddModule(context, &second_module);
    }
    NetContext *context = nullptr;
};

TEST_F(NetIoTest, LookupsAskTheModulesInOrderAndTheCallerGetsAReference) {
    struct Case {
        const char *text;
        NetModule *module;  // nullptr: does not resolve
    };
    const Case cases[] = {
        {"both", &FakeTransport::module},
        {"first", &FakeTransport::module},
        {"second", &second_module},
        {"neither", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        NetLookup lookup = NET_StartLookupInContext(context, c.text);
        NetAddress *addr = nullptr;
        ASSERT_TRUE(NET_FinishLookupInContext(&lookup, &addr));
        if (c.module == nullptr) {
            EXPECT_EQ(addr, nullptr);
            continue;
        }
        ASSERT_NE(addr, nullptr);
        EXPECT_EQ(addr->module, c.module);
        // The fake creates its addresses with a count of 0, so this 1 is the reference taken for
        // the caller. The drop below brings it back to 0 and frees the address.
        EXPECT_EQ(addr->refcount, 1);
        NET_DropAddress(addr);
    }
    EXPECT_EQ(FakeTransport::freed, (std::vector<std::string>{"both", "first"}));
    // "both" and "first" are missing because the fake had already answered them. "neither" has no
    // "free" after it, since no address came out of it.
    EXPECT_EQ(second_calls, (std::vector<std::string>{"lookup second", "free", "lookup neither"}));
    EXPECT_TRUE(FakeTransport::lookups.empty());
}

TEST_F(NetIoTest, LookupRunsUntilTheModuleAskedHasAnswered) {
    // The fake reports a slow name as unfinished until it leaves this set. "second" stays in it,
    // so the fake never gets to say no and the lookup cannot move on.
    FakeTransport::slow = {"first", "second"};
    NetLookup first = NET_StartLookupInContext(context, "first");
    NetAddress *addr = nullptr;
    EXPECT_FALSE(NET_FinishLookupInContext(&first, &addr));
    FakeTransport::slow.erase("first");
    ASSERT_TRUE(NET_FinishLookupInContext(&first, &addr));
    ASSERT_NE(addr, nullptr);
    EXPECT_EQ(FakeTransport::NameOf(addr), "first");

    // The second module is asked only once the first has said no; an abandoned lookup
    // is gone from the module asked.
    NetLookup second = NET_StartLookupInContext(context, "second");
    EXPECT_FALSE(NET_FinishLookupInContext(&second, &addr));
    EXPECT_TRUE(second_calls.empty());
    NET_CancelLookupInContext(&second);
    EXPECT_EQ(FakeTransport::cancelled, (std::vector<std::string>{"second"}));
    EXPECT_TRUE(FakeTransport::lookups.empty());
    // The second module would have logged "cancel", so the cancellation went to the module being
    // asked and to no other.
    EXPECT_TRUE(second_calls.empty());
}

TEST_F(NetIoTest, ReceiveTakesTheFirstModuleThatHasAPacket) {
    FakeTransport::Deliver("first", "\x00\x0E");
    NetAddress *addr = nullptr;
    NetPacket *packet = nullptr;
    ASSERT_TRUE(NET_ReceiveInContext(context, &addr, &packet));
    EXPECT_EQ(FakeTransport::NameOf(addr), "first");
    EXPECT_EQ(addr->refcount, 1);
    EXPECT_TRUE(second_calls.empty());  // the second module was not asked
    NET_PacketFree(packet);
    NET_DropAddress(addr);

    // The fake's queue is empty now, so its receive returns false and the second module gets its
    // turn.
    ASSERT_TRUE(NET_ReceiveInContext(context, &addr, &packet));
    EXPECT_EQ(addr, &second_only);
    EXPECT_EQ(second_only.refcount, 1);
    NET_PacketFree(packet);
}

TEST_F(NetIoTest, BroadcastGoesThroughEveryModule) {
    NetPacket *packet = NET_PacketNew(0);
    NET_PacketWriteU16(packet, 13);
    NET_BroadcastInContext(context, packet);
    NET_PacketFree(packet);
    // Unlike lookups and receives, a broadcast does not stop at the first module that succeeds:
    // both sends return true, and both are recorded.
    ASSERT_EQ(FakeTransport::sent.size(), 1u);
    EXPECT_EQ(FakeTransport::sent[0].to, "*");
    EXPECT_EQ(second_calls, (std::vector<std::string>{"broadcast"}));
}

// The count goes 0, 1, 2 with the two retains, then 1 and 0 with the two drops; the null calls
// between them change nothing. After the last drop addr dangles, so the check asks by name.
TEST_F(NetIoTest, RetainAndDropCountReferencesAndIgnoreNull) {
    NetAddress *addr = FakeTransport::Address("first");
    NET_RetainAddress(addr);
    NET_RetainAddress(addr);
    NET_RetainAddress(nullptr);
    NET_DropAddress(nullptr);
    NET_DropAddress(addr);
    EXPECT_TRUE(FakeTransport::IsLive("first"));
    NET_DropAddress(addr);
    EXPECT_FALSE(FakeTransport::IsLive("first"));
}

TEST_F(NetIoTest, AddressTextIsAtMost126Characters) {
    const std::string long_name(300, 'n');
    NetAddress *addr = FakeTransport::Address(long_name);
    // The fake's snprintf keeps one character less than the size it is given, so 126 characters
    // mean that a size of 127 was passed.
    EXPECT_EQ(std::string(NET_AddressText(addr)), long_name.substr(0, 126));
    EXPECT_EQ(std::string(NET_AddressText(&second_only)), "second");
}

}  // namespace
