#pragma once
// MIDI input: the composer's own input port, named "Cantobox", that any keyboard or program
// can be connected to with the system's tools, and connections of its own to the system's
// MIDI outputs (keyboards). The ALSA sequencer where there is one, else JACK; never a JACK
// server started for it. All of it is looked after on a thread of its own, so that no
// system slow to answer holds the caller, and a JACK server that comes later, goes or comes
// back is followed.

#include "midiin/alsasequencer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace cbx::midiin {

inline constexpr const char *kPortName = "Cantobox";

// A MIDI output of the system, as the Preferences list shows it.
struct MidiPort {
    std::string name;      // stable across replugging: without ALSA's client:port numbers
    bool hardware = false; // a device's own port (not a program's, not "Midi Through")
    std::string raw;       // as the system names it now (a device plugged in again differs)
};

// The name of a port as the system gives it, made stable ("USB Keyboard:USB Keyboard MIDI 1
// 24:0" -> "USB Keyboard:USB Keyboard MIDI 1"), and whether it is a device's.
MidiPort describePort(const std::string &systemName, bool jack);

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
const char *nameOf(MidiSystem system);

// Whether the port is there, and on what; why not when it is not.
struct MidiState {
    bool on = false;
    MidiSystem system = MidiSystem::Alsa;
    std::string why; // a phrase: "no JACK server"
};

class MidiBackend;

class MidiInput {
public:
    using Receive = std::function<void(std::vector<std::uint8_t>)>;
    struct Answers {
        Receive receive;                              // on an input thread, each message in order
        std::function<void(const MidiState &)> state; // on the input's thread, when it changes
        std::function<void()> portsChanged;           // on the input's thread: ports came or went
    };
    // How often the system is looked at: for a server while there is none, for ports.
    static constexpr std::chrono::milliseconds kLookEvery{2000};

    // Returns at once; the port is opened on the input's own thread, on the ALSA sequencer
    // (`openAlsa`'s, the system's when not given), else on JACK (only `only` when given),
    // and looked for again while there is none.
    explicit MidiInput(Answers answers, const MidiSystem *only = nullptr, OpenSequencer openAlsa = {});
    ~MidiInput();
    MidiInput(const MidiInput &) = delete;
    MidiInput &operator=(const MidiInput &) = delete;

    MidiState state() const;
    // The system's MIDI outputs as last seen (our own ports are not among them).
    std::vector<MidiPort> ports() const;
    // Connects to the ports the choice wants whenever they are there, and to no other.
    void follow(MidiPortChoice choice);
    std::set<std::string> connected() const;

private:
    void watch();
    void look();
    void open();
    void close(const std::string &why);
    void report(const MidiState &now);

    Answers answers_;
    const bool onlyOne_;
    const MidiSystem only_;
    const OpenSequencer openAlsa_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false, rethink_ = false, reported_ = false;
    MidiState state_;
    std::unique_ptr<MidiBackend> backend_; // touched on the input's thread only
    MidiPortChoice choice_;
    std::vector<MidiPort> ports_;
    std::set<std::string> connected_;
    std::map<std::string, std::string> links_; // on the input's thread: name, as the system names it
    std::thread thread_;
};

} // namespace cbx::midiin
