// Recordings back to songs: ZZT's own sound exactly, whatever harm the recording took, a
// single voice as its tune, and bad recordings refused with a reason.
#include "convert/conversion.h"
#include "convert/formats.h"
#include "convert/recordingimport.h"
#include "recordings.h"
#include "tempdir.h"
#include "zzt/music/timingfitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

using namespace cbx;
namespace fs = std::filesystem;

namespace {
Song fresh() {
    Song s;
    s.lines = {"@music"};
    return s;
}

// Every duration, dots, triplets, rests, every drum, drums right after notes, octave
// leaps and long lines; fitted, so that no start of the game clock breaks it.
std::vector<std::string> original() {
    Song song = fresh();
    song.lines.insert(song.lines.end(),
                      {"#play icdefgab+c-q.gi3cde h9xi1s2t4i5q6i7w8", "#play +cc#d-x-t0sa.bq3cd",
                       "#play h3ef#g w3a q.+c i.d tx t-e s-f w.g", "#play -c-d-e+++++f h.a i0i0i9x9 q.c#"});
    (void)fitSong(song);
    return exportedProgram(song, "music");
}

Result<RecordingSummary> importSound(const test::TempDir &dir, const std::string &name, const std::vector<float> &sound,
                                     int rate, Song &song, int channels = 1, const RecordingOptions &options = {}) {
    const Status w = test::writeRecording(dir / name, sound, rate, channels);
    EXPECT_TRUE(w) << w.message();
    return importRecording(song, dir / name, options);
}

// The share of the wanted keys found in order (the longest common subsequence over the
// longer of the two).
double pitchAccuracy(const std::vector<int> &want, const std::vector<int> &got) {
    std::vector<std::vector<int>> l(want.size() + 1, std::vector<int>(got.size() + 1, 0));
    for (std::size_t i = 1; i <= want.size(); ++i)
        for (std::size_t j = 1; j <= got.size(); ++j)
            l[i][j] = want[i - 1] == got[j - 1] ? l[i - 1][j - 1] + 1 : std::max(l[i - 1][j], l[i][j - 1]);
    return static_cast<double>(l[want.size()][got.size()]) / static_cast<double>(std::max(want.size(), got.size()));
}

std::vector<int> keysHeard(const test::Heard &h) {
    std::vector<int> keys;
    for (const auto &[what, ticks] : h)
        if (what > 0 && what < 0xF0) keys.push_back((what >> 4) * 12 + (what & 15) + 24);
    return keys;
}

// Repeated notes sound as one in ZZT: the keys with each run of one key taken once.
std::vector<int> distinct(std::vector<int> keys) {
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Where two hearings part, with a few sounds of each from there: "" when they agree.
std::string parting(const test::Heard &want, const test::Heard &got) {
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    if (i == want.size() && i == got.size()) return "";
    std::string text = "sound " + std::to_string(i) + ": want";
    for (std::size_t k = i; k < want.size() && k < i + 4; ++k)
        text += " " + std::to_string(want[k].first) + "x" + std::to_string(want[k].second);
    text += ", got";
    for (std::size_t k = i; k < got.size() && k < i + 4; ++k)
        text += " " + std::to_string(got[k].first) + "x" + std::to_string(got[k].second);
    return text;
}

long ticksOf(const test::Heard &h) {
    long t = 0;
    for (const auto &[what, ticks] : h) t += ticks;
    return t;
}
} // namespace

// The previewer's own sound, harmed as recordings are, comes back as the same music: the
// same sounds for the same ticks in every start of the game clock, the speed found.
TEST(Recording, SpeakerSoundComesBackTickForTick) {
    struct Case {
        const char *name, *file;
        test::Harm harm;
        int channels;
    };
    const Case cases[] = {
        {"clean", "clean.wav", {}, 1},
        {"48 kHz stereo FLAC", "stereo.flac", {.rate = 48000}, 2},
        {"22,050 Hz", "low.wav", {.rate = 22050}, 1},
        {"Ogg Vorbis", "song.ogg", {}, 1},
        {"MP3", "song.mp3", {}, 1},
        {"offset, noise and clicks", "harmed.wav", {.offset = 0.1, .noise = 0.02, .clicks = 40}, 1},
        {"an emulator at 99.5 %", "slow.wav", {.speed = 0.995}, 1},
        {"a little fast", "fast.flac", {.rate = 32000, .speed = 1.004}, 1},
        {"starting mid-note, after silence", "cut.wav", {.cut = 0.13, .lead = 0.4}, 1},
    };
    const std::vector<std::string> program = original();
    const std::vector<float> sound = test::renderProgram(program);
    test::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Song song = fresh();
        const Result<RecordingSummary> read =
            importSound(dir, c.file, test::harmed(sound, c.harm), c.harm.rate, song, c.channels);
        ASSERT_TRUE(read) << read.message();
        EXPECT_EQ(read->kind, RecordingSummary::Speaker);
        EXPECT_NEAR(read->speed, c.harm.speed, 0.001);
        EXPECT_TRUE(read->fit.fitted());
        const std::vector<std::string> back = exportedProgram(song, "music");
        for (int start : {0, 1, 42, 99}) {
            test::Heard want = test::heard(program, start), got = test::heard(back, start);
            if (c.harm.cut > 0) {
                // The recording began inside the first note: only its end is heard.
                ASSERT_FALSE(want.empty());
                ASSERT_FALSE(got.empty());
                EXPECT_EQ(got.front().first, want.front().first);
                EXPECT_LE(got.front().second, want.front().second);
                want.erase(want.begin()), got.erase(got.begin());
            }
            EXPECT_EQ(parting(want, got), "") << "start " << start;
        }
    }
}

