// The "-port" option, read without opening any socket.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "m_argv.h"
#include "net_sdl.h"

namespace {

TEST(PortOption, WholeNumbersFromOneTo65535) {
    const struct {
        const char *value;
        int port;
    } cases[] = {{"1", 1}, {"5000", 5000}, {"65535", 65535}, {"02342", 2342}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        M_SetArgs({"port_test", "-PORT", c.value});
        EXPECT_EQ(NET_SDL_PortOption(), c.port);
    }
}

TEST(PortOption, DefaultWithoutAValue) {
    for (const auto &args : {std::vector<std::string>{"port_test"}, {"port_test", "-port"}}) {
        SCOPED_TRACE(args.size());
        M_SetArgs(args);
        EXPECT_EQ(NET_SDL_PortOption(), DEFAULT_PORT);
    }
}

TEST(PortOption, AnythingElseIsFatalAndNamed) {
    for (const char *value : {"abc", "", "0", "65536", "99999", "-1", "+5000", " 5000", "5000 ", "50x", "1.5",
                              "99999999999999999999"}) {
        SCOPED_TRACE(value);
        M_SetArgs({"port_test", "-nogui", "-port", value});
        EXPECT_EXIT(NET_SDL_PortOption(), testing::ExitedWithCode(255),
                    testing::StartsWith("Invalid parameter - '-port " + std::string(value) +
                                        "' (a port from 1 to 65535)\n"));
    }
}

}  // namespace
