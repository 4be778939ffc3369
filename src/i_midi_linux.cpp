// The MIDI output devices on Linux: the ports of the ALSA sequencer that other clients
// may write to (hardware MIDI outputs and software synthesisers alike).
#include <alsa/asoundlib.h>

#include <optional>
#include <string>
#include <vector>

#include "i_platform.h"

namespace {

// The library reports a missing sequencer (no /dev/snd/seq) on stderr; here that only
// means there are no devices.
void IgnoreAlsaError(const char *, int, const char *, int, const char *, ...) {}

constexpr unsigned int WRITABLE = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

}  // namespace

std::vector<std::optional<std::string>> I_MidiOutputDevices() {
    std::vector<std::optional<std::string>> devices;

    snd_seq_t *seq = nullptr;
    snd_lib_error_set_handler(IgnoreAlsaError);
    const int opened = snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
    snd_lib_error_set_handler(nullptr);
    if (opened < 0) {
        return devices;
    }

    snd_seq_client_info_t *client;
    snd_seq_port_info_t *port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    const int self = snd_seq_client_id(seq);

    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        // The system client's timer and announcement ports are no instruments.
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self) {
            continue;
        }
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned int caps = snd_seq_port_info_get_capability(port);
            if ((caps & WRITABLE) != WRITABLE || (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0) {
                continue;
            }
            const char *name = snd_seq_port_info_get_name(port);
            if (name != nullptr) {
                devices.emplace_back(name);
            } else {
                devices.emplace_back(std::nullopt);
            }
        }
    }
    snd_seq_close(seq);
    return devices;
}
