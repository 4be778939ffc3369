#include "net_sdl.h"

#include <SDL_net.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "i_system.h"
#include "m_argv.h"
#include "net_lookup.h"
#include "z_zone.h"

NetModule net_sdl_module = {
    .init_client = NET_SDL_InitClient,
    .init_server = NET_SDL_InitServer,
    .close = NET_SDL_Close,
    .send_packet = NET_SDL_SendPacket,
    .recv_packet = NET_SDL_RecvPacket,
    .address_text = NET_SDL_FormatAddress,
    .free_address = NET_SDL_FreeAddress,
    .start_lookup = NET_SDL_StartLookup,
    .finish_lookup = NET_SDL_FinishLookup,
    .cancel_lookup = NET_SDL_CancelLookup,
};

namespace {

constexpr int RECV_BUFFER_SIZE = 1500;
// The socket's own receive buffer that is asked for (the system may grant less), so that a
// burst of answers is held until the receiving thread has taken it.
constexpr int SOCKET_RECEIVE_BUFFER_BYTES = 2 << 20;
// Datagrams taken off the socket and not yet fetched: far more than a busy LAN answers to
// one broadcast. A full queue drops new datagrams, as a full socket buffer does.
constexpr std::size_t MAX_QUEUED_DATAGRAMS = 4096;
constexpr int FIRST_TABLE_SIZE = 16;

// SDL2_net is started, "-port" read and the wake event registered: once per program.
bool initialised = false;
UDPsocket udpsocket = nullptr;  // nullptr while closed
int port = DEFAULT_PORT;

// The module's addresses; an empty slot is null. Not allocated until the first address.
NetAddress **addr_table = nullptr;
int addr_table_size = -1;
// The slot of each address by host and port, and the empty slots (the last is used first).
std::unordered_map<std::uint64_t, int> slot_of_address;
std::vector<int> empty_slots;

struct PendingLookup {
    std::shared_ptr<NetHostLookup> host_lookup;
    std::uint16_t port;  // network byte order
};

struct Datagram {
    std::uint32_t host;  // the sender, network byte order
    std::uint16_t port;
    std::vector<std::uint8_t> bytes;
};

// What the receiving thread has taken off the socket, oldest first. Shared with that
// thread, which the program never waits for.
struct ReceiveQueue {
    std::mutex mutex;
    std::deque<Datagram> datagrams;
    // Set when a fetch found nothing: the next datagram then wakes the event loop once.
    bool wake_wanted = true;
    // Set when the socket is closed: the thread closes it and ends.
    std::atomic<bool> stop = false;
};

// The open socket's queue; nullptr while closed.
std::shared_ptr<ReceiveQueue> receive_queue;
// The SDL event that wakes the program's event loop (0: none could be registered).
std::atomic<Uint32> wake_event = 0;

std::unordered_map<int, PendingLookup> lookups;
int last_lookup = 0;

// Takes "-port" as the current port (both openings read it).
void ReadPortOption() {
    const int p = M_FindParameterWithArgs("-port", 1);
    if (p > 0) {
        port = std::atoi(myargv[p + 1].c_str());
    }
}

std::uint64_t AddressKey(std::uint32_t host, std::uint16_t address_port) {
    return (std::uint64_t{host} << 16) | address_port;
}

// Slots from..to-1 become empty, the lowest to be used first.
void AddEmptySlots(int from, int to) {
    for (int i = to - 1; i >= from; --i) {
        empty_slots.push_back(i);
    }
}

// "a.b.c.d", with ":port" unless the port is 2342; bounded by buffer_len.
void FormatIp(std::uint32_t host_bytes, std::uint16_t address_port, char *buffer, int buffer_len) {
    if (buffer_len <= 0) {
        return;
    }
    const auto *host = reinterpret_cast<const std::uint8_t *>(&host_bytes);
    int used = std::snprintf(buffer, static_cast<std::size_t>(buffer_len), "%i.%i.%i.%i", host[0], host[1],
                             host[2], host[3]);
    const int host_port = SDLNet_Read16(&address_port);
    if (host_port != DEFAULT_PORT && used >= 0 && used < buffer_len) {
        std::snprintf(buffer + used, static_cast<std::size_t>(buffer_len - used), ":%i", host_port);
    }
}

// Ends the event loop's wait, from any thread; the loop ignores the event itself.
void WakeEventLoop() {
    SDL_Event event{};
    event.type = wake_event.load();
    if (event.type != 0) {
        SDL_PushEvent(&event);
    }
}

// The receiving thread: the only user of the socket's receive side. It waits for
// datagrams, queues them for NET_SDL_RecvPacket, and wakes the event loop when one
// arrives after a fetch found nothing. Once told to stop it closes the socket and ends.
void ReceiveDatagrams(UDPsocket socket, SDLNet_SocketSet watched, UDPpacket *buffer,
                      std::shared_ptr<ReceiveQueue> queue) {
    while (!queue->stop) {
        if (SDLNet_CheckSockets(watched, ~0u) < 0) {
            SDL_Delay(10);  // a failing wait must not spin
            continue;
        }
        while (!queue->stop && SDLNet_UDP_Recv(socket, buffer) > 0) {
            Datagram datagram = {
                .host = buffer->address.host,
                .port = buffer->address.port,
                .bytes = std::vector<std::uint8_t>(buffer->data, buffer->data + buffer->len)};
            bool wake;
            {
                std::lock_guard lock(queue->mutex);
                if (queue->datagrams.size() < MAX_QUEUED_DATAGRAMS) {
                    queue->datagrams.push_back(std::move(datagram));
                }
                wake = queue->wake_wanted;
                queue->wake_wanted = false;
            }
            if (wake) {
                WakeEventLoop();
            }
        }
    }
    SDLNet_FreeSocketSet(watched);
    SDLNet_FreePacket(buffer);
    SDLNet_UDP_Close(socket);
}

// Ends the wait of the thread reading the socket with an empty datagram to itself.
void WakeReceiver() {
    UDPpacket datagram = {};
    datagram.channel = -1;
    datagram.address.host = htonl(INADDR_LOOPBACK);
    SDLNet_Write16(static_cast<Uint16>(NET_SDL_LocalPort()), &datagram.address.port);
    SDLNet_UDP_Send(udpsocket, -1, &datagram);
}

// SDL2_net does not hand out its socket's descriptor: it is this process's one UDP socket
// bound to our local port. -1 when it cannot be found.
int FindSocketDescriptor(int local_port) {
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        int type = 0;
        socklen_t type_size = sizeof(type);
        sockaddr_in address{};
        socklen_t address_size = sizeof(address);
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &type_size) == 0 && type == SOCK_DGRAM &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&address), &address_size) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == local_port) {
            return fd;
        }
    }
    return -1;
}