// Written as an author writes: each line restates its duration, and the summary counts.
TEST(Recording, SpeakerSongReadsAsWritten) {
    test::TempDir dir;
    Song song = fresh();
    song.lines.push_back("#play q.c i.d h3e s9 t1");
    const std::vector<std::string> program = exportedProgram(song, "music");
    Song back = fresh();
    const Result<RecordingSummary> read = importSound(dir, "a.wav", test::renderProgram(program), 44100, back);
    ASSERT_TRUE(read) << read.message();
    ASSERT_GE(back.lines.size(), 2u);
    EXPECT_EQ(back.lines[1], "#PLAY Q.CI.DH3ES9T1");
    EXPECT_EQ(read->figures(), "3 notes, 2 drums, 1.4 s");
    EXPECT_EQ(read->readAs(), "read as ZZT's PC speaker, tick for tick, at 100.0 % speed");
}

namespace {
struct Melody {
    const char *instrument;
    int program;
    std::vector<test::Tone> tones;
    int microsPerQuarter;
};

std::vector<test::Tone> tune() {
    // A folk-like tune: steps, leaps, a repeated note, a rest, long and short notes.
    return {{60, 0.5}, {62, 0.5}, {64, 0.5}, {65, 0.5}, {67, 1},   {67, 1},   {69, 0.5}, {69, 0.5},
            {69, 0.5}, {69, 0.5}, {67, 2},   {0, 0.5},  {65, 0.5}, {65, 0.5}, {65, 0.5}, {65, 0.5},
            {64, 1},   {64, 1},   {62, 0.5}, {62, 0.5}, {62, 0.5}, {62, 0.5}, {60, 2},   {72, 0.5},
            {71, 0.5}, {69, 1},   {74, 1.5}, {72, 0.5}, {67, 1},   {64, 1},   {60, 2}};
}
} // namespace

// Piano, flute and violin rendered by FluidSynth from the General MIDI sound font: the
// pitches in order and the length.
TEST(Recording, SingleVoiceComesBackAsItsTune) {
    const Melody melodies[] = {
        {"piano", 0, tune(), 500000},
        {"flute", 73, tune(), 600000},
        {"violin", 40, tune(), 450000},
    };
    test::TempDir dir;
    for (const Melody &m : melodies) {
        SCOPED_TRACE(m.instrument);
        const fs::path mid = dir / (std::string(m.instrument) + ".mid"),
                       wav = dir / (std::string(m.instrument) + ".wav");
        ASSERT_TRUE(test::writeMelody(mid, m.tones, m.program, m.microsPerQuarter));
        std::string why;
        if (!test::renderWithFluidSynth(mid, wav, why)) GTEST_SKIP() << why;
        Song song = fresh();
        const Result<RecordingSummary> read = importRecording(song, wav, {});
        ASSERT_TRUE(read) << read.message();
        EXPECT_EQ(read->kind, RecordingSummary::Voice);
        std::vector<int> want;
        double quarters = 0;
        for (const test::Tone &t : m.tones) {
            if (t.key > 0) want.push_back(t.key);
            quarters += t.quarters;
        }
        const test::Heard got = test::heard(exportedProgram(song, "music"));
        // ZZT plays repeated notes as one: their count is the summary's.
        const double accuracy = pitchAccuracy(distinct(want), distinct(keysHeard(got)));
        EXPECT_GE(accuracy, 0.9) << read->figures();
        const double seconds = quarters * m.microsPerQuarter / 1e6;
        const double length = ticksOf(got) * 65536.0 / 1193181.8;
        EXPECT_NEAR(length / seconds, 1.0, 0.05) << read->figures();
        RecordProperty(std::string(m.instrument) + "_accuracy", std::to_string(accuracy));
        RecordProperty(std::string(m.instrument) + "_notes",
                       std::to_string(read->notes) + " of " + std::to_string(want.size()));
    }
}

