#include "midiin/midiinput.h"

#include <rtmidi/RtMidi.h>

#include <cstdlib>
#include <mutex>
#include <regex>

namespace cbx::midiin {

namespace {
// RtMidi reports through this instead of printing or throwing once it is set: a client
// remembers whether something went wrong, and the caller looks.
struct ClientTrouble {
    bool failed = false;
    std::string message;
};

RtMidi::Api apiOf(MidiSystem system) { return system == MidiSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK; }

std::string jackServerName() {
    const char *name = std::getenv("JACK_DEFAULT_SERVER");
    return name ? name : "";
}

} // namespace

struct MidiInput::Trouble : ClientTrouble {};

// One RtMidi client and what its callbacks reach. RtMidi calls them on its own thread for
// as long as the client lives, so a client let go of is first pointed at nothing.
struct MidiClient {
    struct Answers {
        std::mutex lock;
        std::shared_ptr<MidiInput::Receive> receive;
        ClientTrouble *trouble = nullptr;
    };
    std::unique_ptr<Answers> answers = std::make_unique<Answers>(); // declared first: gone last
    std::unique_ptr<RtMidiIn> in;
    std::string jackServer; // the server a JACK client belongs to

    void answerTo(std::shared_ptr<MidiInput::Receive> receive, ClientTrouble *trouble) {
        const std::lock_guard hold(answers->lock);
        answers->receive = std::move(receive);
        answers->trouble = trouble;
    }

    static void deliver(double, std::vector<unsigned char> *message, void *data) {
        auto *to = static_cast<Answers *>(data);
        const std::lock_guard hold(to->lock);
        if (message && to->receive) (*to->receive)(std::vector<std::uint8_t>(message->begin(), message->end()));
    }
    static void noteTrouble(RtMidiError::Type type, const std::string &text, void *data) {
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
        auto *to = static_cast<Answers *>(data);
        const std::lock_guard hold(to->lock);
        if (!to->trouble) return;
        to->trouble->failed = true;
        to->trouble->message = text;
    }
};

namespace {
// RtMidi takes a JACK client's port away while the client is still running, which races
// with libjack's own threads and now and then crashes the program. So a JACK client is
// never closed while the program runs: one let go of answers to nothing and is kept (the
// system closes it when the program ends), and the next open on the same server takes the
// port "Cantobox" back. Kept for the program's life on purpose: never destroyed.
struct JackKeep {
    std::unique_ptr<MidiClient> own;
    std::vector<std::unique_ptr<MidiClient>> idle;
};
JackKeep &jackKeep() {
    static auto *keep = new JackKeep;
    return *keep;
}
} // namespace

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

MidiInput::~MidiInput() {
    for (auto &[name, link] : links_) letGo(std::move(link.in), false);
    letGo(std::move(own_), true);
}

std::unique_ptr<MidiClient> MidiInput::makeClient() const {
    auto client = std::make_unique<MidiClient>();
    client->answerTo(receive_, trouble_.get());
    client->in = std::make_unique<RtMidiIn>(apiOf(system_), kPortName);
    if (system_ == MidiSystem::Jack) client->jackServer = jackServerName();
    // From here on RtMidi neither prints nor throws: what goes wrong is noted for the caller.
    client->in->setErrorCallback(MidiClient::noteTrouble, client->answers.get());
    client->in->ignoreTypes(true, true, true); // system exclusive, timing and active sensing
    client->in->setCallback(MidiClient::deliver, client->answers.get());
    return client;
}

void MidiInput::letGo(std::unique_ptr<MidiClient> client, bool ownPort) const {
    if (!client) return;
    client->answerTo(nullptr, nullptr);
    if (system_ != MidiSystem::Jack) return; // an ALSA client closes cleanly
    JackKeep &keep = jackKeep();
    if (ownPort && !keep.own)
        keep.own = std::move(client);
    else
        keep.idle.push_back(std::move(client));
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
        JackKeep &keep = jackKeep();
        if (system == MidiSystem::Jack && keep.own && keep.own->jackServer == jackServerName()) {
            input->own_ = std::move(keep.own);
            input->own_->answerTo(input->receive_, input->trouble_.get());
            return input;
        }
        try {
            input->own_ = input->makeClient(); // throws where there is no ALSA sequencer
            input->own_->in->openVirtualPort(kPortName);
        } catch (const RtMidiError &) {
            input->own_.reset(); // no port was made: it closes cleanly
            continue;
        }
        if (!input->trouble_->failed) return input;
        input->own_.reset();
    }
    if (only) return Status::failure(*only == MidiSystem::Alsa ? "no ALSA sequencer" : "no JACK server");
    return Status::failure("no ALSA sequencer and no JACK server");
}

std::vector<MidiPort> MidiInput::ports() const {
    std::vector<MidiPort> found;
    const unsigned count = own_->in->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = own_->in->getPortName(i);
        if (name.empty()) continue; // gone while we looked
        found.push_back(describePort(name, system_ == MidiSystem::Jack));
    }
    return found;
}

void MidiInput::connectTo(const std::set<std::string> &wanted) {
    const unsigned count = own_->in->getPortCount();
    std::map<std::string, std::pair<unsigned, std::string>> present; // name: index, raw name
    for (unsigned i = 0; i < count; ++i) {
        const std::string raw = own_->in->getPortName(i);
        if (!raw.empty()) present.emplace(describePort(raw, system_ == MidiSystem::Jack).name, std::make_pair(i, raw));
    }
    // Let go of what is not wanted, not there, or was plugged in again under a new number.
    for (auto it = links_.begin(); it != links_.end();) {
        const auto there = present.find(it->first);
        if (!wanted.count(it->first) || there == present.end() || there->second.second != it->second.raw) {
            letGo(std::move(it->second.in), false);
            it = links_.erase(it);
        } else
            ++it;
    }
    for (const auto &[name, where] : present) {
        const auto &[index, raw] = where;
        if (!wanted.count(name) || links_.count(name)) continue;
        trouble_->failed = false;
        try {
            auto client = makeClient();
            client->in->openPort(index, kPortName);
            if (!trouble_->failed)
                links_.emplace(name, Link{raw, std::move(client)});
            else
                letGo(std::move(client), false);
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
