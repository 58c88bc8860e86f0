// ZZT's #PLAY parser, pitch table, drum table and music queue, against the known figures.

#include "zzt/music/musicqueue.h"
#include "zzt/music/pitch.h"
#include "zzt/music/playparser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

using namespace cbx::music;

namespace {

using Pairs = std::vector<std::pair<int, int>>; // (note byte, ticks)

Pairs played(const std::string &statement) {
    Pairs out;
    for (const PlayPair &p : parsePlay(statement).pairs) out.emplace_back(p.note, ticksOf(p.duration));
    return out;
}

struct ParseCase {
    const char *statement;
    Pairs expected;
};

const std::vector<ParseCase> kParseCases = {
    {" c", {{0x30, 1}}},
    {"cdefgab", {{0x30, 1}, {0x32, 1}, {0x34, 1}, {0x35, 1}, {0x37, 1}, {0x39, 1}, {0x3B, 1}}},
    {"CdE", {{0x30, 1}, {0x32, 1}, {0x34, 1}}},
    {"tcscicqchcwc", {{0x30, 1}, {0x30, 2}, {0x30, 4}, {0x30, 8}, {0x30, 16}, {0x30, 32}}},
    // Dots and triplets are whole-number and stay until the next duration letter.
    {"t.c s.c i.c q.c h.c w.c", {{0x30, 1}, {0x30, 3}, {0x30, 6}, {0x30, 12}, {0x30, 24}, {0x30, 48}}},
    {"i3c q3c h3c w3c", {{0x30, 1}, {0x30, 2}, {0x30, 5}, {0x30, 10}}},
    {"w.3c w3.c q.3c q3.c", {{0x30, 16}, {0x30, 15}, {0x30, 4}, {0x30, 3}}},
    {"q3abcd", {{0x39, 2}, {0x3B, 2}, {0x30, 2}, {0x32, 2}}},
    {"q.c.d", {{0x30, 12}, {0x32, 18}}},
    // The value is 16-bit and only its low byte counts.
    {"w....c w.....c w......c", {{0x30, 162}, {0x30, 243}, {0x30, 108}}},
    // A zero duration wraps the countdown: 256 ticks.
    {"t3c s3c s3.c", {{0x30, 256}, {0x30, 256}, {0x30, 256}}},
    // Sharps and flats only straight after the letter, only one.
    {"c#d!e#f!", {{0x31, 1}, {0x31, 1}, {0x35, 1}, {0x34, 1}}},
    {"c##c#!", {{0x31, 1}, {0x31, 1}}},
    {"#c !d", {{0x30, 1}, {0x32, 1}}},
    {"eb", {{0x34, 1}, {0x3B, 1}}}, // b is the note B, never a flat
    // C! and B# do not change octave: slots 15 and 12, frequency 0.
    {"c! b#", {{0x2F, 1}, {0x3C, 1}}},
    {"--c!", {{0x0F, 1}}},
    // Octaves stay within 1..6.
    {"+++++++c -------c", {{0x60, 1}, {0x10, 1}}},
    {"x q x", {{0x00, 1}, {0x00, 8}}},
    // Drum 3 cannot be written: '3' is the triplet (here 1 div 3 = 0, so 256 ticks).
    {"0123456789",
     {{0xF0, 1}, {0xF1, 1}, {0xF2, 1}, {0xF4, 256}, {0xF5, 256}, {0xF6, 256}, {0xF7, 256}, {0xF8, 256}, {0xF9, 256}}},
    {"3", {}},
    {"hello, world!", {{0x34, 16}, {0x31, 32}}}, // other letters only set durations or are ignored
    {"", {}},
};

} // namespace

TEST(PlayParser, StatementsAsZztParsesThem) {
    for (const ParseCase &c : kParseCases) EXPECT_EQ(played(c.statement), c.expected) << '"' << c.statement << '"';
}

TEST(PlayParser, LettersDoNotDependOnTheLocale) {
    // The window runs under the user's locale; in a Turkish one toupper('i') is not 'I'.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    const char *turkish = nullptr;
    for (const char *name : {"tr_TR.UTF-8", "tr_TR.ISO-8859-9", "tr_TR"})
        if (std::setlocale(LC_CTYPE, name)) {
            turkish = name;
            break;
        }
    if (!turkish) GTEST_SKIP() << "no Turkish locale here";
    const Pairs got = played("i c");
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_EQ(got, (Pairs{{0x30, 4}})) << turkish;
}

TEST(PlayParser, KeepsOnly127NotesOfAStatement) {
    const ParsedPlay p = parsePlay(std::string(128, 'c'));
    EXPECT_EQ(p.pairs.size(), 127u);
    EXPECT_TRUE(p.cut);
    // The string is full: 127 pairs and the 128th note byte without its duration.
    EXPECT_EQ(p.bytes.size(), 255u);
    const ParsedPlay fits = parsePlay(std::string(127, 'c'));
    EXPECT_EQ(fits.pairs.size(), 127u);
    EXPECT_FALSE(fits.cut);
    EXPECT_EQ(fits.bytes.size(), 254u);
}

