#include "net_sdl.h"

#include <SDL_net.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "i_system.h"
#include "m_argv.h"
#include "z_zone.h"

NetModule net_sdl_module = {
    .init_client = NET_SDL_InitClient,
    .init_server = NET_SDL_InitServer,
    .send_packet = NET_SDL_SendPacket,
    .recv_packet = NET_SDL_RecvPacket,
    .address_text = NET_SDL_FormatAddress,
    .free_address = NET_SDL_FreeAddress,
    .resolve_address = NET_SDL_LookupHost,
};

namespace {

constexpr int RECV_BUFFER_SIZE = 1500;
constexpr int FIRST_TABLE_SIZE = 16;

bool initialised = false;
UDPsocket udpsocket = nullptr;
UDPpacket *recvpacket = nullptr;
int port = DEFAULT_PORT;

// The module's addresses; an empty slot is null. Not allocated until the first address.
NetAddress **addr_table = nullptr;
int addr_table_size = -1;

// Takes "-port" as the current port (both openings read it).
void ReadPortOption() {
    const int p = M_FindParameterWithArgs("-port", 1);
    if (p > 0) {
        port = std::atoi(myargv[p + 1].c_str());
    }
}

// Opens the socket on local_port (0: any free port); false when that fails.
bool OpenSocket(int local_port) {
    if (SDLNet_Init() < 0) {
        return false;
    }
    udpsocket = SDLNet_UDP_Open(static_cast<Uint16>(local_port));
    return udpsocket != nullptr;
}

void FinishInit() {
    recvpacket = SDLNet_AllocPacket(RECV_BUFFER_SIZE);
    if (recvpacket == nullptr) {
        I_Error("NET_SDL: Unable to allocate the receive buffer: %s", SDLNet_GetError());
    }
    initialised = true;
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
    if (initialised) {
        return true;
    }
    ReadPortOption();
    if (!OpenSocket(0)) {
        I_Error("NET_SDL_InitClient: Unable to open a socket!");
    }
    FinishInit();
    return true;
}

bool NET_SDL_InitServer() {
    if (initialised) {
        return true;
    }
    ReadPortOption();
    if (!OpenSocket(port)) {
        I_Error("NET_SDL_InitServer: Unable to bind to port %i", port);
    }
    FinishInit();
    return true;
}

void NET_SDL_SendPacket(NetAddress *addr, NetPacket *packet) {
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
    if (SDLNet_UDP_Send(udpsocket, -1, &datagram) == 0) {
        I_Error("NET_SDL_SendPacket: Error transmitting packet: %s", SDLNet_GetError());
    }
}

bool NET_SDL_RecvPacket(NetAddress **addr, NetPacket **packet) {
    const int result = SDLNet_UDP_Recv(udpsocket, recvpacket);
    if (result < 0) {
        I_Error("NET_SDL_RecvPacket: Error receiving packet: %s", SDLNet_GetError());
    }
    if (result == 0) {
        return false;
    }
    const unsigned int length = static_cast<unsigned int>(recvpacket->len);
    NetPacket *received = NET_PacketNew(length);
    if (length > 0) {
        std::memcpy(received->bytes, recvpacket->data, length);
    }
    received->length = length;
    *packet = received;
    *addr = NET_SDL_InternAddress(recvpacket->address.host, recvpacket->address.port);
    return true;
}

void NET_SDL_FormatAddress(NetAddress *addr, char *buffer, int buffer_len) {
    if (buffer_len <= 0) {
        return;
    }
    const auto *host = reinterpret_cast<const std::uint8_t *>(&addr->ip.host);
    int used = std::snprintf(buffer, static_cast<std::size_t>(buffer_len), "%i.%i.%i.%i", host[0], host[1],
                             host[2], host[3]);
    const int host_port = SDLNet_Read16(&addr->ip.port);
    if (host_port != DEFAULT_PORT && used >= 0 && used < buffer_len) {
        std::snprintf(buffer + used, static_cast<std::size_t>(buffer_len - used), ":%i", host_port);
    }
}

NetAddress *NET_SDL_LookupHost(const char *text) {
    const std::string address = text;
    const std::size_t colon = address.find(':');
    std::string host_name = address;
    int address_port = port;
    if (colon != std::string::npos) {
        host_name = address.substr(0, colon);
        address_port = std::atoi(address.c_str() + colon + 1);
    }
    IPaddress ip;
    if (SDLNet_ResolveHost(&ip, host_name.c_str(), static_cast<Uint16>(address_port)) != 0) {
        return nullptr;
    }
    return NET_SDL_InternAddress(ip.host, ip.port);
}

NetAddress *NET_SDL_InternAddress(std::uint32_t host, std::uint16_t address_port) {
    if (addr_table == nullptr) {
        addr_table_size = FIRST_TABLE_SIZE;
        addr_table = NewTable(addr_table_size);
    }
    int empty_slot = -1;
    for (int i = 0; i < addr_table_size; ++i) {
        NetAddress *entry = addr_table[i];
        if (entry == nullptr) {
            if (empty_slot < 0) {
                empty_slot = i;
            }
        } else if (entry->ip.host == host && entry->ip.port == address_port) {
            return entry;
        }
    }
    if (empty_slot < 0) {
        NetAddress **bigger = NewTable(addr_table_size * 2);
        std::memcpy(bigger, addr_table, sizeof(NetAddress *) * addr_table_size);
        Z_Free(addr_table);
        addr_table = bigger;
        empty_slot = addr_table_size;
        addr_table_size *= 2;
    }
    auto *addr = static_cast<NetAddress *>(Z_Malloc(sizeof(NetAddress), PU_STATIC, nullptr));
    addr->module = &net_sdl_module;
    addr->refcount = 0;
    addr->handle = &addr->ip;
    addr->ip.host = host;
    addr->ip.port = address_port;
    addr_table[empty_slot] = addr;
    return addr;
}

void NET_SDL_FreeAddress(NetAddress *addr) {
    for (int i = 0; i < addr_table_size; ++i) {
        if (addr_table[i] == addr) {
            addr_table[i] = nullptr;
            Z_Free(addr);
            return;
        }
    }
    I_Error("NET_SDL_FreeAddress: Attempted to remove an unused address!");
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
