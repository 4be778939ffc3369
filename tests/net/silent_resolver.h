#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>

#include "isolation.h"

namespace tamber_test {

// Inside the test's own mount and network namespaces (tests/support/in-netns), points the
// system's resolver at a name server on 127.0.0.1:53 that reads every query and never
// answers, so that each host-name lookup waits out its timeout (timeout_s) and then
// fails. Names in hosts (lines of an /etc/hosts file) resolve at once, without a query.
class SilentResolver {
  public:
    explicit SilentResolver(int timeout_s = 1, const std::string &hosts = "") {
        const std::filesystem::path conf = TestDir() / "resolv.conf";
        WriteFile(conf,
                  "nameserver 127.0.0.1\noptions timeout:" + std::to_string(timeout_s) + " attempts:1\n");
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(53);
        const bool bound = bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        conf_mounted_ = bound && mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
        mounted_ = conf_mounted_;
        if (mounted_ && !hosts.empty()) {
            const std::filesystem::path hosts_file = TestDir() / "hosts";
            WriteFile(hosts_file, hosts);
            hosts_mounted_ = mount(hosts_file.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
            mounted_ = hosts_mounted_;
        }
        EXPECT_TRUE(mounted_) << "cannot set up the silent name server";
    }
    ~SilentResolver() {
        if (hosts_mounted_) {
            umount("/etc/hosts");
        }
        if (conf_mounted_) {
            umount("/etc/resolv.conf");
        }
        close(fd_);
    }
    SilentResolver(const SilentResolver &) = delete;
    SilentResolver &operator=(const SilentResolver &) = delete;

    bool ready() const { return mounted_; }

    // The queries that have reached the name server so far.
    int Queries() {
        ReadQueries();
        return queries_;
    }

    // The names asked for so far.
    std::set<std::string> Names() {
        ReadQueries();
        return names_;
    }

  private:
    void ReadQueries() {
        unsigned char buffer[512];
        ssize_t got;
        while ((got = recv(fd_, buffer, sizeof(buffer), 0)) >= 0) {
            ++queries_;
            // The question's name follows the 12-byte header as length-prefixed labels.
            std::string name;
            for (ssize_t pos = 12; pos < got && buffer[pos] != 0; pos += buffer[pos] + 1) {
                if (!name.empty()) {
                    name += '.';
                }
                name.append(reinterpret_cast<char *>(buffer + pos + 1),
                            std::min<std::size_t>(buffer[pos], static_cast<std::size_t>(got - pos - 1)));
            }
            names_.insert(name);
        }
    }

    int fd_ = -1;
    bool mounted_ = false;
    bool conf_mounted_ = false;
    bool hosts_mounted_ = false;
    int queries_ = 0;
    std::set<std::string> names_;
};

}  // namespace tamber_test
