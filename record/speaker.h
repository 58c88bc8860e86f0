#pragma once
// ZZT's own sound read back from a recording: the PC speaker's square wave, whose period
// gives the PIT divisor and so the note of ZZT's table, whose starts and stops fall on the
// timer's ticks, and whose drums are short bursts of fixed pitches at the start of a tick.
//
// Three passes over the stream: the levels (offset, loudness), the sounds and their changes
// (from which the tick grid, and so the speed of the recording, is found), then each tick's
// pitch measured on that grid. Memory grows with the number of sounds, not the samples.

#include "common/job.h"
#include "common/result.h"
#include "record/audiostream.h"

#include <vector>

namespace cbx::record {

// One sound on ZZT's tick grid, back to back from the first sound heard.
struct SpeakerSound {
    enum Kind { Note, Drum, Rest } kind = Rest;
    int noteByte = 0; // octave * 16 + semitone, for a note
    int drum = 0;     // 0-9, for a drum
    long ticks = 0;
};

struct SpeakerReading {
    // ZZT's speaker without doubt: a square wave on the tick grid at the pitches of its
    // table. When false the rest describes what was tried.
    bool unmistakable = false;
    std::vector<SpeakerSound> sounds;
    double speed = 1.0;       // the recording's speed: 0.995 ran at 99.5 %
    bool pitchFollows = true; // the pitches moved with the speed (a recording played slow)
    double squareness = 0;    // share of the sounding samples at the square's two levels
    double onTable = 0;       // share of the sounding ticks within 15 cents of the table
    double gridError = 0;     // root mean square distance of the changes from the grid, in ticks
    double peak = 0;          // loudest sample, full scale 1
    double soundingSeconds = 0;
    int notes = 0, drums = 0;
};

// Reads the stream from its start (it is rewound first). Cancelled, it returns soon with
// an empty reading.
Result<SpeakerReading> readSpeaker(AudioStream &stream, const JobControl &job = {});

} // namespace cbx::record
