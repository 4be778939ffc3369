// Host-name lookups of the SDL module against a name server that never answers, inside a
// private network and mount namespace.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "m_argv.h"
#include "net_lookup.h"
#include "net_sdl.h"
#include "silent_resolver.h"

namespace {

using tamber_test::SilentResolver;

// Waits until done() holds; the limit turns a lookup that never ends into a failure.
bool WaitUntil(const std::function<bool()> &done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class NetLookupTest : public testing::Test {
  protected:
    void SetUp() override { M_SetArgs({"net_lookup_test", "-nogui"}); }
};

// A dotted address (or an empty host) is settled by the start itself: the name server
// is never asked and no worker is involved.
TEST_F(NetLookupTest, NumericAddressIsSettledWithoutTheResolver) {
    SilentResolver resolver;
    ASSERT_TRUE(resolver.ready());
    struct Case {
        const char *text;
        bool found;
    };
    const Case cases[] = {
        {"127.0.0.1:2351", true}, {"10.1.2.3", true}, {"192.0.2.7:1", true}, {"", false}, {":2342", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        NetAddress *addr = nullptr;
        EXPECT_TRUE(NET_SDL_FinishLookup(NET_SDL_StartLookup(c.text), &addr));
        EXPECT_EQ(addr != nullptr, c.found);
        EXPECT_EQ(NET_HostLookupsResolving(), 0);
    }
    EXPECT_EQ(resolver.Queries(), 0);
}

// A lookup that ends wakes the event loop, found or not, and is finished at once then.
TEST_F(NetLookupTest, EndedLookupWakesTheLoop) {
    SilentResolver resolver(1, "127.0.0.1 listed.example\n");
    ASSERT_TRUE(resolver.ready());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    ASSERT_TRUE(NET_SDL_InitClient());  // registers the wake-up
    struct Case {
        const char *text;
        bool found;
    };
    const Case cases[] = {{"listed.example:2351", true}, {"slow.example", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const int lookup = NET_SDL_StartLookup(c.text);
        SDL_Event event;
        ASSERT_EQ(SDL_WaitEventTimeout(&event, 20000), 1);
        EXPECT_GE(event.type, static_cast<Uint32>(SDL_USEREVENT));
        NetAddress *addr = nullptr;
        ASSERT_TRUE(NET_SDL_FinishLookup(lookup, &addr));
        EXPECT_EQ(addr != nullptr, c.found);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Eight slow names occupy every worker; names abandoned behind them never reach the name
// server, while a name queued after them still does.
TEST_F(NetLookupTest, AbandonedLookupIsNeverSent) {
    SilentResolver resolver;
    ASSERT_TRUE(resolver.ready());
    std::set<std::string> running;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "slow" + std::to_string(i) + ".example";
        NET_SDL_StartLookup(name.c_str());
        running.insert(name);
    }
    ASSERT_TRUE(WaitUntil([&] { return resolver.Names() == running; }));
    EXPECT_EQ(NET_HostLookupsResolving(), 8);
    for (const char *name : {"gone1.example", "gone2.example", "gone3.example"}) {
        NET_SDL_CancelLookup(NET_SDL_StartLookup(name));
    }
    const int marker = NET_SDL_StartLookup("marker.example");
    NetAddress *addr = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return NET_SDL_FinishLookup(marker, &addr); }));
    EXPECT_EQ(addr, nullptr);
    ASSERT_TRUE(WaitUntil([] { return NET_HostLookupsResolving() == 0; }));
    running.insert("marker.example");
    EXPECT_EQ(resolver.Names(), running);
}

// Lookups abandoned while they run (a list closed during its lookups) cannot be stopped,
// but they leave room: the next list's names are looked up while they run out.
TEST_F(NetLookupTest, AbandonedLookupsLeaveRoomForNewOnes) {
    SilentResolver resolver(30, "127.0.0.1 fast.example\n");
    ASSERT_TRUE(resolver.ready());
    std::vector<int> lookups;
    for (int i = 0; i < 8; ++i) {
        lookups.push_back(NET_SDL_StartLookup(("slow" + std::to_string(i) + ".example").c_str()));
    }
    ASSERT_TRUE(WaitUntil([&] { return resolver.Names().size() == 8; }));
    for (int lookup : lookups) {
        NET_SDL_CancelLookup(lookup);
    }
    const int fast = NET_SDL_StartLookup("fast.example");
    NetAddress *addr = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return NET_SDL_FinishLookup(fast, &addr); }));
    EXPECT_NE(addr, nullptr);
    EXPECT_EQ(NET_HostLookupsResolving(), 8);  // the abandoned ones still wait
}

}  // namespace
