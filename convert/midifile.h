#pragma once
// Standard MIDI Files (type 0 and 1; type 2 as its tracks one after another) through libsmf: the notes of every track
// and channel for the import, and a type-0 file of notes for the export.

#include "common/result.h"
#include "common/safewrite.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cbx {

inline constexpr int kDrumChannel = 9; // channel 10, counted from 0

struct MidiNote {
    double start = 0, end = 0; // seconds, through the file's tempo map
    int track = 0;             // from 1
    int channel = 0;           // 0..15
    int key = 0;               // 0..127
};

// A track, or one channel of it, as the import offers it.
struct MidiPart {
    int track = 0;    // from 1
    int channel = -1; // 0..15, or -1 for every channel of the track
    std::string name; // the track's name, when it has one
    int notes = 0;
    int lowest = 127, highest = 0;
    bool drums() const { return channel == kDrumChannel; }
};

struct MidiSong {
    int format = 0;
    int ppqn = 0;
    int firstTempo = 500000;     // microseconds per quarter note at the start
    int tempoChanges = 0;        // tempo events after the first
    std::vector<MidiNote> notes; // by start time
    std::vector<MidiPart> parts; // tracks with notes; a track of several channels is
                                 // offered whole and then channel by channel
};

// Far more than any song's notes take.
inline constexpr std::size_t kMaxMidiBytes = std::size_t{8} << 20;

// Reads a file; on failure the message says what is wrong (the caller names the file).
Result<MidiSong> readMidiFile(const std::filesystem::path &path);
// The same over the file's bytes.
Result<MidiSong> readMidiBytes(const std::vector<std::uint8_t> &bytes);

// A note for the export, on the file's own grid of pulses.
struct MidiOutNote {
    long start = 0, length = 0;
    int channel = 0;
    int key = 60;
    int velocity = 100;
};

// Writes a type-0 file: one track holding the name, the tempo and the notes.
Status writeMidiFile(const std::filesystem::path &path, int ppqn, int microsecondsPerQuarter,
                     const std::string &trackName, const std::vector<MidiOutNote> &notes, long endPulse,
                     FileLayer &files = systemFiles());

} // namespace cbx
