#include "midiin/midiinput.h"

#include "midiin/alsasequencer.h"
#include "midiin/jackclient.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <regex>

namespace cbx::midiin {

// One system's port and connections, used on the input's thread only.
class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual MidiSystem system() const = 0;
    virtual bool alive() const = 0;
    // The system's MIDI outputs, as it names them now.
    virtual std::vector<std::string> outputs() = 0;
    virtual bool link(const std::string &output) = 0;
    virtual void unlink(const std::string &output) = 0;
};

namespace {

// JACK through libjack: the client stays for the next input when this one ends.
class JackBackend final : public MidiBackend {
public:
    JackBackend(JackClient &client, MidiInput::Receive receive) : client_(client) {
        client_.answerTo(std::move(receive));
    }
    ~JackBackend() override { client_.leave(); }
    MidiSystem system() const override { return MidiSystem::Jack; }
    bool alive() const override { return client_.alive(); }
    std::vector<std::string> outputs() override { return client_.outputs(); }
    bool link(const std::string &output) override { return client_.connect(output); }
    void unlink(const std::string &output) override { client_.disconnect(output); }

private:
    JackClient &client_;
};

// The ALSA sequencer: our one client and port, each connection a subscription to it.
class AlsaBackend final : public MidiBackend {
public:
    explicit AlsaBackend(std::unique_ptr<AlsaSequencer> sequencer) : sequencer_(std::move(sequencer)) {}
    MidiSystem system() const override { return MidiSystem::Alsa; }
    bool alive() const override { return true; }
    std::vector<std::string> outputs() override {
        seen_.clear();
        std::vector<std::string> found;
        for (const SequencerPort &port : sequencer_->outputs()) {
            // As aconnect -l and other programs name it: "client:port client-number:port-number".
            std::string name = port.clientName + ":" + port.portName + " " + std::to_string(port.client) + ":" +
                               std::to_string(port.port);
            seen_[name] = {port.client, port.port};
            found.push_back(std::move(name));
        }
        return found;
    }
    bool link(const std::string &output) override {
        const auto at = seen_.find(output);
        if (at == seen_.end() || !sequencer_->subscribe(at->second.first, at->second.second)) return false;
        linked_[output] = at->second;
        return true;
    }
    void unlink(const std::string &output) override {
        const auto at = linked_.find(output);
        if (at == linked_.end()) return;
        sequencer_->unsubscribe(at->second.first, at->second.second);
        linked_.erase(at);
    }

private:
    std::unique_ptr<AlsaSequencer> sequencer_;
    std::map<std::string, std::pair<int, int>> seen_, linked_; // name: client, port
};

} // namespace

const char *nameOf(MidiSystem system) { return system == MidiSystem::Alsa ? "ALSA" : "JACK"; }

MidiPort describePort(const std::string &systemName, bool jack) {
    MidiPort port;
    port.raw = systemName;
    if (jack) {
        port.name = systemName;
        // Devices reach JACK through its own ALSA bridge ("system:midi_capture_1") or a2jmidid.
        port.hardware = (systemName.rfind("system:", 0) == 0 || systemName.rfind("a2j:", 0) == 0) &&
                        systemName.find("Midi Through") == std::string::npos;
        return port;
    }
    static const std::regex numbers(R"(^(.*) (\d+):(\d+)$)");
    std::smatch m;
    if (std::regex_match(systemName, m, numbers)) {
        port.name = m[1].str();
        // ALSA: clients 16 to 127 are the kernel's, one for each device; 14 is Midi Through,
        // from 128 on programs.
        const long client = std::strtol(m[2].str().c_str(), nullptr, 10);
        port.hardware = client >= 16 && client < 128;
    } else {
        port.name = systemName;
    }
    return port;
}

void MidiPortChoice::set(const MidiPort &port, bool on) {
    checked.erase(port.name);
    unchecked.erase(port.name);
    if (on && !port.hardware) checked.insert(port.name);
    if (!on && port.hardware) unchecked.insert(port.name);
}

MidiInput::MidiInput(Answers answers, const MidiSystem *only, OpenSequencer openAlsa)
    : answers_(std::move(answers)), onlyOne_(only != nullptr), only_(only ? *only : MidiSystem::Alsa),
      openAlsa_(openAlsa ? std::move(openAlsa) : OpenSequencer(openAlsaSequencer)) {
    thread_ = std::thread([this] { watch(); });
}

