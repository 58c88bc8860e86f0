/*
 * Carries short MIDI messages from a test's thread to JACK's process callback through a ring
 * buffer of fixed-size records. send() only queues a record; process() later drains the queue into
 * the output port. The port pointer doubles as the sign of success: it stays null, or goes back to
 * null, when setup fails.
 */
#include "jackkeyboard.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

namespace cbx::test {

namespace {
constexpr std::size_t kRecord = 4; // a message's length, then up to three bytes
}

JackKeyboard::JackKeyboard(const std::string &name) {
    ring_ = jack_ringbuffer_create(1 << 16);
    client_ = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
    if (!client_) return;
    jack_set_process_callback(client_, &JackKeyboard::process, this);
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // ok() looks at the port alone, so a failed activation must clear it; the client stays for the
    // destructor to close.
    if (port_ && jack_activate(client_) != 0) port_ = nullptr;
}

JackKeyboard::~JackKeyboard() {
    if (client_) {
        // Ends the callbacks before the ring they read is freed.
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    jack_ringbuffer_free(ring_);
}

std::string JackKeyboard::portName() const {
    jack_port_t *port = port_;
    return port ? jack_port_name(port) : "";
}

std::vector<std::string> JackKeyboard::inputs() const {
    std::vector<std::string> found;
    if (!client_) return found;
    if (const char **names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
        for (const char **n = names; *n; ++n) found.emplace_back(*n);
        jack_free(names);
    }
    return found;
}

bool JackKeyboard::connectTo(const std::string &input) {
    jack_port_t *port = port_;
    return port && jack_connect(client_, jack_port_name(port), input.c_str()) == 0;
}

void JackKeyboard::send(const std::vector<std::uint8_t> &message) {
    // An unsuitable message, or one the ring has no room for, is dropped without a sign to the
    // caller.
    if (message.empty() || message.size() > 3 || jack_ringbuffer_write_space(ring_) < kRecord) return;
    // 90 3C 40 becomes 03 90 3C 40; C0 05 becomes 02 C0 05 00, padded to keep records aligned.
    char record[kRecord] = {static_cast<char>(message.size())};
    for (std::size_t i = 0; i < message.size(); ++i) record[i + 1] = static_cast<char>(message[i]);
    jack_ringbuffer_write(ring_, record, kRecord);
}

int JackKeyboard::process(std::uint32_t frames, void *self) {
    auto *k = static_cast<JackKeyboard *>(self);
    jack_port_t *port = k->port_;
    if (!port) return 0;
    void *buffer = jack_port_get_buffer(port, frames);
    // Needed every period, even with nothing queued, before events are written.
    jack_midi_clear_buffer(buffer);
    char record[kRecord];
    while (jack_ringbuffer_read_space(k->ring_) >= kRecord) {
        // Only peeked, so a record that does not fit stays queued.
        jack_ringbuffer_peek(k->ring_, record, kRecord);
        const auto size = static_cast<std::size_t>(record[0]);
        if (jack_midi_event_write(buffer, 0, reinterpret_cast<const jack_midi_data_t *>(record + 1), size) != 0)
            break; // the period is full: the rest go at the next
        jack_ringbuffer_read_advance(k->ring_, kRecord);
    }
    return 0;
}

} // namespace cbx::test
