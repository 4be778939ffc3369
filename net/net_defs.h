#pragma once

#include <cstdint>

#include "net_packet.h"

struct NetAddress;

// A transport's table of operations; a module is asked for nothing else.
struct NetModule {
    // Opens the transport for querying; may be called repeatedly.
    bool (*init_client)();
    // Opens the transport listening on its port.
    bool (*init_server)();
    // Closes what either init opened, so that nothing is read until the next init opens it
    // again; null when there is nothing to close.
    void (*close)();
    // Sends one packet; &net_broadcast_address means everyone on the local network.
    // False, after one line on stderr, when it could not be sent.
    bool (*send_packet)(NetAddress *addr, NetPacket *packet);
    // Fetches one waiting packet without blocking: a new packet the caller frees, and the
    // sender's address (no reference added).
    bool (*recv_packet)(NetAddress **addr, NetPacket **packet);
    // Writes the address's text form, bounded by buffer_len.
    void (*address_text)(NetAddress *addr, char *buffer, int buffer_len);
    // Destroys an address whose last reference was released.
    void (*free_address)(NetAddress *addr);
    // Starts turning a text form into an address without waiting for a name server; the
    // lookup's number (never 0) is for finish_lookup.
    int (*start_lookup)(const char *text);
    // True once the lookup is over, with the address (no reference added) or nullptr when
    // the text does not resolve; the lookup is then gone. False while it runs.
    bool (*finish_lookup)(int lookup, NetAddress **addr);
    // Abandons a lookup that has not been finished; it is gone at once.
    void (*cancel_lookup)(int lookup);
};

// IPv4 host and UDP port, both in network byte order.
struct NetIpAddress {
    std::uint32_t host;
    std::uint16_t port;
};

// One object per host and port, so addresses are compared by identity. A module's new
// address has a count of 0; every holder adds a reference and drops it when done.
struct NetAddress {
    NetModule *module;
    int refcount;
    void *handle;     // the module's own representation (&ip for the SDL module)
    NetIpAddress ip;  // SDL module
};

// Stands for every host of the local network; never freed.
extern NetAddress net_broadcast_address;
