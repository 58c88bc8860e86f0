#pragma once
// What a MIDI keyboard's messages mean to the composer: a note-on is a click on the piano key
// of that pitch, a press of the sustain pedal a rest; everything else (note-off, velocity,
// pitch bend, other controllers) means nothing to ZZT's one-voice, one-volume music.

#include "editor/keytable.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace cbx::midiin {

// MIDI 60 is the C a #PLAY starts on (ZZT's octave 3, as the MIDI import reads it), so the
// piano's five octaves are MIDI 36 to 95.
inline constexpr int kLowestPianoNote = 36;
inline constexpr int kHighestPianoNote = kLowestPianoNote + kKeyCount - 1;

// The piano key of a MIDI note; null outside the piano.
const Key *pianoKeyOf(int midiNote);

struct MidiAction {
    // Release: the key let go (only shown; it writes nothing).
    enum class Kind { Nothing, Key, Release, OutsideThePiano, Rest } kind = Kind::Nothing;
    const Key *key = nullptr; // Kind::Key and Kind::Release
    int note = -1;            // the MIDI note of Key and OutsideThePiano
};

// Reads the messages of one input in order; it remembers each channel's pedal, so that only
// a press writes a rest, not the pedal held or let go.
class MidiMessages {
public:
    MidiAction take(const std::vector<std::uint8_t> &message);

private:
    std::array<bool, 16> pedalDown_{};
};

// The notes and rests waiting for the window, no more than a person plays: a burst (a chord,
// a fast run) passes whole, a steady stream faster than kPerSecond is thinned to that rate,
// and no more than kWaiting wait while the window is busy. A sequencer playing a file into
// the port, or a stuck device, writes a bounded number of notes and never holds the window.
class NoteQueue {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kBurst = 64, kPerSecond = 30;
    static constexpr std::size_t kWaiting = 128;

    // Keeps a Key, Rest or OutsideThePiano action; false when it was dropped.
    bool push(const MidiAction &action, Clock::time_point now);
    // One taken but left out after all (the window had too many notes still to write).
    void leftOut(Clock::time_point now);
    // Everything waiting, oldest first.
    std::vector<MidiAction> take();
    // True once for each flood: the first time something was dropped after a second or more
    // without a drop.
    bool floodBegan();
    std::size_t dropped() const { return dropped_; }

private:
    std::deque<MidiAction> waiting_;
    double tokens_ = kBurst;
    Clock::time_point filled_{}, lastDrop_{};
    bool flooding_ = false, told_ = true;
    std::size_t dropped_ = 0;
};

} // namespace cbx::midiin
