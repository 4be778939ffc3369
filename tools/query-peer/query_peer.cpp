// query-peer: answers server queries over UDP like a game server or a master server.
//
//   query-peer server [--port N]... [--version T] [--state N] [--players N]
//              [--max-players N] [--mode N] [--mission N] [--description T]
//              [--control-description N] [--protocol NAME]... [--no-protocol-list]
//              [--repeat N] [--hosts N] [--spread US] [common options]
//   query-peer master [--port N] [--server ADDRESS]... [--listed N] [--unsolicited]
//              [common options]
//   common: [--silent N] [--malformed KIND]... [--hold] [--log FILE]
//
// A server answers each query (type 13) with a type-14 answer built from its options;
// a master answers each list query (type 2) with its --server addresses, then N more
// (127.1.0.1:2342, 127.1.0.2:2342, ... as for --hosts) for --listed N, as type-3 lists of
// at most 1500 bytes each (as many datagrams as that takes), and ignores type 11. --silent N ignores the
// first N queries. Each
// --hosts N makes a server stand for N more servers at once: each query is also answered
// from N loopback addresses 127.1.0.1, 127.1.0.2, ... (any port), one every US
// microseconds with --spread US (else all at once). Each
// --malformed KIND sends a broken datagram before every proper answer (server: empty,
// short-type, wrong-type, truncated, no-description, no-nul, oversized; master:
// wrong-type, no-nul). --unsolicited makes the master also send a server answer from a
// second socket, which nobody asked for. --hold keeps every reply until a line arrives
// on standard input (so a test decides when answers travel). --log appends one line
// per datagram.
//
// Prints "ready" and the ports on stdout once listening; ends at SIGTERM or when
// standard input reaches its end (so it cannot outlive the test that started it).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string role;
    std::vector<int> ports;
    std::string version = "7.0.0";
    int state = 0;
    int players = 0;
    int max_players = 4;
    int mode = 2;
    int mission = 0;
    std::string description = "query-peer";
    std::vector<std::string> protocols;
    bool protocol_list = true;
    int repeat = 1;
    int hosts = 0;
    int spread_us = 0;
    std::vector<std::string> servers;
    int listed = 0;
    bool unsolicited = false;
    int silent = 0;
    std::vector<std::string> malformed;
    bool hold = false;
    std::string log_path;
};

[[noreturn]] void Usage(const std::string &problem) {
    std::cerr << "query-peer: " << problem << "\n";
    std::exit(2);
}

int ToInt(const std::string &text) {
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') {
        Usage("not a number: " + text);
    }
    return static_cast<int>(value);
}

Options Parse(int argc, char **argv) {
    if (argc < 2) {
        Usage("usage: query-peer server|master [options]");
    }
    Options options;
    options.role = argv[1];
    if (options.role != "server" && options.role != "master") {
        Usage("the first argument is server or master");
    }
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage(name + " needs a value");
            }
            return argv[++i];
        };
        if (name == "--port") {
            options.ports.push_back(ToInt(value()));
        } else if (name == "--version") {
            options.version = value();
        } else if (name == "--state") {
            options.state = ToInt(value());
        } else if (name == "--players") {
            options.players = ToInt(value());
        } else if (name == "--max-players") {
            options.max_players = ToInt(value());
        } else if (name == "--mode") {
            options.mode = ToInt(value());
        } else if (name == "--mission") {
            options.mission = ToInt(value());
        } else if (name == "--description") {
            options.description = value();
        } else if (name == "--control-description") {
            const int count = ToInt(value());
            // Every control character but the line feed, which is allowed through.
            std::string controls;
            for (int c = 1; c < 0x20; ++c) {
                if (c != '\n') {
                    controls += static_cast<char>(c);
                }
            }
            controls += '\x7f';
            options.description.clear();
            for (int c = 0; c < count; ++c) {
                options.description += controls[static_cast<std::size_t>(c) % controls.size()];
            }
        } else if (name == "--protocol") {
            options.protocols.push_back(value());
        } else if (name == "--no-protocol-list") {
            options.protocol_list = false;
        } else if (name == "--repeat") {
            options.repeat = ToInt(value());
        } else if (name == "--hosts") {
            options.hosts = ToInt(value());
        } else if (name == "--spread") {
            options.spread_us = ToInt(value());
        } else if (name == "--server") {
            options.servers.push_back(value());
        } else if (name == "--listed") {
            options.listed = ToInt(value());
        } else if (name == "--unsolicited") {
            options.unsolicited = true;
        } else if (name == "--silent") {
            options.silent = ToInt(value());
        } else if (name == "--malformed") {
            options.malformed.push_back(value());
        } else if (name == "--hold") {
            options.hold = true;
        } else if (name == "--log") {
            options.log_path = value();
        } else {
            Usage("unknown option " + name);
        }
    }
    if (options.ports.empty()) {
        options.ports.push_back(2342);
    }
    if (options.protocols.empty()) {
        options.protocols.push_back("LARKSPIRE_ZARN_0");
    }
    return options;
}

