// The server search as users get it: the real event loop with the server list window
// and the real UDP transport, inside a private network namespace (the program runs
// itself again through unshare when it is not in one, so the broadcast stays there).
//   LanSearchWithoutServers - the whole search with nobody answering: CPU time of every
//                             thread as a share of one core, and the loop's wake-ups
//   ServersListedOf1000     - servers listed out of 1000 answering one broadcast at
//                             once (query-peer standing for them), one second after it
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
        "-rn",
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
// and the loop would wait for input, or once the time is up.
int wakes = 0;
int servers_at_end = 0;
std::chrono::steady_clock::time_point loop_end;

void CountedSleep(int timeout) {
    if (timeout == 0 || std::chrono::steady_clock::now() >= loop_end) {
        servers_at_end = ListedServers();
        TS_ShutdownDesktop();
        return;
    }
    TS_Sleep(timeout);
    ++wakes;
}

// One LAN search in the event loop for at most seconds; the wall seconds it ran.
double RunLanSearch(double seconds) {
    wakes = 0;
    loop_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    TS_SetSleepFunction(CountedSleep);
    const auto start = std::chrono::steady_clock::now();
    OpenServerListDialog(SERVER_LIST_LOCAL_NETWORK);
    TS_RunEventLoop();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

// query-peer standing for 1000 servers; ends when its standard input closes.
struct Peers {
    pid_t pid = -1;
    int input = -1;

    bool Start() {
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
            "tools/query-peer/query-peer";
        std::vector<std::string> args = {program.string(), "server", "--hosts", "999"};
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
        if (!peers.Start() || TS_Init() != 1) {
            state.SkipWithError("cannot start query-peer or the screen");
            return;
        }
        RunLanSearch(1.05);  // the broadcast goes out at 50 ms
        state.counters["servers_listed"] = servers_at_end;
    }
}

}  // namespace

BENCHMARK(BM_LanSearchWithoutServers)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ServersListedOf1000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv) {
    if (std::getenv(IN_NAMESPACE) == nullptr) {
        ReexecInNamespace(argv);
        return 1;
    }
    M_SetArgs({argv[0]});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
