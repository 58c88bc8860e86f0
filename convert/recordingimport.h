#pragma once
// A recording made into a song. ZZT's own PC-speaker sound comes back exactly: its notes,
// drums and rests tick for tick, written with ZZT's durations and fitted. Any other
// recording is taken for a single voice: its notes on ZZT's grid as the MIDI import puts a
// track there, at the tempo found (or given), moved by octaves into ZZT's range.

#include "common/job.h"
#include "common/result.h"
#include "common/song.h"
#include "convert/midiimport.h"
#include "record/audiostream.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cbx {

struct RecordingOptions {
    int ticksPerQuarter = 0; // 0: from the tempo found
    bool keepTempo = false;  // the whole number of ticks nearest the tempo found, not a clean grid
    std::string idlesText = "4";
};

struct RecordingSummary {
    enum Kind { Speaker, Voice } kind = Voice;
    int notes = 0, drums = 0;
    double seconds = 0;       // of the song made
    int ticksPerQuarter = 0;  // of a voice with a steady beat; 0 without one
    double speed = 1;         // of a PC-speaker recording
    bool pitchFollows = true; // its pitches moved with the speed
    int octavesMoved = 0;
    std::vector<std::string> warnings; // what was not read well, one sentence each
    FitResult fit;
    // "312 notes, 2 drums, tempo 3 ticks a sixteenth, 41.2 s"
    std::string figures() const;
    // What was found, as the kind of recording it was read as: "ZZT's PC speaker at 99.5 % speed".
    std::string readAs() const;
};

// Reads the recording over a song New started (newSong) and fits the result; on failure the
// message says what is wrong without the file's name, and the song is left as it may be.
Result<RecordingSummary> importRecording(Song &song, record::AudioStream &stream, const RecordingOptions &options,
                                         const JobControl &job = {});
Result<RecordingSummary> importRecording(Song &song, const std::filesystem::path &path, const RecordingOptions &options,
                                         const JobControl &job = {});

// "0:12"
std::string clockTime(double seconds);

} // namespace cbx
