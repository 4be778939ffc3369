/*
 * Spreads network operations over a context's transport modules in the order in which they were
 * added. A text lookup moves on to the next module when one does not resolve the text, receiving
 * stops at the first module with a packet, and broadcasting goes through them all. An address from
 * a lookup or a receive carries a reference that the caller gives back with NET_DropAddress.
 */
#include "net_io.h"

#include "i_system.h"
#include "z_zone.h"

NetAddress net_broadcast_address;

NetContext *NET_NewContext() {
    auto *context = static_cast<NetContext *>(Z_Malloc(sizeof(NetContext), PU_STATIC, nullptr));
    context->num_modules = 0;
    for (NetModule *&module : context->modules) {
        module = nullptr;
    }
    return context;
}

void NET_AddModule(NetContext *context, NetModule *module) {
    if (context->num_modules >= MAX_MODULES) {
        I_Error("NET_AddModule: No more modules for context");
    }
    context->modules[context->num_modules++] = module;
}

NetLookup NET_StartLookupInContext(NetContext *context, const char *text) {
    NetLookup lookup = {.context = context, .text = text, .module_index = 0, .lookup = 0};
    // Without modules the lookup number stays 0, and the first finish call reports the lookup as
    // over and unresolved.
    if (context->num_modules > 0) {
        lookup.lookup = context->modules[0]->start_lookup(text);
    }
    return lookup;
}

// Each call resumes at module_index, so a lookup still running is simply polled again later. With
// two modules, a null answer from module 0 moves module_index to 1, starts that module's lookup
// and polls it within the same call.
bool NET_FinishLookupInContext(NetLookup *lookup, NetAddress **addr) {
    NetContext *context = lookup->context;
    *addr = nullptr;
    while (lookup->module_index < context->num_modules) {
        NetModule *module = context->modules[lookup->module_index];
        if (!module->finish_lookup(lookup->lookup, addr)) {
            return false;
        }
        if (*addr != nullptr) {
            NET_RetainAddress(*addr);
            return true;
        }
        // This module does not know the text: the next one is asked.
        if (++lookup->module_index < context->num_modules) {
            lookup->lookup = context->modules[lookup->module_index]->start_lookup(lookup->text.c_str());
        }
    }
    return true;
}

// Once every module has failed, module_index equals num_modules and nothing is left to cancel.
void NET_CancelLookupInContext(NetLookup *lookup) {
    if (lookup->module_index < lookup->context->num_modules) {
        lookup->context->modules[lookup->module_index]->cancel_lookup(lookup->lookup);
    }
}

bool NET_ReceiveInContext(NetContext *context, NetAddress **addr, NetPacket **packet) {
    for (int i = 0; i < context->num_modules; ++i) {
        if (context->modules[i]->recv_packet(addr, packet)) {
            NET_RetainAddress(*addr);
            return true;
        }
    }
    return false;
}

bool NET_BroadcastInContext(NetContext *context, NetPacket *packet) {
    bool sent = false;
    for (int i = 0; i < context->num_modules; ++i) {
        // The send stands to the left of || so that later modules still send after one has
        // succeeded.
        sent = context->modules[i]->send_packet(&net_broadcast_address, packet) || sent;
    }
    return sent;
}

void NET_RetainAddress(NetAddress *addr) {
    if (addr != nullptr) {
        ++addr->refcount;
    }
}

void NET_DropAddress(NetAddress *addr) {
    if (addr == nullptr) {
        return;
    }
    --addr->refcount;
    // The shared broadcast address belongs to no module and is never freed.
    if (addr->refcount <= 0 && addr != &net_broadcast_address) {
        addr->module->free_address(addr);
    }
}

const char *NET_AddressText(NetAddress *addr) {
    static char buffer[128];
    if (addr == nullptr || addr->module == nullptr) {
        buffer[0] = '\0';  // no address, or the broadcast address, which no module formats
        return buffer;
    }
    addr->module->address_text(addr, buffer, sizeof(buffer) - 1);
    return buffer;
}

bool NET_SendToAddress(NetAddress *addr, NetPacket *packet) {
    return addr->module->send_packet(addr, packet);
}
