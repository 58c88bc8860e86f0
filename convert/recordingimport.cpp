/*
 * Makes a song out of an audio stream by trying two readings in turn. The stream goes to the
 * PC-speaker reader first; when that result is unmistakable, its ticks are written as grid sounds
 * and the song is fitted. Otherwise the voice reader gets the same stream, and the notes it finds
 * become a one-track MidiSong that importMidi puts on ZZT's grid. Either way a RecordingSummary
 * comes back with figures and warnings, and a failure is a phrase that a caller can put after the
 * file's name.
 */
#include "convert/recordingimport.h"

#include "record/speaker.h"
#include "record/voice.h"
#include "zzt/music/pitch.h"
#include "zzt/music/timingfitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cbx {

namespace {
// Quieter than this throughout, a recording is silence (-80 dBFS).
constexpr double kSilentPeak = 1e-4;
// A clean grid is taken when it moves the tempo no more than this; else whole ticks a
// step of the beat, then whole ticks a quarter.
constexpr double kCleanGridError = 0.03, kWholeStepError = 0.05;

Status failure(std::string text) { return Status::failure(std::move(text)); }

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string counted(int n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The ticks a quarter lasts: the one asked for, a clean grid near the tempo, whole ticks a
// step of the beat, or whole ticks a quarter.
int chooseTicksPerQuarter(double quarterSeconds, int stepsPerQuarter, const RecordingOptions &options) {
    if (options.ticksPerQuarter > 0) return options.ticksPerQuarter;
    const double exact = quarterSeconds * music::kTicksPerSecond;
    const int whole = std::clamp(static_cast<int>(std::lround(exact)), 1, kMaxTicksPerQuarter);
    if (options.keepTempo) return whole;
    int clean = kWholeDurationGrids.front();
    // The logarithm compares ratios, so half and double the exact length count as equally far: for
    // 8 ticks, 4 and 16 would tie, and the one listed first is kept.
    for (int g : kWholeDurationGrids)
        if (std::abs(std::log(g / exact)) < std::abs(std::log(clean / exact))) clean = g;
    if (std::abs(clean / exact - 1) <= kCleanGridError) return clean;
    // Whole ticks a step keep the steps equally long. An exact 12.4 ticks with 4 steps gives
    // round(3.1) = 3 ticks a step, so 12 a quarter; that is 3.2 % off and is taken. An exact 9.1
    // with 4 steps gives 8, which is 12 % off, and falls through to the whole number 9.
    const int steps = std::max(1, static_cast<int>(std::lround(exact / stepsPerQuarter))) * stepsPerQuarter;
    if (steps <= kMaxTicksPerQuarter && std::abs(steps / exact - 1) <= kWholeStepError) return steps;
    return whole;
}

Result<RecordingSummary> fromSpeaker(Song &song, const record::SpeakerReading &read, const RecordingOptions &options,
                                     const JobControl &job) {
    RecordingSummary s;
    s.kind = RecordingSummary::Speaker;
    s.speed = read.speed;
    s.pitchFollows = read.pitchFollows;
    s.notes = read.notes;
    s.drums = read.drums;
    std::vector<GridSound> sounds;
    long ticks = 0;
    for (const record::SpeakerSound &r : read.sounds) {
        GridSound g;
        g.ticks = r.ticks;
        ticks += r.ticks;
        if (r.kind == record::SpeakerSound::Note) {
            g.kind = GridSound::Note;
            // The note byte holds the octave in its high four bits and the semitone in its low
            // four: 0x35 is octave 3, semitone 5.
            g.octave = r.noteByte >> 4;
            g.semitone = r.noteByte & 15;
        } else if (r.kind == record::SpeakerSound::Drum) {
            g.kind = GridSound::Drum;
            g.drum = r.drum;
        }
        sounds.push_back(g);
    }
    // What ends in silence ends there: a rest at the end is heard as nothing.
    while (!sounds.empty() && sounds.back().kind == GridSound::Rest) ticks -= sounds.back().ticks, sounds.pop_back();
    // Taken after the rests at the end are gone, so the length told is that of the part that
    // sounds.
    s.seconds = ticks / music::kTicksPerSecond;
    if (Status written = writeGridLines(song, sounds, options.idlesText, true); !written) return written;
    s.fit = fitSong(song, job);
    if (read.onTable < 0.999)
        s.warnings.push_back(fixed(100 * (1 - read.onTable), 1) +
                             " % of the ticks sound off ZZT's table of notes: they are put on the nearest note.");
    return s;
}

// Refuses what holds no single voice, then snaps the notes to steps of the beat (or leaves their
// times alone) and hands them to importMidi as channel 0 of one track. That way the octave moves,
// the grid and the fitting are the MIDI import's own.
Result<RecordingSummary> fromVoice(Song &song, const record::VoiceReading &read, const RecordingOptions &options,
                                   const JobControl &job) {
    RecordingSummary s;
    s.kind = RecordingSummary::Voice;
    if (read.notes.empty()) {
        // The most basic cause is named first: under 0.05 s of sound, then several notes at once,
        // then no pitch that holds. A negative `severalFrom` means that no such place was found.
        if (read.loudSeconds < 0.05) return failure("nothing sounds in it");
        if (read.severalFrom >= 0)
            return failure("holds no single voice to follow: several notes (or noise) sound at once from " +
                           clockTime(read.severalFrom));
        return failure("holds no tune that can be followed: no pitch holds long enough for a note");
    }
    // Ten loud seconds with 2 of them voiced are refused, with 3 they pass. The start may still be
    // unset (negative) here, which is why it is raised to 0.
    if (read.voicedSeconds < 0.25 * read.loudSeconds)
        return failure("holds no single voice to follow: several notes (or noise) sound at once through most of it, "
                       "from " +
                       clockTime(std::max(0.0, read.severalFrom)));
    if (read.severalFrom >= 0)
        s.warnings.push_back("several notes sound at once from " + clockTime(read.severalFrom) +
                             ": only the loudest is kept.");

    // The notes on the beat: each start and end on its nearest step, from the first note on.
    MidiSong midi;
    midi.format = 0;
    midi.ppqn = 480;
    const bool steady = read.beat > 0;
    // The quarter: the beat's step times the count nearest a moderate tempo.
    int stepsPerQuarter = 1;
    double quarter = 8 / music::kTicksPerSecond; // ZZT's own quarter when there is no beat
    // Ratios again: with a beat of 0.15 s the counts 1 to 4 give 0.15, 0.30, 0.45 and 0.60 s, and
    // 0.60 lies nearest 0.55, so the quarter is 4 steps.
    if (steady) {
        double best = 1e9;
        for (int m : {1, 2, 3, 4}) {
            const double d = std::abs(std::log(m * read.beat / 0.55));
            if (d < best) best = d, stepsPerQuarter = m;
        }
        quarter = stepsPerQuarter * read.beat;
    }
    // Without a beat there is no quarter to give ticks to: the notes keep their own time.
    const int ticksPerQuarter = steady ? chooseTicksPerQuarter(quarter, stepsPerQuarter, options) : 8;
    midi.firstTempo = std::max(1, static_cast<int>(std::lround(quarter * 1e6)));
    const std::vector<record::VoiceNote> &notes = read.notes;
    auto step = [&](double t) { return std::round((t - read.beatOrigin) / read.beat); };
    // In steps with a beat, in seconds without; it is taken off below so that the first note
    // starts at 0.
    const double origin = steady ? step(notes.front().start) : notes.front().start;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        MidiNote n;
        n.track = 1;
        n.channel = 0;
        n.key = notes[i].key;
        if (steady) {
            // A short note still gets one step: from 3.1 to 3.3 both ends round to 3, and the end
            // becomes 4. The next start then caps it, so that notes do not overlap; the last note
            // has no next one and so is never dropped.
            double a = step(notes[i].start), b = std::max(a + 1, step(notes[i].end));
            if (i + 1 < notes.size()) {
                const double next = step(notes[i + 1].start);
                // Legato where the silence between is a small part of a step.
                if (notes[i + 1].start - notes[i].end < 0.35 * read.beat) b = next;
                b = std::min(b, next);
            }
            if (b <= a) continue; // two notes on one step: the first goes
            n.start = (a - origin) * read.beat;
            n.end = (b - origin) * read.beat;
        } else {
            n.start = notes[i].start - origin;
            n.end = notes[i].end - origin;
        }
        midi.notes.push_back(n);
    }
    MidiPart part;
    part.track = 1;
    part.notes = static_cast<int>(midi.notes.size());
    for (const MidiNote &n : midi.notes)
        part.lowest = std::min(part.lowest, n.key), part.highest = std::max(part.highest, n.key);
    midi.parts.push_back(part);
    MidiImportOptions mo;
    mo.ticksPerQuarter = ticksPerQuarter;
    mo.idlesText = options.idlesText;
    mo.restateDurations = true;
    const MidiImportSummary m = importMidi(song, midi, mo, job);
    if (m.refusal) return failure(*m.refusal);
    s.notes = m.notesTaken;
    s.octavesMoved = m.octavesMoved;
    // 0 makes figures() leave the tempo out.
    s.ticksPerQuarter = steady ? ticksPerQuarter : 0;
    s.fit = m.fit;
    const double lastEnd = midi.notes.empty() ? 0 : midi.notes.back().end;
    // From seconds of the recording to ticks of the song and back: 10 s at a quarter of 0.5 s are
    // 20 quarters, at 9 ticks each 180 ticks, or about 9.9 s as ZZT plays them.
    s.seconds = std::round(lastEnd * ticksPerQuarter / quarter) / music::kTicksPerSecond;
    if (!steady) {
        s.warnings.push_back("the notes keep to no steady beat: each is kept where it falls, to the tick.");
        if (options.ticksPerQuarter > 0 || options.keepTempo)
            s.warnings.push_back(
                "with no beat found there is no quarter to time: the ticks per quarter were not used.");
    }
    if (m.octavesMoved > 0)
        s.warnings.push_back(counted(m.octavesMoved, "note was", "notes were") + " moved by octaves into ZZT's range.");
    return s;
}
} // namespace