namespace {
// A sung note: a sine with vibrato, glides of 60 ms between the notes.
std::vector<float> sung(const std::vector<std::pair<double, double>> &notes, int rate) {
    std::vector<float> out;
    double phase = 0, key = notes.front().first;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        const double target = notes[n].first;
        const auto samples = static_cast<std::size_t>(notes[n].second * rate);
        const double from = key;
        for (std::size_t i = 0; i < samples; ++i) {
            const double t = static_cast<double>(i) / rate;
            key = t < 0.06 ? from + (target - from) * t / 0.06 : target;
            const double vibrato =
                0.4 * std::sin(2 * std::numbers::pi * 5.5 * (static_cast<double>(out.size()) / rate));
            const double hz = 440 * std::pow(2, (key + vibrato - 69) / 12);
            phase += 2 * std::numbers::pi * hz / rate;
            out.push_back(static_cast<float>(0.3 * std::sin(phase) + 0.1 * std::sin(2 * phase)));
        }
    }
    return out;
}
} // namespace

// Vibrato and glides are no notes of their own; the tempo asked for is the one taken.
TEST(Recording, VibratoAndGlidesAreNoNotes) {
    test::TempDir dir;
    const std::vector<std::pair<double, double>> notes = {{72, 0.5}, {74, 0.5}, {76, 0.5}, {72, 0.5},
                                                          {79, 1.0}, {77, 0.5}, {76, 0.5}, {74, 1.0}};
    Song song = fresh();
    RecordingOptions options;
    options.ticksPerQuarter = 9; // a quarter of 0.5 s is 9.1 ticks
    const Result<RecordingSummary> read = importSound(dir, "sung.wav", sung(notes, 44100), 44100, song, 1, options);
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(read->ticksPerQuarter, 9);
    std::vector<int> want;
    for (const auto &[key, seconds] : notes) want.push_back(static_cast<int>(key));
    const test::Heard got = test::heard(exportedProgram(song, "music"));
    EXPECT_EQ(keysHeard(got), want);
}

// What cannot be read gets a reason and no song.
TEST(Recording, BadRecordingsAreRefused) {
    test::TempDir dir;
    const Song before = fresh();
    ASSERT_TRUE(test::writeRecording(dir / "silence.wav", std::vector<float>(44100, 0.0f), 44100));
    ASSERT_TRUE(test::writeRecording(dir / "hiss.flac",
                                     test::harmed(std::vector<float>(44100, 0.0f), {.noise = 0.00002}), 44100));
    std::vector<float> chord(3 * 44100);
    for (std::size_t i = 0; i < chord.size(); ++i) {
        const double t = static_cast<double>(i) / 44100;
        for (double hz : {261.6, 329.6, 392.0, 493.9})
            chord[i] += static_cast<float>(0.15 * std::sin(2 * std::numbers::pi * hz * t));
    }
    ASSERT_TRUE(test::writeRecording(dir / "chord.wav", chord, 44100));
    ASSERT_TRUE(test::writeRecording(dir / "nothing.wav", {}, 44100));
    std::ofstream(dir / "empty.mp3");
    std::ofstream(dir / "text.ogg") << "this is no sound at all, only words";
    struct Case {
        const char *file, *message;
    };
    const Case cases[] = {
        {"silence.wav", "nothing sounds in it"},
        {"hiss.flac", "nothing sounds in it"},
        {"chord.wav", "holds no single voice to follow: several notes (or noise) sound at once"},
        {"nothing.wav", "holds no sound: the recording is empty"},
        {"empty.mp3", "is empty"},
        {"text.ogg", "is no recording that can be read (WAV, FLAC, Ogg or MP3)"},
    };
    for (const Case &c : cases) {
        Song song = before;
        const ConvertResult r = readInto(song, dir / c.file, {});
        ASSERT_FALSE(r.ok()) << c.file << ": " << (r.ok() && !r->notes.empty() ? r->notes.front() : "");
        EXPECT_EQ(r.message().rfind(c.message, 0), 0u) << c.file << ": " << r.message();
        EXPECT_EQ(song, before) << c.file;
    }
}

// The rows: a recording converts on the command line's path and says what it found.
TEST(Recording, ConvertsThroughTheFormatsTable) {
    test::TempDir dir;
    Song source = fresh();
    source.lines.push_back("#play icdeq.g");
    ASSERT_TRUE(test::writeRecording(dir / "a.flac", test::renderProgram(exportedProgram(source, "music")), 44100));
    Song song = fresh();
    const ConvertResult r = readInto(song, dir / "a.flac", {});
    ASSERT_TRUE(r) << r.message();
    ASSERT_FALSE(r->notes.empty());
    EXPECT_EQ(r->notes.front(), "4 notes, 0 drums, 1.3 s; read as ZZT's PC speaker, tick for tick, at 100.0 % speed.");
    EXPECT_EQ(song.lines[1], "#PLAY ICDEQ.G");
    ConvertOptions tempo;
    tempo.ticksPerQuarter = -1;
    EXPECT_FALSE(readInto(song, dir / "a.flac", tempo).ok());
}
