// What a MIDI keyboard's messages do, without any sound system: which piano key a note is,
// and which messages write, light or mean nothing.

#include "midiin/midiinput.h"
#include "midiin/midinotes.h"

#include <gtest/gtest.h>

#include <string>

using namespace cbx;
using namespace cbx::midiin;

// Feeds hand-made MIDI bytes, port names and timed notes to the midiin code and compares the
// results with tables of expected values, so no device is opened. Note numbers are first tied to
// piano keys through pianoKeyOf, and later tests use that lookup to check or build a MidiAction.
// MidiMessages and NoteQueue keep state between calls, so the order of rows and pushes matters
// there. Time reaches the queue as an argument, so nothing waits.
TEST(MidiNotes, EachNoteOfThePianoIsItsKey) {
    // The piano spans MIDI notes 36 to 95, five octaves of twelve keys, with 35 and 96 just past
    // its ends. The octave is note / 12 - 2, so 60 gives 3 and 95 gives 5.
    const struct {
        int midi;
        const char *sound; // the key's sound, or null outside the piano
    } cases[] = {
        {0, nullptr}, {35, nullptr}, {36, "do1"}, {37, "dod1"}, {59, "si2"},   {60, "do3"},
        {61, "dod3"}, {71, "si3"},   {72, "do4"}, {95, "si5"},  {96, nullptr}, {127, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.midi);
        const Key *key = pianoKeyOf(c.midi);
        if (!c.sound) {
            EXPECT_EQ(key, nullptr);
            continue;
        }
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(std::string(key->sound), c.sound);
    }
    // The C a #PLAY starts on.
    EXPECT_STREQ(pianoKeyOf(60)->note, "C");
    EXPECT_EQ(pianoKeyOf(60)->octave, 3);
}

TEST(MidiNotes, OnlyNoteOnsAndPedalPressesWrite) {
    using K = MidiAction::Kind;
    // One MidiMessages takes these rows in order, so each pedal row depends on those before it. A
    // press rests once: 100 after 127 is the same press, and the pedal must come up to 0 before 64
    // rests again. Channel 1 rests while channel 0 is still down, so the state is per channel. A
    // note of -1 marks a row whose note is not compared.
    const struct {
        const char *what;
        std::vector<std::uint8_t> message;
        K kind;
        int note;
    } steps[] = {
        {"note-on", {0x90, 60, 100}, K::Key, 60},
        {"note-on, another channel, soft", {0x93, 62, 1}, K::Key, 62},
        {"note-on of velocity 0 lets go", {0x90, 60, 0}, K::Release, 60},
        {"note-off lets go", {0x80, 62, 64}, K::Release, 62},
        {"below the piano", {0x90, 35, 90}, K::OutsideThePiano, 35},
        {"above the piano", {0x90, 96, 90}, K::OutsideThePiano, 96},
        {"note-off outside the piano", {0x80, 20, 0}, K::Nothing, -1},
        {"pedal pressed", {0xB0, 64, 127}, K::Rest, -1},
        {"pedal still down", {0xB0, 64, 100}, K::Nothing, -1},
        {"pedal up", {0xB0, 64, 0}, K::Nothing, -1},
        {"pedal pressed again", {0xB0, 64, 64}, K::Rest, -1},
        {"pedal of another channel", {0xB1, 64, 127}, K::Rest, -1},
        {"another controller", {0xB0, 7, 127}, K::Nothing, -1},
        {"pitch bend", {0xE0, 0, 64}, K::Nothing, -1},
        {"program change", {0xC0, 5}, K::Nothing, -1},
        {"system message", {0xF8}, K::Nothing, -1},
        {"nothing", {}, K::Nothing, -1},
    };
    MidiMessages messages;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        const MidiAction a = messages.take(s.message);
        EXPECT_EQ(a.kind, s.kind);
        if (s.kind == K::Key || s.kind == K::Release || s.kind == K::OutsideThePiano) {
            EXPECT_EQ(a.note, s.note);
        }
        if (s.kind == K::Key || s.kind == K::Release) {
            // Compares addresses, so a repeated lookup of a note has to give the same Key object.
            EXPECT_EQ(a.key, pianoKeyOf(s.note));
        }
    }
}

