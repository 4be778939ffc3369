#pragma once

#include "net_defs.h"

// IPv4 UDP through SDL2_net. Text addresses are "host" or "host:port"; the port
// defaults to the current one (2342, or "-port"). A socket that cannot be opened is
// fatal; a packet that cannot be sent is reported and the caller goes on. Host names are
// looked up by worker threads that only call getaddrinfo. While the socket is open a
// receiving thread empties it as datagrams arrive; when one arrives after a fetch found
// nothing, and when a lookup ends, the module pushes an SDL event so that the program's
// event loop wakes. Closed, the socket costs nothing: no thread reads it.
extern NetModule net_sdl_module;

inline constexpr int DEFAULT_PORT = 2342;

// Opens a socket on a free local port unless one is open; reads "-port" the first time.
bool NET_SDL_InitClient();

// Opens a socket on the current port (2342, or "-port", read the first time).
bool NET_SDL_InitServer();
// Closes the socket without waiting: what arrives from now on is not read, and what was
// read and not fetched is dropped. The next opening opens a new socket.
void NET_SDL_Close();

// False, after "NET_SDL_SendPacket: Error transmitting packet to ADDRESS: REASON" on
// stderr, when the datagram could not be sent.
bool NET_SDL_SendPacket(NetAddress *addr, NetPacket *packet);
// The oldest datagram the receiving thread has queued (cut to 1500 bytes); never waits.
bool NET_SDL_RecvPacket(NetAddress **addr, NetPacket **packet);

// "a.b.c.d", with ":port" appended unless the port is 2342.
void NET_SDL_FormatAddress(NetAddress *addr, char *buffer, int buffer_len);
void NET_SDL_FreeAddress(NetAddress *addr);

// A dotted address (or an empty host) is settled at once; a host name goes to the worker.
int NET_SDL_StartLookup(const char *text);
bool NET_SDL_FinishLookup(int lookup, NetAddress **addr);
void NET_SDL_CancelLookup(int lookup);

// The one address object for this host and port (network byte order), created when new
// with no reference.
NetAddress *NET_SDL_InternAddress(std::uint32_t host, std::uint16_t port);

// The port of the local socket in host order (0 while closed), for diagnostics.
int NET_SDL_LocalPort();

// Slots in the address table (0 before the first address).
int NET_SDL_AddressTableSize();
