#pragma once
// What a MIDI keyboard's messages mean to the composer: a note-on is a click on the piano key
// of that pitch, a press of the sustain pedal a rest; everything else (note-off, velocity,
// pitch bend, other controllers) means nothing to ZZT's one-voice, one-volume music.

#include "editor/keytable.h"

#include <array>
#include <cstdint>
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

} // namespace cbx::midiin