// Opens the socket on a free port, or listening on the current one, and starts the thread
// that reads it; the first time also starts SDL2_net, reads "-port" and registers the
// wake event.
void Open(bool listening) {
    if (!initialised) {
        ReadPortOption();
        const Uint32 event = SDL_RegisterEvents(1);
        wake_event = event != static_cast<Uint32>(-1) ? event : 0;
        initialised = SDLNet_Init() == 0;
    }
    udpsocket = initialised ? SDLNet_UDP_Open(static_cast<Uint16>(listening ? port : 0)) : nullptr;
    if (udpsocket == nullptr && listening) {
        I_Error("NET_SDL_InitServer: Unable to bind to port %i", port);
    }
    if (udpsocket == nullptr) {
        I_Error("NET_SDL_InitClient: Unable to open a socket!");
    }
    const int fd = FindSocketDescriptor(NET_SDL_LocalPort());
    if (fd >= 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &SOCKET_RECEIVE_BUFFER_BYTES,
                   sizeof(SOCKET_RECEIVE_BUFFER_BYTES));
    }
    UDPpacket *buffer = SDLNet_AllocPacket(RECV_BUFFER_SIZE);
    SDLNet_SocketSet watched = SDLNet_AllocSocketSet(1);
    if (buffer == nullptr || watched == nullptr || SDLNet_UDP_AddSocket(watched, udpsocket) < 0) {
        I_Error("NET_SDL: Unable to set up receiving: %s", SDLNet_GetError());
    }
    receive_queue = std::make_shared<ReceiveQueue>();
    std::thread(ReceiveDatagrams, udpsocket, watched, buffer, receive_queue).detach();
}

NetAddress **NewTable(int size) {
    auto **table = static_cast<NetAddress **>(Z_Malloc(sizeof(NetAddress *) * size, PU_STATIC, nullptr));
    for (int i = 0; i < size; ++i) {
        table[i] = nullptr;
    }
    return table;
}

}  // namespace

bool NET_SDL_InitClient() {
    if (udpsocket == nullptr) {
        Open(false);
    }
    return true;
}

bool NET_SDL_InitServer() {
    if (udpsocket == nullptr) {
        Open(true);
    }
    return true;
}

void NET_SDL_Close() {
    if (udpsocket == nullptr) {
        return;
    }
    // The thread closes the socket once it wakes; until then nothing it reads is kept.
    receive_queue->stop = true;
    WakeReceiver();
    receive_queue = nullptr;
    udpsocket = nullptr;
}

bool NET_SDL_SendPacket(NetAddress *addr, NetPacket *packet) {
    IPaddress destination;
    if (addr == &net_broadcast_address) {
        SDLNet_ResolveHost(&destination, nullptr, static_cast<Uint16>(port));
        destination.host = INADDR_BROADCAST;
    } else {
        destination.host = addr->ip.host;
        destination.port = addr->ip.port;
    }
    UDPpacket datagram = {};
    datagram.channel = -1;
    datagram.data = packet->bytes;
    datagram.len = static_cast<int>(packet->length);
    datagram.maxlen = static_cast<int>(packet->capacity);
    datagram.address = destination;
    // SDL2_net reports no reason; errno still holds the one sendto gave.
    errno = 0;
    if (SDLNet_UDP_Send(udpsocket, -1, &datagram) == 0) {
        const int error = errno;
        char to[32];
        FormatIp(destination.host, destination.port, to, sizeof(to));
        std::fprintf(stderr, "NET_SDL_SendPacket: Error transmitting packet to %s: %s\n", to,
                     std::strerror(error));
        return false;
    }
    return true;
}