// Fractions are dropped and anything below 0 becomes "0:00"; 72.9 gives "1:12". Minutes are not
// turned into hours, so 3600 gives "60:00".
std::string clockTime(double seconds) {
    const long whole = std::max(0L, static_cast<long>(std::floor(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string RecordingSummary::figures() const {
    std::string text = counted(notes, "note", "notes");
    if (kind == Speaker) text += ", " + counted(drums, "drum", "drums");
    // Names the smallest of the three note values that gets whole ticks: 12 a quarter is 3 a
    // sixteenth, 6 is 3 an eighth, and 9 stays 9 a quarter.
    if (ticksPerQuarter > 0) {
        if (ticksPerQuarter % 4 == 0)
            text += ", tempo " + counted(ticksPerQuarter / 4, "tick", "ticks") + " a sixteenth";
        else if (ticksPerQuarter % 2 == 0)
            text += ", tempo " + counted(ticksPerQuarter / 2, "tick", "ticks") + " an eighth";
        else
            text += ", tempo " + counted(ticksPerQuarter, "tick", "ticks") + " a quarter";
    }
    return text + ", " + fixed(seconds, 1) + " s";
}

std::string RecordingSummary::readAs() const {
    if (kind == Voice) return "read as a single voice, by its pitch";
    std::string text = "read as ZZT's PC speaker, tick for tick, at " + fixed(100 * speed, 1) + " % speed";
    if (std::abs(speed - 1) >= 0.0005)
        text += pitchFollows ? " (the pitches moved with it)" : " (the pitches kept to the timer chip)";
    return text;
}

Result<RecordingSummary> importRecording(Song &song, record::AudioStream &stream, const RecordingOptions &options,
                                         const JobControl &job) {
    // Below this no tune can be heard in the samples; above it the header is damaged.
    if (stream.sampleRate() < 4000 || stream.sampleRate() > 768000)
        return failure("is recorded at " + std::to_string(stream.sampleRate()) +
                       " samples a second: no tune can be read at that rate");
    // The two readings take 40 % of the progress each and the voice's conversion the last 20; a
    // speaker recording gives the whole rest to its conversion.
    const Result<record::SpeakerReading> speaker = record::readSpeaker(stream, job.part(0, 0.4));
    if (!speaker) return speaker.status();
    // Cancelling is looked at before the tests on the reading, because the result of a stopped
    // pass says nothing about the recording.
    if (job.cancelled()) return failure("was not read: the work was cancelled");
    if (stream.damaged()) return failure("is damaged: it cannot be read to its end");
    if (speaker->peak < kSilentPeak) return failure("nothing sounds in it");
    if (speaker->unmistakable) return fromSpeaker(song, *speaker, options, job.part(0.4, 1));
    const Result<record::VoiceReading> voice = record::readVoice(stream, job.part(0.4, 0.8));
    if (!voice) return voice.status();
    if (job.cancelled()) return failure("was not read: the work was cancelled");
    return fromVoice(song, *voice, options, job.part(0.8, 1));
}

Result<RecordingSummary> importRecording(Song &song, const std::filesystem::path &path, const RecordingOptions &options,
                                         const JobControl &job) {
    Result<std::unique_ptr<record::AudioStream>> stream = record::AudioStream::open(path);
    if (!stream) return stream.status();
    return importRecording(song, **stream, options, job);
}

} // namespace cbx
