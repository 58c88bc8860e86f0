// The MIDI input on the ALSA sequencer, against a sequencer of the test's own: one client
// with one port at any moment, keyboards subscribed to it, followed as they come, go and
// come back under another number, and a subscription refused tried again.

#include "midiin/alsasequencer.h"
#include "midiin/midiinput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace cbx::midiin;

namespace {

using Address = std::pair<int, int>;

// What a sequencer holds: the other clients' ports, our clients and the subscriptions to
// our port. As ALSA does, a port that goes takes its subscription with it.
struct Sequencer {
    // Held by the methods here, by openOn's function and by StandIn's methods, so the test can
    // change the ports while the input looks at them.
    std::mutex lock;
    std::vector<SequencerPort> ports;
    // An address in refused makes subscribe answer false although the port is there; plugOut
    // leaves it in place.
    std::set<Address> subscribed, refused;
    // clients falls again when a StandIn is destroyed, opened never does, so opened still at 1
    // shows that no client was closed and replaced.
    int clients = 0, opened = 0;
    // The function the input handed over on opening; calling it plays a message as if a subscribed
    // port had sent it.
    AlsaSequencer::Receive receive;

    void plugIn(SequencerPort port) {
        const std::lock_guard hold(lock);
        ports.push_back(std::move(port));
    }
    void plugOut(int client) {
        const std::lock_guard hold(lock);
        std::erase_if(ports, [&](const SequencerPort &p) { return p.client == client; });
        std::erase_if(subscribed, [&](const Address &a) { return a.first == client; });
    }
    // Returns a copy, so callers compare it without holding the lock.
    std::set<Address> subscriptions() {
        const std::lock_guard hold(lock);
        return subscribed;
    }
};

class StandIn final : public AlsaSequencer {
public:
    // Takes no lock: openOn constructs it with the lock already held, and std::mutex can't be
    // locked twice by one thread.
    explicit StandIn(Sequencer &s) : s_(s) {}
    // A client that closes loses its subscriptions. The Sequencer must still exist here, so each
    // test declares it before the input.
    ~StandIn() override {
        const std::lock_guard hold(s_.lock);
        --s_.clients;
        s_.subscribed.clear();
    }
    std::vector<SequencerPort> outputs() override {
        const std::lock_guard hold(s_.lock);
        return s_.ports;
    }
    bool subscribe(int client, int port) override {
        const std::lock_guard hold(s_.lock);
        const bool there = std::any_of(s_.ports.begin(), s_.ports.end(),
                                       [&](const SequencerPort &p) { return p.client == client && p.port == port; });
        // Only a port plugged in at this moment can be subscribed to. Asking again for one already
        // subscribed answers true and leaves a single entry in the set.
        if (!there || s_.refused.count({client, port})) return false;
        s_.subscribed.insert({client, port});
        return true;
    }
    void unsubscribe(int client, int port) override {
        const std::lock_guard hold(s_.lock);
        s_.subscribed.erase({client, port});
    }

private:
    Sequencer &s_;
};

OpenSequencer openOn(Sequencer &s) {
    return [&s](AlsaSequencer::Receive receive) -> std::unique_ptr<AlsaSequencer> {
        const std::lock_guard hold(s.lock);
        ++s.clients;
        ++s.opened;
        s.receive = std::move(receive);
        return std::make_unique<StandIn>(s);
    };
}

// Tries at once, then every 10 ms: 500 rounds give about 5 seconds, with one last try after the
// final sleep.
bool eventually(const std::function<bool()> &what) {
    for (int i = 0; i < 500; ++i) {
        if (what()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return what();
}

const MidiSystem kAlsa = MidiSystem::Alsa;
const SequencerPort kThrough{14, 0, "Midi Through", "Midi Through Port-0"};
const SequencerPort kPiano{20, 0, "USB Keyboard", "USB Keyboard MIDI 1"};
const SequencerPort kPads{24, 0, "Pad Controller", "Pad Controller MIDI 1"};
const SequencerPort kProgram{130, 0, "Sequencer Program", "out"};

} // namespace

TEST(AlsaInput, KeyboardsAreSubscribedToTheOnePortAndTheirNotesComeIn) {
    Sequencer seq;
    for (const SequencerPort &p : {kThrough, kPiano, kPads, kProgram}) seq.plugIn(p);
    std::mutex got;
    std::vector<std::vector<std::uint8_t>> received;
    MidiInput::Answers answers;
    answers.receive = [&](std::vector<std::uint8_t> m) {
        const std::lock_guard hold(got);
        received.push_back(std::move(m));
    };
    MidiInput input(std::move(answers), &kAlsa, openOn(seq));
    // The devices by default; Midi Through and the program not.
    ASSERT_TRUE(eventually([&] { return seq.subscriptions() == std::set<Address>{{20, 0}, {24, 0}}; }));
    EXPECT_TRUE(input.state().on);
    EXPECT_EQ(input.state().system, MidiSystem::Alsa);
    EXPECT_EQ(input.connected(),
              (std::set<std::string>{"USB Keyboard:USB Keyboard MIDI 1", "Pad Controller:Pad Controller MIDI 1"}));
    // The program checked: a third subscription, still the one client.
    MidiPortChoice choice;
    choice.checked.insert("Sequencer Program:out");
    // The choice names only the program, yet the keyboards must stay subscribed: a checked port is
    // added to the default ones.
    input.follow(choice);
    ASSERT_TRUE(eventually([&] { return seq.subscriptions().count({130, 0}) == 1; }));
    EXPECT_EQ(seq.subscriptions().size(), 3u);
    EXPECT_EQ(seq.opened, 1);
    EXPECT_EQ(seq.clients, 1);
    seq.receive({0x90, 60, 100});
    // Locked only after the call above, as the receive answer takes the same mutex. There is no
    // waiting: the message must have arrived by the time seq.receive returns.
    const std::lock_guard hold(got);
    EXPECT_EQ(received, (std::vector<std::vector<std::uint8_t>>{{0x90, 60, 100}}));
}

TEST(AlsaInput, AKeyboardPluggedInAgainUnderAnotherNumberIsSubscribedAgain) {
    Sequencer seq;
    seq.plugIn(kPiano);
    MidiInput input({}, &kAlsa, openOn(seq));
    ASSERT_TRUE(eventually([&] { return seq.subscriptions() == std::set<Address>{{20, 0}}; }));
    seq.plugOut(20);
    input.follow({}); // looked at now rather than at the next look
    // Waits on the input's own view: plugOut has already emptied the sequencer's subscriptions, so
    // those would not show that the input noticed.
    ASSERT_TRUE(eventually([&] { return input.connected().empty(); }));
    SequencerPort again = kPiano;
    // Only the client number changes, 20 to 28; the names stay, so connected() must give the same
    // text as before.
    again.client = 28;
    seq.plugIn(again);
    input.follow({});
    ASSERT_TRUE(eventually([&] { return seq.subscriptions() == std::set<Address>{{28, 0}}; }));
    EXPECT_EQ(input.connected(), std::set<std::string>{"USB Keyboard:USB Keyboard MIDI 1"});
    // Unchecked in Preferences: the subscription ends, the port stays listed.
    MidiPortChoice choice;
    choice.unchecked.insert("USB Keyboard:USB Keyboard MIDI 1");
    input.follow(choice);
    // The port is still plugged in, so this set empties only through the input calling
    // unsubscribe.
    ASSERT_TRUE(eventually([&] { return seq.subscriptions().empty(); }));
    EXPECT_TRUE(input.connected().empty());
    EXPECT_EQ(input.ports().size(), 1u);
    EXPECT_EQ(seq.opened, 1);
}

TEST(AlsaInput, ASubscriptionRefusedIsTriedAgain) {
    Sequencer seq;
    seq.plugIn(kPiano);
    seq.refused.insert({20, 0});
    MidiInput input({}, &kAlsa, openOn(seq));
    // A listed port shows that the input has looked, so the empty connected() below is not just a
    // look still to come.
    ASSERT_TRUE(eventually([&] { return input.ports().size() == 1; }));
    input.follow({});
    EXPECT_TRUE(input.connected().empty());
    {
        // Released before the wait below, whose subscriptions() locks the same mutex on this
        // thread.
        const std::lock_guard hold(seq.lock);
        seq.refused.clear();
    }
    input.follow({});
    ASSERT_TRUE(eventually([&] { return seq.subscriptions() == std::set<Address>{{20, 0}}; }));
}

TEST(AlsaInput, WithoutASequencerTheInputSaysSo) {
    MidiInput input({}, &kAlsa, [](AlsaSequencer::Receive) { return std::unique_ptr<AlsaSequencer>(); });
    // Waits for the reason rather than for on to be false, which alone would not show that opening
    // was tried. The null pointer stands for a sequencer that can't be opened.
    ASSERT_TRUE(eventually([&] { return !input.state().why.empty(); }));
    EXPECT_FALSE(input.state().on);
    EXPECT_EQ(input.state().why, "no ALSA sequencer");
}
