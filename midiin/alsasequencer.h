#pragma once
// The ALSA sequencer as the MIDI input uses it: one client of the program's with one input
// port "Cantobox", and the system's outputs subscribed to that port (as aconnect would), so
// that connecting keyboards makes no further client or port. Behind this interface so that
// a test can stand in for a sequencer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cbx::midiin {

// A port of another client that can be subscribed to.
struct SequencerPort {
    int client = 0, port = 0;
    std::string clientName, portName;
};

class AlsaSequencer {
public:
    using Receive = std::function<void(std::vector<std::uint8_t>)>;
    virtual ~AlsaSequencer() = default;
    // Every other client's port that sends MIDI and takes subscriptions.
    virtual std::vector<SequencerPort> outputs() = 0;
    // Subscribes the port "Cantobox" to the output, or ends that; false when the sequencer
    // refused (the port went meanwhile).
    virtual bool subscribe(int client, int port) = 0;
    virtual void unsubscribe(int client, int port) = 0;
};

// Opens the client and its port; each channel message that reaches the port is handed to
// `receive` on a thread of the sequencer's, in order, until it is destroyed. Null where
// there is no sequencer (no /dev/snd/seq).
using OpenSequencer = std::function<std::unique_ptr<AlsaSequencer>(AlsaSequencer::Receive receive)>;
std::unique_ptr<AlsaSequencer> openAlsaSequencer(AlsaSequencer::Receive receive);

} // namespace cbx::midiin
