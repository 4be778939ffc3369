// The server search as users get it: the real event loop with the server list window
// and the real UDP transport, inside private network and mount namespaces (the program
// runs itself again through unshare when it is not in them, so the broadcast stays there
// and a name server that never answers can stand in for the system's).
//   LanSearchWithoutServers - the whole search with nobody answering: CPU time of every
//                             thread as a share of one core, and the loop's wake-ups
//   ServersListedOf1000     - servers listed out of 1000 answering one broadcast at
//                             once (query-peer standing for them), one second after it,
//                             fewest and most of ten searches
//   FirstRowWithSlowNames   - ms from opening the Internet list to its first row, when
//                             the master lists three names whose name server never
//                             answers (5 s each) ahead of two that resolve at once
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "m_argv.h"
#include "server_list.h"
#include "textscreen.h"

extern char **environ;

namespace {

constexpr const char IN_NAMESPACE[] = "TAMBER_BENCH_IN_NETNS";

// Runs this program again inside a new network namespace holding loopback and a route for
// the broadcast. Returns only when that fails.
void ReexecInNamespace(char **argv) {
    setenv(IN_NAMESPACE, "1", 1);
    std::vector<const char *> args = {
        "unshare",
        "-rmn",
        "sh",
        "-c",
        "ip link set lo up && ip route add 255.255.255.255/32 dev lo src 127.0.0.1 && exec \"$@\"",
        "sh"};
    for (char **arg = argv; *arg != nullptr; ++arg) {
        args.push_back(*arg);
    }
    args.push_back(nullptr);
    execvp("unshare", const_cast<char *const *>(args.data()));
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The servers the open list window shows: the address buttons of its table.
int ListedServers() {
    for (TS_Widget *widget : TS_GetActiveWindow()->widgets) {
        if (widget != nullptr && widget->widget_class == &ts_scrollpane_class) {
            const auto *table = static_cast<const TS_Table *>(static_cast<TS_ScrollPane *>(widget)->child);
            int servers = 0;
            for (TS_Widget *cell : table->widgets) {
                const bool marker = cell == nullptr || cell == TS_TABLE_OVERFLOW_RIGHT ||
                                    cell == TS_TABLE_OVERFLOW_DOWN || cell == TS_TABLE_EMPTY ||
                                    cell == TS_TABLE_EOL;
                servers += !marker && cell->widget_class == &ts_button_class ? 1 : 0;
            }
            return servers;
        }
    }
    return 0;
}

// The loop's waits, counted; the loop ends (every window closed) when the search is over
// and the loop would wait for input, once the time is up, or (with stop_at_first_row)
// once a server is listed.
int wakes = 0;
int servers_at_end = 0;
bool stop_at_first_row = false;
std::chrono::steady_clock::time_point loop_end;

void CountedSleep(int timeout) {
    if (timeout == 0 || std::chrono::steady_clock::now() >= loop_end ||
        (stop_at_first_row && ListedServers() > 0)) {
        servers_at_end = ListedServers();
        TS_ShutdownDesktop();
        return;
    }
    TS_Sleep(timeout);
    ++wakes;
}

// One search in the event loop for at most seconds; the wall seconds it ran.
double RunSearch(ServerListKind kind, double seconds) {
    wakes = 0;
    loop_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    TS_SetSleepFunction(CountedSleep);
    const auto start = std::chrono::steady_clock::now();
    OpenServerListDialog(kind);
    TS_RunEventLoop();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunLanSearch(double seconds) {
    return RunSearch(SERVER_LIST_LOCAL_NETWORK, seconds);
}

void BM_LanSearchWithoutServers(benchmark::State &state) {
    for (auto _ : state) {
        if (TS_Init() != 1) {
            state.SkipWithError("TS_Init failed");
            return;
        }
        const double cpu = CpuSeconds();
        const double wall = RunLanSearch(20);
        state.counters["cpu_percent_of_a_core"] = 100 * (CpuSeconds() - cpu) / wall;
        state.counters["wakeups_per_s"] = wakes / wall;
        state.counters["search_s"] = wall;
    }
}

// query-peer with its options; ends when its standard input closes.
struct Peers {
    pid_t pid = -1;
    int input = -1;

    bool Start(std::vector<std::string> options) {
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
            "tools/query-peer/query-peer";
        std::vector<std::string> args = {program.string()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char *> argv;
        for (std::string &arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        int to_peer[2], from_peer[2];
        if (pipe(to_peer) != 0 || pipe(from_peer) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_peer[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_peer[1], STDOUT_FILENO);
        const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(to_peer[0]);
        close(from_peer[1]);
        input = to_peer[1];
        // Listening once it has said "ready".
        char c = 0;
        while (spawned && read(from_peer[0], &c, 1) == 1 && c != '\n') {
        }
        close(from_peer[0]);
        return spawned && c == '\n';
    }

    ~Peers() {
        close(input);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

void BM_ServersListedOf1000(benchmark::State &state) {
    for (auto _ : state) {
        Peers peers;
        if (!peers.Start({"server", "--hosts", "999"})) {
            state.SkipWithError("cannot start query-peer");
            return;
        }
        int fewest = 1000, most = 0;
        for (int run = 0; run < 10; ++run) {
            if (TS_Init() != 1) {
                state.SkipWithError("cannot open the screen");
                return;
            }
            RunLanSearch(1.05);  // the broadcast goes out at 50 ms
            fewest = std::min(fewest, servers_at_end);
            most = std::max(most, servers_at_end);
        }
        state.counters["servers_listed_fewest"] = fewest;
        state.counters["servers_listed_most"] = most;
    }
}

// Inside the mount namespace: the system's resolver asks a name server on 127.0.0.1 that
// reads and never answers (each lookup of a name it is asked for fails after 5 s), and
// /etc/hosts knows two names. False when that cannot be set up.
bool UseSilentNameServer(const std::filesystem::path &dir) {
    std::ofstream(dir / "resolv.conf") << "nameserver 127.0.0.1\noptions timeout:5 attempts:1\n";
    std::ofstream(dir / "hosts") << "127.0.0.1 fast1.example fast2.example\n";
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);  // kept open for the whole run
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(53);
    return fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
           mount((dir / "resolv.conf").c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0 &&
           mount((dir / "hosts").c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
}

void BM_FirstRowWithSlowNames(benchmark::State &state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "server_search_bench";
    std::filesystem::create_directories(dir);
    Peers servers, master;
    if (!UseSilentNameServer(dir) || !servers.Start({"server", "--port", "2351", "--port", "2352"}) ||
        !master.Start({"master", "--port", "2360", "--server", "slow1.example:2351", "--server",
                       "slow2.example:2351", "--server", "slow3.example:2351", "--server",
                       "fast1.example:2351", "--server", "fast2.example:2352"})) {
        state.SkipWithError("cannot set up the name server or query-peer");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            if (TS_Init() != 1) {
                state.SkipWithError("cannot open the screen");
                return;
            }
            stop_at_first_row = true;
            const double seconds = RunSearch(SERVER_LIST_INTERNET, 20);
            stop_at_first_row = false;
            ms.push_back(servers_at_end > 0 ? seconds * 1000 : -1);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["first_row_ms_median"] = ms[ms.size() / 2];
    state.counters["first_row_ms_slowest"] = ms.back();
}

}  // namespace

BENCHMARK(BM_LanSearchWithoutServers)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ServersListedOf1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FirstRowWithSlowNames)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv) {
    if (std::getenv(IN_NAMESPACE) == nullptr) {
        ReexecInNamespace(argv);
        return 1;
    }
    M_SetArgs({argv[0]});
    // Read once, at the first search: the Internet list asks the stand-in master.
    setenv("TAMBER_MASTER_SERVER", "127.0.0.1:2360", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