TEST(PitchTable, WholeNumberTableOfOctaves1To6) {
    const int table[6][12] = {
        {64, 67, 71, 76, 80, 85, 90, 95, 101, 107, 114, 120},
        {128, 135, 143, 152, 161, 170, 181, 191, 203, 215, 228, 241},
        {256, 271, 287, 304, 322, 341, 362, 383, 406, 430, 456, 483},
        {512, 542, 574, 608, 645, 683, 724, 767, 812, 861, 912, 966},
        {1024, 1084, 1149, 1217, 1290, 1366, 1448, 1534, 1625, 1722, 1824, 1933},
        {2048, 2169, 2298, 2435, 2580, 2733, 2896, 3068, 3250, 3444, 3649, 3866},
    };
    for (int octave = 1; octave <= 6; ++octave) {
        for (int s = 0; s < 12; ++s)
            EXPECT_EQ(tableFrequency(octave * 16 + s), table[octave - 1][s]) << octave << ' ' << s;
        for (int s = 12; s < 16; ++s) EXPECT_EQ(tableFrequency(octave * 16 + s), 0);
    }
    EXPECT_EQ(tableFrequency(0x0F), 0);
    EXPECT_EQ(noteFrequency(0x2F), 0.0); // C! is silent
}

TEST(PitchTable, SpeakerDivisorBendsThePitch) {
    const std::pair<int, double> cases[] = {{64, 64.00}, {430, 430.13}, {3866, 3873.97}, {8000, 8007.93}};
    for (auto [f, real] : cases) EXPECT_NEAR(speakerFrequency(f), real, 0.005) << f;
    EXPECT_EQ(speakerFrequency(18), 0.0);
    EXPECT_GT(speakerFrequency(19), 0.0);
}

TEST(DrumTable, MatchesZztIncludingTheRandomDrums) {
    const std::vector<std::vector<int>> expected = {
        {3200},
        {1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200, 2300, 2400},
        {4800, 4800, 8000, 1600, 4800, 4800, 8000, 1600, 4800, 4800, 8000, 1600, 4800, 4800},
        {},
        {500, 2556, 1929, 3776, 3386, 4517, 1385, 1103, 4895, 3396, 874, 1616, 5124, 606},
        {1600, 1514, 1600, 821, 1600, 1715, 1600, 911, 1600, 1968, 1600, 1490, 1600, 1722},
        {2200, 1760, 1760, 1320, 2640, 880, 2200, 1760, 1760, 1320, 2640, 880, 2200, 1760},
        {688, 676, 664, 652, 640, 628, 616, 604, 592, 580, 568, 556, 544, 532},
        {1207, 1224, 1163, 1127, 1159, 1236, 1269, 1314, 1127, 1224, 1320, 1332, 1257, 1327},
        {378, 331, 316, 230, 224, 384, 480, 320, 358, 412, 376, 621, 554, 426},
    };
    for (std::size_t d = 0; d < 10; ++d) {
        const Drum &drum = drumTable()[d];
        std::vector<int> got(drum.frequency.begin(), drum.frequency.begin() + drum.steps);
        EXPECT_EQ(got, expected[d]) << "drum " << d;
    }
}

TEST(MusicQueue, FirstNoteOnTheNextTickAndZeroLasts256) {
    MusicQueue q;
    EXPECT_EQ(q.queue(kMusicPriority, std::string("\x30\x02\x32\x00", 4), 7), MusicQueue::Outcome::Replaced);
    auto s = q.tick(); // the tick after queueing
    ASSERT_TRUE(s.started);
    EXPECT_EQ(s.note, 0x30);
    EXPECT_EQ(s.origin, 7);
    EXPECT_FALSE(q.tick().started);
    s = q.tick();
    ASSERT_TRUE(s.started);
    EXPECT_EQ(s.note, 0x32);
    for (int i = 1; i < 256; ++i) ASSERT_FALSE(q.tick().started);
    EXPECT_TRUE(q.playing());
    q.tick();
    EXPECT_FALSE(q.playing());
}

TEST(MusicQueue, AppendsOnlyWhatFitsIn254Bytes) {
    MusicQueue q;
    const std::string hundred(100, '\x30'), rest154(154, '\x30');
    EXPECT_EQ(q.queue(kMusicPriority, hundred, 1), MusicQueue::Outcome::Replaced);
    EXPECT_EQ(q.queue(kMusicPriority, rest154, 2), MusicQueue::Outcome::Appended);
    EXPECT_EQ(q.waitingBytes(), 254u);
    EXPECT_EQ(q.queue(kMusicPriority, "\x30\x01", 3), MusicQueue::Outcome::Dropped);
    q.tick(); // one pair played: its two bytes leave the queue at the next append
    EXPECT_EQ(q.queue(kMusicPriority, "\x30\x01", 4), MusicQueue::Outcome::Appended);
    EXPECT_EQ(q.queue(kMusicPriority, "\x30\x01", 5), MusicQueue::Outcome::Dropped);
    // A full 255-byte statement can never join a playing queue.
    MusicQueue r;
    r.queue(kMusicPriority, "\x30\x01", 1);
    r.tick();
    EXPECT_EQ(r.queue(kMusicPriority, parsePlay(std::string(128, 'c')).bytes, 2), MusicQueue::Outcome::Dropped);
}
