#pragma once

#include "net_defs.h"

inline constexpr int MAX_MODULES = 16;

// Transport modules, asked in the order in which they were added.
struct NetContext {
    NetModule *modules[MAX_MODULES];
    int num_modules;
};

// A context without modules (zone memory; it lives as long as the program).
NetContext *NET_NewContext();

// Appends a module; a seventeenth is fatal.
void NET_AddModule(NetContext *context, NetModule *module);

// The first module's address for the text, with one reference for the caller; nullptr
// when no module resolves it.
NetAddress *NET_ResolveInContext(NetContext *context, const char *text);

// The first packet any module has waiting; the address carries one reference for the
// caller and the packet is the caller's to free.
bool NET_ReceiveInContext(NetContext *context, NetAddress **addr, NetPacket **packet);

// Sends the packet to everyone on the local network through every module.
void NET_BroadcastInContext(NetContext *context, NetPacket *packet);

void NET_RetainAddress(NetAddress *addr);  // nothing for nullptr

// Drops one reference; the module frees the address when none is left. Nothing for nullptr.
void NET_DropAddress(NetAddress *addr);

// The address's text form in a shared buffer, valid until the next call.
const char *NET_AddressText(NetAddress *addr);

void NET_SendToAddress(NetAddress *addr, NetPacket *packet);
