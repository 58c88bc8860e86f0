#pragma once
// MIDI input through RtMidi: the composer's own input port, named "Cantobox", that any
// keyboard or program can be connected to with the system's tools, and connections of its
// own to the system's MIDI outputs (keyboards). The ALSA sequencer where there is one, else
// JACK; never a JACK server started for it.

#include "common/result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cbx::midiin {

struct MidiClient;

inline constexpr const char *kPortName = "Cantobox";

// A MIDI output of the system, as the Preferences list shows it.
struct MidiPort {
    std::string name;      // stable across replugging: without ALSA's client:port numbers
    bool hardware = false; // a device's own port (not a program's, not "Midi Through")
    std::string raw;       // as the system names it now (a device plugged in again differs)
};

// The name of a port as RtMidi gives it, made stable ("USB Keyboard:USB Keyboard MIDI 1
// 24:0" -> "USB Keyboard:USB Keyboard MIDI 1"), and whether it is a device's.
MidiPort describePort(const std::string &rtMidiName, bool jack);

// Which ports the user wants: every device's port unless unchecked, a program's only when
// checked. Kept by name, so a keyboard plugged in again is still known.
struct MidiPortChoice {
    std::set<std::string> checked, unchecked;
    bool wants(const MidiPort &port) const {
        return checked.count(port.name) || (port.hardware && !unchecked.count(port.name));
    }
    void set(const MidiPort &port, bool on);
};

enum class MidiSystem { Alsa, Jack };

class MidiInput {
public:
    // Called on RtMidi's own thread, once for each message, in the order they came.
    using Receive = std::function<void(std::vector<std::uint8_t>)>;

    // Opens the port "Cantobox" on the ALSA sequencer, else on JACK (only `only` when given);
    // why not when neither is there.
    static Result<std::unique_ptr<MidiInput>> open(Receive receive, const MidiSystem *only = nullptr);
    ~MidiInput();
    MidiInput(const MidiInput &) = delete;
    MidiInput &operator=(const MidiInput &) = delete;

    MidiSystem system() const { return system_; }
    const char *systemName() const { return system_ == MidiSystem::Alsa ? "ALSA" : "JACK"; }

    // The system's MIDI outputs present now (our own ports are not among them).
    std::vector<MidiPort> ports() const;
    // Connects to the ports named in `wanted` that are present and lets go of the others.
    // A port that goes away is let go of by the next call; nothing else is lost.
    void connectTo(const std::set<std::string> &wanted);
    std::set<std::string> connected() const;

private:
    MidiInput(MidiSystem system, Receive receive);
    std::unique_ptr<MidiClient> makeClient() const;
    void letGo(std::unique_ptr<MidiClient> client, bool ownPort) const;

    struct Trouble;
    MidiSystem system_;
    std::shared_ptr<Receive> receive_;
    std::unique_ptr<Trouble> trouble_; // outlives every client that reports to it
    std::unique_ptr<MidiClient> own_;  // the port others connect to
    struct Link {
        std::string raw;
        std::unique_ptr<MidiClient> in;
    };
    std::map<std::string, Link> links_; // our connections, by port name
};

} // namespace cbx::midiin
