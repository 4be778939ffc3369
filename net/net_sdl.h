#pragma once

#include "net_defs.h"

// IPv4 UDP through SDL2_net. Text addresses are "host" or "host:port"; the port
// defaults to the current one (2342, or "-port"). Transport failures are fatal.
extern NetModule net_sdl_module;

inline constexpr int DEFAULT_PORT = 2342;

// Opens a socket on a free local port; reads "-port" the first time.
bool NET_SDL_InitClient();

// Opens a socket on the current port (2342, or "-port", read the first time).
bool NET_SDL_InitServer();

void NET_SDL_SendPacket(NetAddress *addr, NetPacket *packet);
bool NET_SDL_RecvPacket(NetAddress **addr, NetPacket **packet);

// "a.b.c.d", with ":port" appended unless the port is 2342.
void NET_SDL_FormatAddress(NetAddress *addr, char *buffer, int buffer_len);
void NET_SDL_FreeAddress(NetAddress *addr);
NetAddress *NET_SDL_LookupHost(const char *text);

// The one address object for this host and port (network byte order), created when new
// with no reference.
NetAddress *NET_SDL_InternAddress(std::uint32_t host, std::uint16_t port);

// The port of the local socket in host order (0 before initialisation), for diagnostics.
int NET_SDL_LocalPort();

// Slots in the address table (0 before the first address).
int NET_SDL_AddressTableSize();
