#pragma once
// A single voice (sung, whistled, or one instrument playing one note at a time) read as
// notes: its pitch followed with aubio's YIN in the FFT domain (yinfft), the notes cut where an onset
// starts one or the pitch settles on another; vibrato (a swing around one pitch) and glides
// (a short passage between two) are no notes of their own. Then the steady beat the notes
// start on, if there is one.

#include "common/job.h"
#include "common/result.h"
#include "record/audiostream.h"

#include <vector>

namespace cbx::record {

struct VoiceNote {
    double start = 0, end = 0; // seconds
    int key = 60;              // MIDI key (69 = A at 440 Hz)
};

struct VoiceReading {
    std::vector<VoiceNote> notes; // in time order, never overlapping
    // The shortest step of the beat the notes start on, and where its first step falls (in
    // seconds); 0 when the notes keep to no steady beat.
    double beat = 0, beatOrigin = 0;
    double beatFit = 0; // 0-1: how well the starts sit on it
    // Where the recording first holds several notes at once (or sound of no pitch) for a while; negative
    // when it never does.
    double severalFrom = -1;
    double loudSeconds = 0;   // sound above the silence
    double voicedSeconds = 0; // of which a pitch could be followed
    double peak = 0;
};

// Reads the stream from its start (it is rewound first).
Result<VoiceReading> readVoice(AudioStream &stream, const JobControl &job = {});

// The steady beat of the starts: the longest step on whose multiples they fall (see
// VoiceReading::beat); separate so that the tests can give it starts of their own.
struct Beat {
    double step = 0, origin = 0, fit = 0;
};
Beat findBeat(const std::vector<double> &starts);

} // namespace cbx::record
