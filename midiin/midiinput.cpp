#include "midiin/midiinput.h"

#include "midiin/jackclient.h"

#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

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

// RtMidi reports through this instead of printing or throwing once it is set: a client
// remembers whether something went wrong, and the caller looks.
struct AlsaClient {
    struct Answers {
        std::mutex lock;
        MidiInput::Receive receive;
        bool failed = false;
    };
    std::unique_ptr<Answers> answers = std::make_unique<Answers>(); // declared first: gone last
    std::unique_ptr<RtMidiIn> in;

    explicit AlsaClient(MidiInput::Receive receive) {
        answers->receive = std::move(receive);
        in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kPortName);
        in->setErrorCallback(noteTrouble, answers.get());
        in->ignoreTypes(true, true, true); // system exclusive, timing and active sensing
        in->setCallback(deliver, answers.get());
    }
    // RtMidi calls in on its own thread for as long as the client lives.
    ~AlsaClient() {
        const std::lock_guard hold(answers->lock);
        answers->receive = nullptr;
    }
    bool failed() {
        const std::lock_guard hold(answers->lock);
        return answers->failed;
    }

    static void deliver(double, std::vector<unsigned char> *message, void *data) {
        auto *to = static_cast<Answers *>(data);
        const std::lock_guard hold(to->lock);
        if (message && to->receive) to->receive(std::vector<std::uint8_t>(message->begin(), message->end()));
    }
    static void noteTrouble(RtMidiError::Type type, const std::string &, void *data) {
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
        auto *to = static_cast<Answers *>(data);
        const std::lock_guard hold(to->lock);
        to->failed = true;
    }
};

void sayNothing(const char *, int, const char *, int, const char *, ...) {}

bool alsaSequencerThere() {
    static std::once_flag silenced;
    // A machine without a sequencer is no error of the user's: the status line says so.
    std::call_once(silenced, [] { snd_lib_error_set_handler(sayNothing); });
    snd_seq_t *seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_close(seq);
    return true;
}

// The ALSA sequencer through RtMidi: our port, and a client of RtMidi's for each connection.
// An ALSA client closes cleanly.
class AlsaBackend final : public MidiBackend {
public:
    static std::unique_ptr<AlsaBackend> open(MidiInput::Receive receive) {
        // RtMidi prints before it throws: it is asked only where the sequencer is there.
        if (!alsaSequencerThere()) return nullptr;
        std::unique_ptr<AlsaBackend> backend(new AlsaBackend(receive));
        try {
            backend->own_ = std::make_unique<AlsaClient>(receive);
            backend->own_->in->openVirtualPort(kPortName);
        } catch (const RtMidiError &) {
            return nullptr;
        }
        if (backend->own_->failed()) return nullptr;
        return backend;
    }
    MidiSystem system() const override { return MidiSystem::Alsa; }
    bool alive() const override { return true; }
    std::vector<std::string> outputs() override {
        std::vector<std::string> found;
        const unsigned count = own_->in->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = own_->in->getPortName(i);
            if (!name.empty()) found.push_back(std::move(name)); // empty: gone while we looked
        }
        return found;
    }
    bool link(const std::string &output) override {
        const unsigned count = own_->in->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            if (own_->in->getPortName(i) != output) continue;
            try {
                auto client = std::make_unique<AlsaClient>(receive_);
                client->in->openPort(i, kPortName);
                if (client->failed()) return false;
                links_[output] = std::move(client);
                return true;
            } catch (const RtMidiError &) {
                return false; // gone in between: tried again next time
            }
        }
        return false;
    }
    void unlink(const std::string &output) override { links_.erase(output); }

private:
    explicit AlsaBackend(MidiInput::Receive receive) : receive_(std::move(receive)) {}
    MidiInput::Receive receive_;
    std::unique_ptr<AlsaClient> own_;
    std::map<std::string, std::unique_ptr<AlsaClient>> links_;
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

MidiInput::MidiInput(Answers answers, const MidiSystem *only)
    : answers_(std::move(answers)), onlyOne_(only != nullptr), only_(only ? *only : MidiSystem::Alsa) {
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
        if (system == MidiSystem::Alsa)
            backend_ = AlsaBackend::open(answers_.receive);
        else if (JackClient *client = JackClient::open())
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