TEST(MidiNotes, PortNamesStayWhenADeviceIsPluggedInAgain) {
    // Without JACK, a trailing pair such as 24:0 is cut, so a keyboard that moves from 24:0 to
    // 28:0 keeps one name. JACK names stay whole.
    const struct {
        const char *raw;
        bool jack;
        const char *name;
        bool hardware;
    } cases[] = {
        {"USB Keyboard:USB Keyboard MIDI 1 24:0", false, "USB Keyboard:USB Keyboard MIDI 1", true},
        {"USB Keyboard:USB Keyboard MIDI 1 28:0", false, "USB Keyboard:USB Keyboard MIDI 1", true},
        {"Midi Through:Midi Through Port-0 14:0", false, "Midi Through:Midi Through Port-0", false},
        {"VMPK Output:out 128:0", false, "VMPK Output:out", false},
        {"odd name", false, "odd name", false},
        {"system:midi_capture_1", true, "system:midi_capture_1", true},
        {"a2j:Midi Through [14] (capture): Midi Through Port-0", true,
         "a2j:Midi Through [14] (capture): Midi Through Port-0", false},
        {"sender:RtMidi Output", true, "sender:RtMidi Output", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        const MidiPort p = describePort(c.raw, c.jack);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.hardware, c.hardware);
        EXPECT_EQ(p.raw, c.raw);
    }
}

// Faster than a person plays: a burst passes whole, a stream is thinned to the rate, a
// window that does not take holds at most kWaiting, and each flood is told once.
TEST(MidiNotes, TheQueueKeepsWhatAPersonPlays) {
    using namespace std::chrono_literals;
    const MidiAction note{MidiAction::Kind::Key, pianoKeyOf(60), 60};
    const NoteQueue::Clock::time_point t0{1h};
    // In the stream, 30000 notes 100 µs apart end just short of 3 s, so the burst plus about 3 *
    // kPerSecond pass; the range from -2 to +1 leaves room for rounding.
    const struct {
        const char *what;
        int notes;                       // sent at once, then `every` apart
        std::chrono::microseconds every; //
        bool taking;                     // the window takes after each note
        std::size_t kept;                // minimum kept
        std::size_t keptAtMost;
        bool told;
    } cases[] = {
        {"a chord", 10, 0us, true, 10, 10, false},
        {"a fast run by hand", 200, 60ms, true, 200, 200, false},
        {"a burst", NoteQueue::kBurst, 0us, true, NoteQueue::kBurst, NoteQueue::kBurst, false},
        {"10,000 a second for 3 s", 30000, 100us, true, NoteQueue::kBurst + 3 * NoteQueue::kPerSecond - 2,
         NoteQueue::kBurst + 3 * NoteQueue::kPerSecond + 1, true},
        {"a window that takes nothing", 1000, 20ms, false, NoteQueue::kWaiting, NoteQueue::kWaiting, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        NoteQueue queue;
        std::size_t kept = 0;
        bool told = false;
        int tellings = 0;
        for (int i = 0; i < c.notes; ++i) {
            queue.push(note, t0 + i * c.every);
            // Taking empties the queue, so the sizes add up without counting a note twice.
            if (c.taking) kept += queue.take().size();
            if (queue.floodBegan()) ++tellings;
        }
        if (!c.taking) kept = queue.take().size();
        told = tellings > 0;
        EXPECT_GE(kept, c.kept);
        EXPECT_LE(kept, c.keptAtMost);
        // A note pushed is either handed over or counted as dropped.
        EXPECT_EQ(kept + queue.dropped(), static_cast<std::size_t>(c.notes));
        EXPECT_EQ(told, c.told);
        EXPECT_LE(tellings, 1);
    }
    // A flood after a quiet second is told again.
    NoteQueue queue;
    int tellings = 0;
    // The first flood ends within 50 ms and the second starts at 5 s. floodBegan is asked after
    // each push but answers true once per flood, so 1000 calls add up to 2.
    for (int flood = 0; flood < 2; ++flood)
        for (int i = 0; i < 500; ++i) {
            queue.push(note, t0 + flood * 5s + i * 100us);
            tellings += queue.floodBegan();
        }
    EXPECT_EQ(tellings, 2);
}
