#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace tamber_test {

// A plain socket standing for a remote party: on every local address, or on one of
// loopback's (host order).
class RawSocket {
  public:
    explicit RawSocket(int port = 0, std::uint32_t host = INADDR_ANY) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(host);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        bound_ = bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        timeval timeout = {20, 0};  // a lost datagram fails the test instead of hanging it
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    ~RawSocket() { close(fd_); }

    bool bound() const { return bound_; }

    int Port() const {
        sockaddr_in address{};
        socklen_t size = sizeof(address);
        getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size);
        return ntohs(address.sin_port);
    }

    void SendTo(int port, const std::string &bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        ASSERT_EQ(sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to)),
                  static_cast<ssize_t>(bytes.size()));
    }

    // The next datagram, or "<none>" after the timeout.
    std::string Receive() const {
        char buffer[4096];
        const ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
        return got < 0 ? "<none>" : std::string(buffer, static_cast<std::size_t>(got));
    }

  private:
    int fd_ = -1;
    bool bound_ = false;
};

// Sends the bytes to a local port once from each of count loopback addresses that no
// party uses (127.1.0.1, 127.1.0.2, ..., starting at the first-th), as forged senders
// would. Only inside a test's own network namespace.
inline void SendFromForgedAddresses(int port, const std::string &bytes, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7f010000u + static_cast<std::uint32_t>((i / 250) << 8) + i % 250 + 1);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof(from)), 0);
        EXPECT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to)),
                  static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
}

}  // namespace tamber_test