bool NET_SDL_RecvPacket(NetAddress **addr, NetPacket **packet) {
    if (receive_queue == nullptr) {
        return false;
    }
    Datagram datagram;
    {
        std::lock_guard lock(receive_queue->mutex);
        if (receive_queue->datagrams.empty()) {
            receive_queue->wake_wanted = true;
            return false;
        }
        datagram = std::move(receive_queue->datagrams.front());
        receive_queue->datagrams.pop_front();
    }
    const auto length = static_cast<unsigned int>(datagram.bytes.size());
    NetPacket *received = NET_PacketNew(length);
    if (length > 0) {
        std::memcpy(received->bytes, datagram.bytes.data(), length);
    }
    received->length = length;
    *packet = received;
    *addr = NET_SDL_InternAddress(datagram.host, datagram.port);
    return true;
}

void NET_SDL_FormatAddress(NetAddress *addr, char *buffer, int buffer_len) {
    FormatIp(addr->ip.host, addr->ip.port, buffer, buffer_len);
}

int NET_SDL_StartLookup(const char *text) {
    const std::string address = text;
    const std::size_t colon = address.find(':');
    std::string host_name = address;
    int address_port = port;
    if (colon != std::string::npos) {
        host_name = address.substr(0, colon);
        address_port = std::atoi(address.c_str() + colon + 1);
    }
    last_lookup = last_lookup % INT_MAX + 1;
    std::uint16_t network_port;
    SDLNet_Write16(static_cast<Uint16>(address_port), &network_port);
    lookups[last_lookup] =
        PendingLookup{.host_lookup = NET_StartHostLookup(host_name, WakeEventLoop), .port = network_port};
    return last_lookup;
}

bool NET_SDL_FinishLookup(int lookup, NetAddress **addr) {
    *addr = nullptr;
    const auto found = lookups.find(lookup);
    if (found == lookups.end()) {
        return true;
    }
    std::uint32_t host;
    const int outcome = NET_HostLookupOutcome(*found->second.host_lookup, &host);
    if (outcome == NET_LOOKUP_RUNNING) {
        return false;
    }
    if (outcome == NET_LOOKUP_FOUND) {
        *addr = NET_SDL_InternAddress(host, found->second.port);
    }
    lookups.erase(found);
    return true;
}

void NET_SDL_CancelLookup(int lookup) {
    const auto found = lookups.find(lookup);
    if (found != lookups.end()) {
        NET_AbandonHostLookup(*found->second.host_lookup);
        lookups.erase(found);
    }
}

NetAddress *NET_SDL_InternAddress(std::uint32_t host, std::uint16_t address_port) {
    if (addr_table == nullptr) {
        addr_table_size = FIRST_TABLE_SIZE;
        addr_table = NewTable(addr_table_size);
        AddEmptySlots(0, addr_table_size);
    }
    const std::uint64_t key = AddressKey(host, address_port);
    const auto found = slot_of_address.find(key);
    if (found != slot_of_address.end()) {
        return addr_table[found->second];
    }
    if (empty_slots.empty()) {
        NetAddress **bigger = NewTable(addr_table_size * 2);
        std::memcpy(bigger, addr_table, sizeof(NetAddress *) * addr_table_size);
        Z_Free(addr_table);
        addr_table = bigger;
        AddEmptySlots(addr_table_size, addr_table_size * 2);
        addr_table_size *= 2;
    }
    const int slot = empty_slots.back();
    empty_slots.pop_back();
    auto *addr = static_cast<NetAddress *>(Z_Malloc(sizeof(NetAddress), PU_STATIC, nullptr));
    addr->module = &net_sdl_module;
    addr->refcount = 0;
    addr->handle = &addr->ip;
    addr->ip.host = host;
    addr->ip.port = address_port;
    addr_table[slot] = addr;
    slot_of_address.emplace(key, slot);
    return addr;
}

void NET_SDL_FreeAddress(NetAddress *addr) {
    const auto found = slot_of_address.find(AddressKey(addr->ip.host, addr->ip.port));
    if (found == slot_of_address.end() || addr_table[found->second] != addr) {
        I_Error("NET_SDL_FreeAddress: Attempted to remove an unused address!");
    }
    addr_table[found->second] = nullptr;
    empty_slots.push_back(found->second);
    slot_of_address.erase(found);
    Z_Free(addr);
}

int NET_SDL_LocalPort() {
    if (udpsocket == nullptr) {
        return 0;
    }
    IPaddress *local = SDLNet_UDP_GetPeerAddress(udpsocket, -1);
    return local != nullptr ? SDLNet_Read16(&local->port) : 0;
}

int NET_SDL_AddressTableSize() {
    return addr_table_size < 0 ? 0 : addr_table_size;
}
