// The rendered sound, measured from the samples: pitch, length, silence, drums, no
// aliasing; and the 60 key sounds in the application folder.

#include "measure.h"
#include "tempdir.h"

#include "editor/keytable.h"
#include "zzt/music/pitch.h"
#include "zzt/music/songstream.h"
#include "zzt/music/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace cbx::music;
using cbx::test::Segment;

namespace {

std::vector<std::int16_t> render(const std::vector<std::string> &lines) {
    SongStream stream(lines);
    std::vector<std::int16_t> out;
    while (!stream.ended()) stream.read(out, 1 << 14);
    return out;
}

struct NoteCase {
    const char *statement; // one note, then a rest of the same length to part it from the next
    int noteByte;
    int ticks;
};

const NoteCase kNotes[] = {
    {"#play q--c x", 0x10, 8},    {"#play h--a# x", 0x1A, 16}, {"#play q-e x", 0x24, 8},   {"#play i c x", 0x30, 4},
    {"#play q.g# x", 0x38, 12},   {"#play s+d x", 0x42, 2},    {"#play i++f# x", 0x56, 4}, {"#play q+++b x", 0x6B, 8},
    {"#play w3+++c x", 0x60, 10}, {"#play t++a x", 0x59, 1},
};

} // namespace

TEST(RenderedSound, NotesHaveZztPitchAndLength) {
    std::vector<std::string> song = {"@Music"};
    for (const NoteCase &n : kNotes) song.push_back(n.statement);
    const std::vector<std::int16_t> pcm = render(song);
    const std::vector<Segment> segments = cbx::test::soundSegments(pcm);
    ASSERT_EQ(segments.size(), std::size(kNotes));
    double start = 1; // the first note starts on the tick after the object's first turn
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const NoteCase &n = kNotes[i];
        const double expected = noteFrequency(n.noteByte);
        const double measured = cbx::test::measureFrequency(pcm, segments[i]);
        EXPECT_NEAR(measured, expected, expected * 0.005) << n.statement;
        EXPECT_NEAR(segments[i].ticks(), n.ticks, 1.0) << n.statement;
        EXPECT_NEAR(static_cast<double>(segments[i].begin) / kSamplesPerTick, start, 1.0) << n.statement;
        start += 2 * n.ticks;
    }
    // The song ends when its last rest does.
    EXPECT_NEAR(static_cast<double>(pcm.size()) / kSamplesPerTick, start, 1.0);
}

TEST(RenderedSound, HighNotesDoNotAlias) {
    // B of octave 6: 3873.97 Hz. A plain square would fold its 11th harmonic back to about
    // 1486 Hz at a twelfth of the fundamental (-21 dB).
    const std::vector<std::int16_t> pcm = render({"#play w+++b"});
    const std::vector<Segment> segments = cbx::test::soundSegments(pcm);
    ASSERT_EQ(segments.size(), 1u);
    const Segment inner{segments[0].begin + 500, segments[0].end - 500};
    const double f = noteFrequency(0x6B);
    const double fundamental = cbx::test::magnitudeAt(pcm, inner, f);
    for (int k = 7; k <= 31; k += 2) {
        double alias = std::fmod(k * f, kSampleRate);
        if (alias > kSampleRate / 2.0) alias = kSampleRate - alias;
        EXPECT_LT(cbx::test::magnitudeAt(pcm, inner, alias), fundamental * 1e-3) << "harmonic " << k << " at " << alias;
    }
    // Peak level stays comfortable: around -12 dBFS.
    const double peakDb = 20 * std::log10(cbx::test::peakOf(pcm) / 32768.0);
    EXPECT_GT(peakDb, -14.0);
    EXPECT_LT(peakDb, -10.0);
}

