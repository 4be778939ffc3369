#pragma once

#include <string>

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

// A text address being resolved through a context's modules, asked in order.
struct NetLookup {
    NetContext *context;
    std::string text;
    int module_index;  // the module now asked
    int lookup;        // its lookup
};

// Starts resolving the text; never waits for a name server.
NetLookup NET_StartLookupInContext(NetContext *context, const char *text);

// True once the lookup is over, with the first module's address for the text (one
// reference for the caller) or nullptr when no module resolves it. False while it runs.
bool NET_FinishLookupInContext(NetLookup *lookup, NetAddress **addr);

// Abandons a lookup that has not been finished.
void NET_CancelLookupInContext(NetLookup *lookup);

// The first packet any module has waiting; the address carries one reference for the
// caller and the packet is the caller's to free.
bool NET_ReceiveInContext(NetContext *context, NetAddress **addr, NetPacket **packet);

// Sends the packet to everyone on the local network through every module; false when
// no module could send it.
bool NET_BroadcastInContext(NetContext *context, NetPacket *packet);

void NET_RetainAddress(NetAddress *addr);  // nothing for nullptr

// Drops one reference; the module frees the address when none is left. Nothing for nullptr.
void NET_DropAddress(NetAddress *addr);

// The address's text form in a shared buffer, valid until the next call.
const char *NET_AddressText(NetAddress *addr);

// False when the packet could not be sent (the module has said why on stderr).
bool NET_SendToAddress(NetAddress *addr, NetPacket *packet);