// The wire format, written independently of the program's codecs.
class Datagram {
  public:
    Datagram &U8(int value) {
        bytes_.push_back(static_cast<char>(value & 0xFF));
        return *this;
    }
    Datagram &U16(int value) { return U8(value >> 8).U8(value); }
    Datagram &Text(const std::string &text) {
        bytes_ += text;
        bytes_.push_back('\0');
        return *this;
    }
    Datagram &Raw(const std::string &text) {
        bytes_ += text;
        return *this;
    }
    const std::string &Bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

constexpr int QUERY = 13;
constexpr int QUERY_RESPONSE = 14;
constexpr int MASTER_QUERY = 2;
constexpr int MASTER_RESPONSE = 3;

std::string ServerAnswer(const Options &o) {
    Datagram d;
    d.U16(QUERY_RESPONSE)
        .Text(o.version)
        .U8(o.state)
        .U8(o.players)
        .U8(o.max_players)
        .U8(o.mode)
        .U8(o.mission);
    d.Text(o.description);
    if (o.protocol_list) {
        d.U8(static_cast<int>(o.protocols.size()));
        for (const std::string &protocol : o.protocols) {
            d.Text(protocol);
        }
    }
    return d.Bytes();
}

std::string Describe(const sockaddr_in &address) {
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof(host));
    return std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
}

// The i-th further host of --hosts and --listed: 127.1.0.1, 127.1.0.2, ..., 127.1.0.250,
// 127.1.1.1, ...
std::uint32_t HostAddress(int i) {
    return 0x7f010000u + static_cast<std::uint32_t>((i / 250) << 8) + static_cast<std::uint32_t>(i % 250 + 1);
}

// The list in datagrams of at most 1500 bytes (a longer name goes alone).
std::vector<std::string> MasterAnswer(const Options &o) {
    constexpr std::size_t MAX_DATAGRAM = 1500;
    std::vector<std::string> names = o.servers;
    for (int i = 0; i < o.listed; ++i) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(HostAddress(i));
        address.sin_port = htons(2342);
        names.push_back(Describe(address));
    }
    std::vector<std::string> datagrams;
    Datagram d;
    d.U16(MASTER_RESPONSE);
    for (const std::string &name : names) {
        if (d.Bytes().size() > 2 && d.Bytes().size() + name.size() + 1 > MAX_DATAGRAM) {
            datagrams.push_back(d.Bytes());
            d = Datagram();
            d.U16(MASTER_RESPONSE);
        }
        d.Text(name);
    }
    datagrams.push_back(d.Bytes());
    return datagrams;
}

std::string Malformed(const Options &o, const std::string &kind) {
    Datagram d;
    if (kind == "empty") {
        return "";
    }
    if (kind == "short-type") {
        return d.U8(0).Bytes();
    }
    if (o.role == "master") {
        if (kind == "wrong-type") {
            return d.U16(QUERY_RESPONSE).Text("127.0.0.1:9").Bytes();
        }
        if (kind == "no-nul") {
            // A list whose only address is cut off before its terminator.
            return d.U16(MASTER_RESPONSE).Raw("127.0.0.1:9").Bytes();
        }
    } else {
        if (kind == "wrong-type") {
            return d.U16(QUERY_RESPONSE + 1).Raw(ServerAnswer(o).substr(2)).Bytes();
        }
        if (kind == "truncated") {
            return d.U16(QUERY_RESPONSE).Text(o.version).U8(o.state).U8(o.players).Bytes();
        }
        if (kind == "no-description") {
            return d.U16(QUERY_RESPONSE).Text(o.version).U8(0).U8(1).U8(2).U8(3).U8(4).Bytes();
        }
        if (kind == "no-nul") {
            return d.U16(QUERY_RESPONSE)
                .Text(o.version)
                .U8(0)
                .U8(1)
                .U8(2)
                .U8(3)
                .U8(4)
                .Raw("unterminated")
                .Bytes();
        }
        if (kind == "oversized") {
            // Longer than a receive buffer: the cut-off copy lacks the description's end.
            return d.U16(QUERY_RESPONSE)
                .Text(o.version)
                .U8(0)
                .U8(1)
                .U8(2)
                .U8(3)
                .U8(4)
                .Text(std::string(2000, 'o'))
                .U8(1)
                .Text("LARKSPIRE_ZARN_0")
                .Bytes();
        }
    }
    Usage("unknown malformed kind " + kind);
}