TEST(RenderedSound, SilentNotesRestsAndDrums) {
    // C! and B# are silent, like a rest, and take their time.
    const std::vector<std::int16_t> silent = render({"#play q c! b# x"});
    EXPECT_NEAR(static_cast<double>(silent.size()) / kSamplesPerTick, 1 + 24, 1.0);
    EXPECT_EQ(cbx::test::peakOf(silent), 0);
    // Drum 0 is one 1 ms step; the others 14 ms, at the start of their slot.
    const std::vector<std::int16_t> drums = render({"#play q 0 1 9"});
    const std::vector<Segment> segments = cbx::test::soundSegments(drums);
    ASSERT_EQ(segments.size(), 3u);
    const double slot = 8 * kSamplesPerTick, ms = kSampleRate / 1000.0;
    const double lengths[] = {1 * ms, 14 * ms, 14 * ms};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(static_cast<double>(segments[i].begin), kSamplesPerTick + static_cast<double>(i) * slot, 2 * ms);
        EXPECT_NEAR(static_cast<double>(segments[i].end - segments[i].begin), lengths[i], 1.0 * ms) << "drum " << i;
    }
    // Tweet rises from 1100 to 2400 Hz: its first half is lower than its second. (The trim
    // skips the band limit's ringing around the start and end.)
    const Segment tweet = segments[1];
    const std::size_t mid = (tweet.begin + tweet.end) / 2;
    const double low = cbx::test::measureFrequency(drums, {tweet.begin, mid}, 20);
    const double high = cbx::test::measureFrequency(drums, {mid, tweet.end}, 20);
    EXPECT_NEAR(low, 1400, 250);
    EXPECT_NEAR(high, 2100, 250);
}

TEST(RenderedSound, RepeatedNotesJoinWithoutAClick) {
    // Two equal notes play as one long one: the wave carries on, no step at the join.
    const std::vector<std::int16_t> two = render({"#play q cc"});
    const std::vector<std::int16_t> one = render({"#play h c"});
    ASSERT_EQ(two.size(), one.size());
    EXPECT_EQ(two, one);
}

TEST(WavFile, HeaderBytesAtTheirOffsets) {
    const cbx::test::TempDir dir;
    const cbx::Status written = writeWav(dir / "t.wav", {1, -2, 0x1234}, kSampleRate);
    ASSERT_TRUE(written) << written.message();
    std::ifstream in(dir / "t.wav", std::ios::binary);
    const std::vector<unsigned char> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<unsigned char> expected = {
        'R',  'I',  'F', 'F', 42,   0,    0,    0, 'W', 'A', 'V',  'E',  'f',  'm',
        't',  ' ',  16,  0,   0,    0,    1,    0, 1,   0, // PCM, mono
        0x44, 0xAC, 0,   0,   0x88, 0x58, 0x01, 0,         // 44,100 Hz, 88,200 bytes a second
        2,    0,    16,  0,                                // 2 bytes a sample, 16 bits
        'd',  'a',  't', 'a', 6,    0,    0,    0, 1,   0,   0xFE, 0xFF, 0x34, 0x12};
    EXPECT_EQ(got, expected);
}

TEST(KeySounds, SixtyKeysAsZztPlaysThem) {
    const std::filesystem::path folder = std::filesystem::path(CBX_APP_DIR) / "sound";
    int count = 0;
    for (const cbx::Key &key : cbx::keyTable()) {
        const auto wav = readWav(folder / (std::string(key.sound) + ".wav"));
        ASSERT_TRUE(wav) << wav.message();
        ++count;
        EXPECT_EQ(wav->sampleRate, 44100) << key.sound;
        EXPECT_EQ(wav->channels, 1) << key.sound;
        EXPECT_EQ(wav->bitsPerSample, 16) << key.sound;
        const double seconds = static_cast<double>(wav->samples.size()) / wav->sampleRate;
        EXPECT_LE(seconds, 0.300) << key.sound;
        EXPECT_GE(seconds, 0.200) << key.sound;
        // Soft ends: no click at the start or the end.
        EXPECT_LT(std::abs(wav->samples.front()), 100) << key.sound;
        EXPECT_LT(std::abs(wav->samples.back()), 100) << key.sound;
        const double peakDb = 20 * std::log10(cbx::test::peakOf(wav->samples) / 32768.0);
        EXPECT_NEAR(peakDb, -12.0, 1.5) << key.sound;
        // The key octave is ZZT's octave; the pitch is ZZT's table bent by the divisor.
        const double expected = noteFrequency(key.octave * 16 + semitoneOf(key.note));
        const Segment whole{0, wav->samples.size()};
        EXPECT_NEAR(cbx::test::measureFrequency(wav->samples, whole, 600), expected, expected * 0.005) << key.sound;
    }
    EXPECT_EQ(count, 60);
    const auto do3 = readWav(folder / "do3.wav"), si5 = readWav(folder / "si5.wav");
    ASSERT_TRUE(do3 && si5);
    EXPECT_NEAR(cbx::test::measureFrequency(do3->samples, {0, do3->samples.size()}, 600), 256.05, 1.2);
    EXPECT_NEAR(cbx::test::measureFrequency(si5->samples, {0, si5->samples.size()}, 600), 1933.84, 9.0);
}