MidiInput::~MidiInput() {
    {
        const std::lock_guard hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

MidiState MidiInput::state() const {
    const std::lock_guard hold(lock_);
    return state_;
}

std::vector<MidiPort> MidiInput::ports() const {
    const std::lock_guard hold(lock_);
    return ports_;
}

void MidiInput::follow(MidiPortChoice choice) {
    {
        const std::lock_guard hold(lock_);
        choice_ = std::move(choice);
        rethink_ = true;
    }
    wake_.notify_all();
}

std::set<std::string> MidiInput::connected() const {
    const std::lock_guard hold(lock_);
    return connected_;
}

void MidiInput::watch() {
    // JACK 1's threads, made from this one, write to the next client of the graph: one that
    // went away would end the program with SIGPIPE. Blocked, the write only fails.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    std::unique_lock hold(lock_);
    while (!stop_) {
        hold.unlock();
        look();
        hold.lock();
        wake_.wait_for(hold, kLookEvery, [this] { return stop_ || rethink_; });
        rethink_ = false;
    }
    hold.unlock();
    links_.clear();
    backend_.reset();
}

// Talks to the system without the lock held: a slow answer holds no caller.
void MidiInput::look() {
    if (backend_ && !backend_->alive()) close("the JACK server stopped");
    if (!backend_) open();
    if (!backend_) return;
    std::vector<MidiPort> present;
    for (const std::string &name : backend_->outputs())
        present.push_back(describePort(name, backend_->system() == MidiSystem::Jack));
    MidiPortChoice choice;
    {
        const std::lock_guard hold(lock_);
        choice = choice_;
    }
    // Let go of what is not wanted, not there, or was plugged in again under a new number.
    for (auto it = links_.begin(); it != links_.end();) {
        const auto there =
            std::find_if(present.begin(), present.end(), [&](const MidiPort &port) { return port.name == it->first; });
        if (there != present.end() && there->raw == it->second && choice.wants(*there)) {
            ++it;
            continue;
        }
        backend_->unlink(it->second);
        it = links_.erase(it);
    }
    // Also when nothing came or went: a connection the system refused is tried again.
    for (const MidiPort &port : present)
        if (choice.wants(port) && !links_.count(port.name) && backend_->link(port.raw))
            links_.emplace(port.name, port.raw);
    std::set<std::string> connected;
    for (const auto &[name, raw] : links_) connected.insert(name);
    bool changed = false;
    {
        const std::lock_guard hold(lock_);
        changed = present.size() != ports_.size();
        for (std::size_t i = 0; !changed && i < present.size(); ++i) changed = present[i].raw != ports_[i].raw;
        ports_ = std::move(present);
        connected_ = std::move(connected);
    }
    if (changed && answers_.portsChanged) answers_.portsChanged();
}

void MidiInput::open() {
    for (MidiSystem system : {MidiSystem::Alsa, MidiSystem::Jack}) {
        if (onlyOne_ && only_ != system) continue;
        if (system == MidiSystem::Alsa) {
            if (auto sequencer = openAlsa_(answers_.receive))
                backend_ = std::make_unique<AlsaBackend>(std::move(sequencer));
        } else if (JackClient *client = JackClient::open())
            backend_ = std::make_unique<JackBackend>(*client, answers_.receive);
        if (backend_) {
            report({true, system, {}});
            return;
        }
    }
    std::string why = "no ALSA sequencer and no JACK server";
    if (onlyOne_) why = only_ == MidiSystem::Alsa ? "no ALSA sequencer" : "no JACK server";
    report({false, onlyOne_ ? only_ : MidiSystem::Alsa, why});
}

void MidiInput::close(const std::string &why) {
    const MidiSystem system = backend_->system();
    links_.clear();
    backend_.reset();
    {
        const std::lock_guard hold(lock_);
        ports_.clear();
        connected_.clear();
    }
    report({false, system, why});
    if (answers_.portsChanged) answers_.portsChanged();
}

// Only what changes is told: a system still missing at each look is said once.
void MidiInput::report(const MidiState &now) {
    {
        const std::lock_guard hold(lock_);
        if (reported_ && now.on == state_.on && (now.system == state_.system || !now.on)) return;
        reported_ = true;
        state_ = now;
    }
    if (answers_.state) answers_.state(now);
}

} // namespace cbx::midiin