std::ofstream log_file;

void Log(const std::string &line) {
    if (log_file.is_open()) {
        log_file << line << std::endl;
    }
}

int OpenSocket(int port, std::uint32_t host = INADDR_ANY) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::perror("query-peer: socket");
        std::exit(1);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        std::perror(("query-peer: bind to port " + std::to_string(port)).c_str());
        std::exit(1);
    }
    return fd;
}

int LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    return ntohs(address.sin_port);
}

void SendNow(int fd, const sockaddr_in &to, const std::string &bytes, const std::string &what) {
    if (sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof(to)) < 0) {
        std::perror("query-peer: sendto");
        return;
    }
    Log("sent " + what + " to " + Describe(to) + " from " + std::to_string(LocalPort(fd)));
}

// Replies kept back by --hold.
struct Reply {
    int fd;
    sockaddr_in to;
    std::string bytes;
    std::string what;
};
std::vector<Reply> held;
bool holding = false;

void Send(int fd, const sockaddr_in &to, const std::string &bytes, const std::string &what) {
    if (holding) {
        held.push_back({fd, to, bytes, what});
        Log("held " + what);
        return;
    }
    SendNow(fd, to, bytes, what);
}

void ReleaseHeld() {
    for (const Reply &reply : held) {
        SendNow(reply.fd, reply.to, reply.bytes, reply.what);
    }
    held.clear();
}

}  // namespace

int main(int argc, char **argv) {
    const Options options = Parse(argc, argv);
    if (!options.log_path.empty()) {
        log_file.open(options.log_path, std::ios::app);
    }
    std::signal(SIGPIPE, SIG_IGN);
    holding = options.hold;

    std::vector<int> sockets;
    for (int port : options.ports) {
        sockets.push_back(OpenSocket(port));
    }
    const int stranger = options.unsolicited ? OpenSocket(0) : -1;
    std::vector<int> hosts;
    for (int i = 0; i < options.hosts; ++i) {
        hosts.push_back(OpenSocket(0, HostAddress(i)));
    }

    std::cout << "ready";
    for (int fd : sockets) {
        std::cout << ' ' << LocalPort(fd);
    }
    std::cout << std::endl;

    const int query_type = options.role == "server" ? QUERY : MASTER_QUERY;
    int queries_seen = 0;
    std::vector<pollfd> watched;
    watched.push_back({STDIN_FILENO, POLLIN, 0});
    for (int fd : sockets) {
        watched.push_back({fd, POLLIN, 0});
    }

    while (true) {
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("query-peer: poll");
            return 1;
        }
        if (watched[0].revents != 0) {
            char ignored[256];
            if (read(STDIN_FILENO, ignored, sizeof(ignored)) <= 0) {
                return 0;  // whoever started us is gone
            }
            ReleaseHeld();
        }
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if ((watched[i].revents & POLLIN) == 0) {
                continue;
            }
            const int fd = watched[i].fd;
            char buffer[2048];
            sockaddr_in from{};
            socklen_t from_size = sizeof(from);
            const ssize_t got =
                recvfrom(fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr *>(&from), &from_size);
            if (got < 0) {
                continue;
            }
            const int type = got >= 2 ? (static_cast<unsigned char>(buffer[0]) << 8) |
                                            static_cast<unsigned char>(buffer[1])
                                      : -1;
            Log("recv " + std::to_string(type) + " from " + Describe(from) + " on " +
                std::to_string(LocalPort(fd)));
            if (type != query_type) {
                continue;
            }
            if (++queries_seen <= options.silent) {
                Log("silent");
                continue;
            }
            for (const std::string &kind : options.malformed) {
                Send(fd, from, Malformed(options, kind), "malformed " + kind);
            }
            if (options.role == "server") {
                for (int n = 0; n < options.repeat; ++n) {
                    Send(fd, from, ServerAnswer(options), "14");
                }
                const std::string answer = ServerAnswer(options);
                for (int host : hosts) {
                    if (options.spread_us > 0) {
                        usleep(static_cast<useconds_t>(options.spread_us));
                    }
                    sendto(host, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr *>(&from),
                           sizeof(from));
                }
                if (!hosts.empty()) {
                    Log("sent 14 from " + std::to_string(hosts.size()) + " hosts");
                }
            } else {
                if (stranger >= 0) {
                    Send(stranger, from, ServerAnswer(options), "unsolicited 14");
                }
                for (const std::string &list : MasterAnswer(options)) {
                    Send(fd, from, list, "3");
                }
            }
        }
    }
}
