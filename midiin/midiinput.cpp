#include "midiin/midiinput.h"

#include <rtmidi/RtMidi.h>

#include <cstdlib>
#include <regex>

namespace cbx::midiin {

namespace {
// RtMidi reports through this instead of printing or throwing once it is set: a client
// remembers whether something went wrong, and the caller looks.
struct ClientTrouble {
    bool failed = false;
    std::string message;
};

void noteTrouble(RtMidiError::Type type, const std::string &text, void *data) {
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    auto *trouble = static_cast<ClientTrouble *>(data);
    trouble->failed = true;
    trouble->message = text;
}

RtMidi::Api apiOf(MidiSystem system) { return system == MidiSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK; }

} // namespace

struct MidiInput::Trouble : ClientTrouble {};

MidiPort describePort(const std::string &rtMidiName, bool jack) {
    MidiPort port;
    port.raw = rtMidiName;
    if (jack) {
        port.name = rtMidiName;
        // Devices reach JACK through its own ALSA bridge ("system:midi_capture_1") or a2jmidid.
        port.hardware = (rtMidiName.rfind("system:", 0) == 0 || rtMidiName.rfind("a2j:", 0) == 0) &&
                        rtMidiName.find("Midi Through") == std::string::npos;
        return port;
    }
    static const std::regex numbers(R"(^(.*) (\d+):(\d+)$)");
    std::smatch m;
    if (std::regex_match(rtMidiName, m, numbers)) {
        port.name = m[1].str();
        // ALSA: clients 16 to 127 are the kernel's, one for each device; 14 is Midi Through,
        // from 128 on programs.
        const long client = std::strtol(m[2].str().c_str(), nullptr, 10);
        port.hardware = client >= 16 && client < 128;
    } else {
        port.name = rtMidiName;
    }
    return port;
}

void MidiPortChoice::set(const MidiPort &port, bool on) {
    checked.erase(port.name);
    unchecked.erase(port.name);
    if (on && !port.hardware) checked.insert(port.name);
    if (!on && port.hardware) unchecked.insert(port.name);
}

MidiInput::MidiInput(MidiSystem system, Receive receive)
    : system_(system), receive_(std::make_shared<Receive>(std::move(receive))), trouble_(std::make_unique<Trouble>()) {}

MidiInput::~MidiInput() = default;

std::unique_ptr<RtMidiIn> MidiInput::makeClient() const {
    auto in = std::make_unique<RtMidiIn>(apiOf(system_), kPortName);
    // From here on RtMidi neither prints nor throws: what goes wrong is noted for the caller.
    in->setErrorCallback(noteTrouble, trouble_.get());
    in->ignoreTypes(true, true, true); // system exclusive, timing and active sensing
    in->setCallback(
        [](double, std::vector<unsigned char> *message, void *data) {
            if (message) (*static_cast<Receive *>(data))(std::vector<std::uint8_t>(message->begin(), message->end()));
        },
        receive_.get());
    return in;
}

Result<std::unique_ptr<MidiInput>> MidiInput::open(Receive receive, const MidiSystem *only) {
    // A program that only listens never starts a JACK server of its own.
    ::setenv("JACK_NO_START_SERVER", "1", 0);
    std::string why;
    for (MidiSystem system : {MidiSystem::Alsa, MidiSystem::Jack}) {
        if (only && *only != system) continue;
        std::vector<RtMidi::Api> apis;
        RtMidi::getCompiledApi(apis);
        bool built = false;
        for (RtMidi::Api api : apis) built = built || api == apiOf(system);
        if (!built) continue;
        std::unique_ptr<MidiInput> input(new MidiInput(system, receive));
        try {
            input->own_ = input->makeClient(); // throws where there is no ALSA sequencer
            input->own_->openVirtualPort(kPortName);
        } catch (const RtMidiError &) {
            continue;
        }
        if (!input->trouble_->failed) return input;
    }
    if (only) return Status::failure(*only == MidiSystem::Alsa ? "no ALSA sequencer" : "no JACK server");
    return Status::failure("no ALSA sequencer and no JACK server");
}

std::vector<MidiPort> MidiInput::ports() const {
    std::vector<MidiPort> found;
    const unsigned count = own_->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = own_->getPortName(i);
        if (name.empty()) continue; // gone while we looked
        found.push_back(describePort(name, system_ == MidiSystem::Jack));
    }
    return found;
}

void MidiInput::connectTo(const std::set<std::string> &wanted) {
    const unsigned count = own_->getPortCount();
    std::map<std::string, std::pair<unsigned, std::string>> present; // name: index, raw name
    for (unsigned i = 0; i < count; ++i) {
        const std::string raw = own_->getPortName(i);
        if (!raw.empty()) present.emplace(describePort(raw, system_ == MidiSystem::Jack).name, std::make_pair(i, raw));
    }
    // Let go of what is not wanted, not there, or was plugged in again under a new number.
    for (auto it = links_.begin(); it != links_.end();) {
        const auto there = present.find(it->first);
        if (!wanted.count(it->first) || there == present.end() || there->second.second != it->second.raw)
            it = links_.erase(it);
        else
            ++it;
    }
    for (const auto &[name, where] : present) {
        const auto &[index, raw] = where;
        if (!wanted.count(name) || links_.count(name)) continue;
        trouble_->failed = false;
        try {
            auto in = makeClient();
            in->openPort(index, kPortName);
            if (!trouble_->failed) links_.emplace(name, Link{raw, std::move(in)});
        } catch (const RtMidiError &) {
            // a port that went away in between: the next call tries again
        }
    }
}

std::set<std::string> MidiInput::connected() const {
    std::set<std::string> names;
    for (const auto &[name, in] : links_) names.insert(name);
    return names;
}

} // namespace cbx::midiin
