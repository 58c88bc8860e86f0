#pragma once
// A MIDI keyboard of a test's own on JACK, through libjack: a client with one output port
// "out". It closes as JACK asks (deactivated first): RtMidi's way of closing, with the port
// taken away while the client runs, ended JACK 1's server now and then.

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace cbx::test {

class JackKeyboard {
public:
    // On the server JACK_DEFAULT_SERVER names; ok() is false when there is none.
    explicit JackKeyboard(const std::string &name);
    ~JackKeyboard();
    JackKeyboard(const JackKeyboard &) = delete;
    JackKeyboard &operator=(const JackKeyboard &) = delete;

    bool ok() const { return port_ != nullptr; }
    std::string portName() const;
    // The MIDI inputs of every client, "Cantobox:Cantobox" among them.
    std::vector<std::string> inputs() const;
    bool connectTo(const std::string &input);
    // Sent at JACK's next period, in order.
    void send(const std::vector<std::uint8_t> &message);

private:
    static int process(std::uint32_t frames, void *self);
    jack_client_t *client_ = nullptr;
    std::atomic<jack_port_t *> port_{nullptr};
    jack_ringbuffer_t *ring_ = nullptr;
};

} // namespace cbx::test
