#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include "isolation.h"

namespace tamber_test {

// Inside the test's own mount and network namespaces (tests/support/in-netns), points the
// system's resolver at a name server on 127.0.0.1:53 that reads every query and never
// answers, so that each host-name lookup waits out its timeout (1 s) and then fails.
class SilentResolver {
  public:
    SilentResolver() {
        const std::filesystem::path conf = TestDir() / "resolv.conf";
        WriteFile(conf, "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n");
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(53);
        const bool bound = bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        mounted_ = bound && mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
        EXPECT_TRUE(mounted_) << "cannot set up the silent name server";
    }
    ~SilentResolver() {
        if (mounted_) {
            umount("/etc/resolv.conf");
        }
        close(fd_);
    }
    SilentResolver(const SilentResolver &) = delete;
    SilentResolver &operator=(const SilentResolver &) = delete;

    bool ready() const { return mounted_; }

    // The queries that have reached the name server so far.
    int Queries() {
        char buffer[512];
        while (recv(fd_, buffer, sizeof(buffer), 0) >= 0) {
            ++queries_;
        }
        return queries_;
    }

  private:
    int fd_ = -1;
    bool mounted_ = false;
    int queries_ = 0;
};

}  // namespace tamber_test
