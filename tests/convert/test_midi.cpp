// MIDI import and export: small files made here with libsmf, the code lines and the
// engine's events they give, and the round trip song -> MIDI -> song.

#include "songedits.h"
#include "common/fileio.h"
#include "editor/editor.h"
#include "files/songfile.h"
#include "convert/conversion.h"
#include "convert/midifile.h"
#include "convert/midiimport.h"
#include "convert/musicexport.h"
#include "zzt/music/analysis.h"
#include "fakes.h"
#include "midifiles.h"
#include "tempdir.h"
#include "toolfiles.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using namespace cbx;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {
// Reads a file into `song`, or says why not in `error`.
bool readMidi(const fs::path &path, MidiSong &song, std::string &error) {
    // On failure `song` keeps what it held and only `error` is set; on success `error` is left
    // alone. A caller that reuses both must go by the returned bool.
    Result<MidiSong> read = readMidiFile(path);
    if (!read) {
        error = read.message();
        return false;
    }
    song = std::move(*read);
    return true;
}
using N = test::PlannedNote;
using test::melody;
using test::TrackPlan;
using Tempo = test::TempoPlan;

// A Standard MIDI File of the given tracks at 96 pulses per quarter.
fs::path makeMidi(const fs::path &path, std::vector<TrackPlan> tracks, std::vector<Tempo> tempos = {{0, 439403}}) {
    // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function; the path comes back
    // even when the write failed. The default tempo of 439403 microseconds a quarter is eight ZZT
    // ticks of about 54.9 ms, so 96 pulses are 8 ticks and an eighth of 48 pulses is 4. The
    // expected lines in the tests below rest on that.
    EXPECT_TRUE(test::writeMidi(path, tracks, tempos)) << path;
    return path;
}

// Eighths of C3 and C4 in turn.
std::vector<N> alternating(int count) {
    std::vector<N> out;
    // Each note ends on the pulse where the next begins, so no rest comes between them: i = 1
    // gives key 72 from 48 to 96.
    for (int i = 0; i < count; ++i) out.push_back({i * 48, i * 48 + 48, i % 2 ? 72 : 60});
    return out;
}

// What a test looks at after an import: the code lines copied out of the song, and the figures the
// importer reported.
struct Imported {
    Lines lines;
    MidiImportSummary summary;
};
// Reads the file and imports it into a new song, so nothing carries over from one case to the
// next. A failed read is reported but doesn't stop the function, which then goes on with an empty
// MidiSong.
Imported import(const fs::path &file, MidiImportOptions options = {}) {
    MidiSong song;
    std::string error;
    EXPECT_TRUE(readMidi(file, song, error)) << error;
    Song imported = newSong(EditorState{});
    Imported r;
    r.summary = importMidi(imported, song, options);
    // Whichever options were given, the import must leave the song's current line at kFreshLine.
    EXPECT_EQ(imported.currentLine, kFreshLine);
    r.lines = imported.lines;
    return r;
}

// The statements of the code list, without the idle lines.
Lines plays(const Lines &lines) {
    // rfind with position 0 matches only at the start of a line, so this is a prefix test, and it
    // is case-sensitive.
    Lines out;
    for (const auto &l : lines)
        if (l.rfind("#PLAY", 0) == 0) out.push_back(l);
    return out;
}

// The sounding notes of a program as (start, length, note byte), for comparing two programs whose
// lines are broken differently. Starts count from the first event of the analysis, even if that
// event is a rest, and rests themselves are dropped. front() is read only inside the loop, so a
// program without notes gives an empty list.
std::vector<std::tuple<std::int64_t, int, int>> soundsFromFirst(const Lines &program) {
    std::vector<std::tuple<std::int64_t, int, int>> out;
    const auto a = music::analyzeSong(program);
    for (const auto &n : a.notes)
        if (n.note != music::kRestByte) out.emplace_back(n.tick - a.notes.front().tick, n.ticks, n.note);
    return out;
}
} // namespace

// Writes each case to a file, imports it and compares only the #PLAY statements. Melody entries
// are {key, pulses} with -1 for a rest, while plain notes are {on, off, key, channel}.
TEST(MidiImport, FilesToCodeLines) {
    test::TempDir dir;
    constexpr int Q = 96, E = 48;
    // `lost` is checked against notesLost and `moved` against octavesMoved. The latter counts
    // notes, not octaves: in "out of range" key 24 goes up one octave to 36 and key 120 comes down
    // two to 96, yet 2 is expected. Key 107 stays where it is.
    struct Case {
        const char *name;
        std::vector<TrackPlan> tracks;
        std::vector<Tempo> tempos;
        // Filled by position: the index into the song's parts, the ticks per quarter (0 takes the
        // default grid), the chord rule, then whether drums are kept. A new member among the first
        // four would shift the meaning of the rows.
        MidiImportOptions options;
        Lines expected;
        int lost, moved;
    };
    // Some rows worked out at 12 pulses a tick. 84 pulses are 7 ticks, which no one duration has,
    // so they become I. (6) and T (1). After the tempo change a quarter lasts half as long, 4
    // ticks, hence ID. The note of no length still sounds for one tick, and rests of 6 and 1 fill
    // the quarter up to the next note. With the highest note winning, C sounds before E starts and
    // isn't lost; with the lowest winning, E is never heard and counts as lost.
    const std::vector<Case> cases = {
        {"a scale",
         {{"", melody({{60, Q}, {62, Q}, {64, Q}, {65, Q}, {67, Q}, {69, Q}, {71, Q}, {72, Q}})}},
         {{0, 439403}},
         {},
         {"#PLAY QCDEFGAB+C"},
         0,
         0},
        {"dotted rhythm",
         {{"", melody({{60, Q + E}, {62, E}, {64, Q + E}, {65, E}})}},
         {{0, 439403}},
         {},
         {"#PLAY Q.CIDQ.EIF"},
         0,
         0},
        {"rests", {{"", melody({{60, Q}, {-1, Q}, {62, Q}})}}, {{0, 439403}}, {}, {"#PLAY QCxD"}, 0, 0},
        {"leading rest", {{"", melody({{-1, E}, {60, Q}})}}, {{0, 439403}}, {}, {"#PLAY IxQC"}, 0, 0},
        {"overlap: highest wins", {{"", {{0, 2 * Q, 60}, {Q, 2 * Q, 64}}}}, {{0, 439403}}, {}, {"#PLAY QCE"}, 0, 0},
        {"overlap: lowest wins",
         {{"", {{0, 2 * Q, 60}, {Q, 2 * Q, 64}}}},
         {{0, 439403}},
         {0, 0, ChordRule::Lowest},
         {"#PLAY HC"},
         1,
         0},
        {"a lower note comes back", {{"", {{0, 3 * Q, 60}, {Q, 2 * Q, 64}}}}, {{0, 439403}}, {}, {"#PLAY QCEC"}, 0, 0},
        {"a tempo change", {{"", melody({{60, Q}, {62, Q}})}}, {{0, 439403}, {Q, 219702}}, {}, {"#PLAY QCID"}, 0, 0},
        {"out of range", {{"", melody({{24, Q}, {120, Q}, {107, Q}})}}, {{0, 439403}}, {}, {"#PLAY --QC+++++CB"}, 0, 2},
        {"length of no single duration",
         {{"", melody({{60, 84}, {62, Q}})}},
         {{0, 439403}},
         {},
         {"#PLAY I.CTCQD"},
         0,
         0},
        {"drums",
         {{"", melody({{36, Q}, {38, Q}, {42, Q}, {76, Q}}, kDrumChannel)}},
         {{0, 439403}},
         {},
         {"#PLAY Q9605"},
         0,
         0},
        {"drums left out",
         {{"", melody({{36, Q}}, kDrumChannel)}, {"", melody({{60, Q}})}},
         {{0, 439403}},
         {1, 0, ChordRule::Highest, false},
         {"#PLAY QC"},
         0,
         0},
        {"ticks per quarter chosen", {{"", melody({{60, Q}, {62, E}})}}, {{0, 439403}}, {0, 4}, {"#PLAY ICSD"}, 0, 0},
        {"a note of no length", {{"", {{0, 0, 84}, {Q, 2 * Q, 60}}}}, {{0, 439403}}, {}, {"#PLAY ++CI.xTx--QC"}, 0, 0},
        {"long line committed",
         {{"", alternating(20)}},
         {{0, 439403}},
         {},
         {"#PLAY IC+C-C+C-C+C-C+C-C+C-C+C-C+C-C", "#PLAY +IC-C+C-C+C"},
         0,
         0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        // The file is named by index because some case names hold a colon, which Windows doesn't
        // allow in a file name.
        const fs::path file = makeMidi(dir / ("case" + std::to_string(i) + ".mid"), c.tracks, c.tempos);
        const Imported r = import(file, c.options);
        EXPECT_EQ(plays(r.lines), c.expected);
        // The object's name line must stay first, ahead of the music.
        EXPECT_EQ(r.lines.front(), "@Music");
        EXPECT_EQ(r.summary.notesLost, c.lost);
        EXPECT_EQ(r.summary.octavesMoved, c.moved);
        EXPECT_TRUE(r.summary.fit.problems.empty());
    }
}

TEST(MidiImport, TracksChannelsAndTheirFigures) {
    test::TempDir dir;
    // One track that mixes channel 0, channel 3 and the drum channel, so that it has to be split
    // into parts.
    std::vector<N> both = melody({{60, 96}, {64, 96}});
    for (N n : melody({{40, 96}, {45, 96}, {50, 96}}, 3)) both.push_back(n);
    both.push_back({0, 96, 35, kDrumChannel}); // not counted in the whole track's range
    const fs::path file = makeMidi(dir / "two.mid", {{"Lead", melody({{72, 96}, {74, 96}})}, {"Both", both}});
    MidiSong song;
    std::string error;
    ASSERT_TRUE(readMidi(file, song, error)) << error;
    EXPECT_EQ(song.format, 1);
    // ASSERT, because the loop below indexes five parts.
    ASSERT_EQ(song.parts.size(), 5u); // Lead; Both whole, then its channels 0, 3 and the drums
    struct Row {
        int track, channel;
        const char *name;
        int notes, lowest, highest;
    };
    // Channel -1 stands for the whole track. Its 6 notes are 2 + 3 + 1 with the drum counted, but
    // its lowest is 40, not the drum's 35. "Lead" uses a single channel and so has one row, with
    // no separate whole-track part.
    const Row rows[] = {{1, 0, "Lead", 2, 72, 74},
                        {2, -1, "Both", 6, 40, 64},
                        {2, 0, "Both", 2, 60, 64},
                        {2, 3, "Both", 3, 40, 50},
                        {2, kDrumChannel, "Both", 1, 35, 35}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(song.parts[i].track, rows[i].track) << i;
        EXPECT_EQ(song.parts[i].channel, rows[i].channel) << i;
        EXPECT_EQ(song.parts[i].name, rows[i].name) << i;
        EXPECT_EQ(song.parts[i].notes, rows[i].notes) << i;
        EXPECT_EQ(song.parts[i].lowest, rows[i].lowest) << i;
        EXPECT_EQ(song.parts[i].highest, rows[i].highest) << i;
    }
    // Option 3 is the zero-based index into the parts, here channel 3 of "Both": keys 40, 45 and
    // 50, so E and A two octaves down and then D one octave up.
    EXPECT_EQ(plays(import(file, {3}).lines), Lines{"#PLAY --QEA+D"});
    EXPECT_EQ(defaultTicksPerQuarter(song), 8);
    // The same figure from the file's side: 60,000,000 / 439403 is 136.55 quarters a minute.
    EXPECT_NEAR(zztTempo(8), 136.55, 0.01);

    // Half a tick off at 9 ticks per quarter of a 120 BPM file.
    const fs::path fast = makeMidi(dir / "fast.mid", {{"", melody({{60, 48}, {62, 48}})}}, {{0, 500000}});
    // 500 ms over 54.9 ms is 9.1 ticks, which rounds to 9. An eighth is then 4.5 ticks, so the
    // second note can't start on the grid and the largest error is about 27 ms.
    ASSERT_TRUE(readMidi(fast, song, error));
    EXPECT_EQ(tempoTicksPerQuarter(song), 9);
    const GridMusic grid = midiToGrid(song, {0, 9});
    EXPECT_NEAR(grid.summary.maxErrorMs, 0.5 * kZztTickMs * (0.5 / 0.5), 1.0);
    EXPECT_GT(grid.summary.meanErrorMs, 0.0);

    // A quarter of 16 seconds would be 291 ticks: no more than the most an import takes.
    const fs::path slow = makeMidi(dir / "slow.mid", {{"", melody({{60, 96}})}}, {{0, 16000000}});
    ASSERT_TRUE(readMidi(slow, song, error));
    EXPECT_EQ(tempoTicksPerQuarter(song), kMaxTicksPerQuarter);
    // The default grid stops earlier than the tempo-keeping one, so the two limits are checked
    // apart.
    EXPECT_EQ(defaultTicksPerQuarter(song), 32);
}

// The default grid: the nearest, on a log scale, of the grids where quarters, eighths and
// sixteenths are whole durations; keeping the tempo is the other way.
TEST(MidiImport, DefaultGridAndTheTempoItGives) {
    // `grid` is the default choice, `tempoGrid` the whole number of ticks nearest the file's
    // tempo, and `text` what the user is told when `grid` is used.
    struct Case {
        int bpm, grid, tempoGrid;
        const char *text;
    };
    // For 160 a minute a quarter is 375 ms or 6.8 ticks: 7 keeps the tempo, while the default
    // takes 6, and 60,000 / (6 x 54.9) gives the 182 in the text. At 1000 a quarter is 1.1 ticks,
    // so the tempo grid is 1 but the default goes no lower than 4.
    const Case cases[] = {
        {120, 8, 9, "plays at 137 a minute; the file says 120"},
        {137, 8, 8, "plays at 137 a minute; the file says 137"},
        {100, 12, 11, "plays at 91 a minute; the file says 100"}, // 10.9 ticks: nearer 12 than 8 by ratio
        {160, 6, 7, "plays at 182 a minute; the file says 160"},
        {60, 16, 18, "plays at 68 a minute; the file says 60"},
        {300, 4, 4, "plays at 273 a minute; the file says 300"},
        {1000, 4, 1, "plays at 273 a minute; the file says 1000"},
        {20, 32, 55, "plays at 34 a minute; the file says 20"},
    };
    for (const Case &c : cases) {
        MidiSong song;
        // A song with no notes and only its tempo set is enough for these functions. The division
        // drops the fraction of a microsecond, too little to change the rounded figures in the
        // text.
        song.firstTempo = 60000000 / c.bpm;
        EXPECT_EQ(defaultTicksPerQuarter(song), c.grid) << c.bpm;
        EXPECT_EQ(tempoTicksPerQuarter(song), c.tempoGrid) << c.bpm;
        EXPECT_EQ(tempoText(song, c.grid), c.text) << c.bpm;
    }
}

// At 120 a minute a jig of quarters, eighths and a dotted quarter reads as whole durations,
// and its MIDI export has one note for each note of the file.
TEST(MidiImport, DefaultGridWritesWholeDurationsAndExportsNoteForNote) {
    test::TempDir dir;
    constexpr int Q = 96, E = 48, S = 24;
    // In pulses; at the default grid of 8 these are durations of 4, 8, 12 and 2 ticks.
    const std::vector<N> jig =
        melody({{67, E}, {71, E}, {74, Q}, {76, E}, {74, E}, {71, Q + E}, {69, S}, {67, S}, {69, E}, {71, Q}});
    const fs::path file = makeMidi(dir / "jig.mid", {{"", jig}}, {{0, 500000}});
    const Imported r = import(file);
    // 8 and not the 9 that is nearest the tempo: at 9 an eighth would be 4.5 ticks and couldn't be
    // written as one duration.
    EXPECT_EQ(r.summary.ticksPerQuarter, 8);
    EXPECT_EQ(plays(r.lines), Lines{"#PLAY IGB+QDIED-Q.BSAGIAQB"});
    Song song = newSong(EditorState{});
    // Only the lines are carried over, so the export depends on the code alone and on nothing else
    // the import may have set.
    song.lines = r.lines;
    ASSERT_TRUE(writeFrom(song, "Music", dir / "back.mid", "").ok());
    MidiSong back;
    std::string error;
    ASSERT_TRUE(readMidi(dir / "back.mid", back, error)) << error;
    // Equal counts are needed before the loop indexes both lists. They also show that no note was
    // split in two or joined with its neighbour.
    ASSERT_EQ(back.notes.size(), jig.size());
    for (std::size_t i = 0; i < jig.size(); ++i) {
        EXPECT_EQ(back.notes[i].key, jig[i].key) << i;
        // Lengths are compared in ticks, not seconds, since the song plays at 137 a minute and the
        // file at 120. The exported note's seconds are divided by the length of a tick, and the
        // file's pulses by 12: the dotted quarter of 144 pulses must come back as 12 ticks.
        EXPECT_NEAR((back.notes[i].end - back.notes[i].start) / (kZztTickMs / 1000.0), (jig[i].off - jig[i].on) / 12.0,
                    1e-3)
            << i;
    }
}

// A type 2 file: its tracks are patterns played one after another, each at its own tempo.
TEST(MidiImport, TypeTwoPlaysItsTracksInTurn) {
    test::TempDir dir;
    // Reads a file whole, up to kMaxMidiBytes. A failure is reported and gives empty bytes.
    auto bytesOf = [](const fs::path &path) {
        auto read = readFile(path, kMaxMidiBytes);
        EXPECT_TRUE(read.ok()) << path;
        return read.ok() ? *read : Bytes{};
    };
    const Bytes verse = bytesOf(makeMidi(dir / "verse.mid", {{"Verse", melody({{60, 96}, {62, 96}})}}));
    const Bytes fast =
        bytesOf(makeMidi(dir / "fast.mid", {{"", melody({{64, 96}, {-1, 96}, {64, 96}})}}, {{0, 219702}}));
    const Bytes last = bytesOf(makeMidi(dir / "last.mid", {{"", melody({{65, 96}})}}));
    // One header for the three patterns, then each one's track chunk.
    Bytes file(verse.begin(), verse.begin() + 14);
    // The header is 14 bytes: "MThd", a four-byte length, then format, track count and division as
    // big-endian pairs. Bytes 9 and 11 are the low halves of format and count. The count must
    // match the number of chunks appended below.
    file[9] = 2;
    file[11] = 3;
    // Skips each file's own header. This relies on each of the three holding a single track chunk,
    // and on their sharing the pulses per quarter of the first header.
    for (const Bytes *pattern : {&verse, &fast, &last}) file.insert(file.end(), pattern->begin() + 14, pattern->end());
    const Result<MidiSong> read = readMidiBytes(file);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(read->format, 2);
    // From 439403 to 219702 at the second pattern and back again at the third. The first tempo is
    // no change.
    EXPECT_EQ(read->tempoChanges, 2);
    // The patterns are joined into a single part with the 2 + 2 + 1 notes of all three, named
    // after the first.
    ASSERT_EQ(read->parts.size(), 1u);
    EXPECT_EQ(read->parts[0].name, "Verse");
    EXPECT_EQ(read->parts[0].notes, 5);
    // Written to disk because import() takes a path, so the same bytes are read a second time
    // through the file reader.
    ASSERT_TRUE(writeFileTruncated(dir / "two.mid", asChars(file)));
    // The fast pattern's quarter is half as long.
    EXPECT_EQ(plays(import(dir / "two.mid").lines), Lines{"#PLAY QCDIExEQF"});
}

// One drum table: every key in it once, the import reads it, and the help shows it.
TEST(MidiImport, DrumTableIsTheImportsAndTheHelps) {
    const std::string help = test::readText(fs::path(CBX_APP_DIR) / "help" / "help.html");
    ASSERT_FALSE(help.empty());
    // These marks are placeholders, and none may be left in the help page that is read here.
    for (const char *mark : {"@DRUMS@", "@LONGEST_SONG@"}) EXPECT_EQ(help.find(mark), std::string::npos) << mark;
    std::set<int> keys;
    for (const DrumKey &d : drumTable()) {
        // insert gives false in `second` for a key already in the set, so a key listed twice fails
        // here.
        EXPECT_TRUE(keys.insert(d.key).second) << d.key;
        EXPECT_EQ(zztDrumOf(d.key), d.drum) << d.key;
        // The help must name each drum as "name (key)", for instance "claves (75)". A change to
        // the table has to show up in the page.
        EXPECT_NE(help.find(std::string(d.name) + " (" + std::to_string(d.key) + ")"), std::string::npos) << d.name;
    }
    // One whole row, to check how the keys of one drum are grouped and joined, which the loop
    // above doesn't see.
    EXPECT_NE(help.find("<td>5 High woodblock</td><td>claves (75), high wood block (76), high bongo (60)</td>"),
              std::string::npos);
    // Drum 0 is also what key 42 gives, so a result of 0 doesn't tell an unnamed key from a named
    // one.
    EXPECT_EQ(zztDrumOf(58), 0); // a key the table does not name
}

TEST(MidiImport, NotAMidiFile) {
    test::TempDir dir;
    // The right four letters at the start but no valid header after them, so a check of the
    // signature alone wouldn't refuse it.
    ASSERT_TRUE(writeFileTruncated(dir / "bad.mid", "MThd but not really"));
    MidiSong song;
    std::string error;
    EXPECT_FALSE(readMidi(dir / "bad.mid", song, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(readMidi(dir / "missing.mid", song, error));
}

namespace {
// The engine's sounds at the grid's first ticks: "G3 C3 E3", "x" for a rest, "d9" for a drum.
std::string heardAt(const test::Hearing &h, std::size_t ticks) {
    std::string out;
    for (std::size_t t = 0; t < ticks && t < h.sounds.size(); ++t) {
        // Rests and drums are sorted out first, as only a note byte has its octave in the high
        // four bits and its semitone in the low four. 0x37 gives 3 x 12 + 7 + 24 = 67, which is
        // G3.
        const std::uint8_t b = h.sounds[t];
        out += out.empty() ? "" : " ";
        if (b == music::kRestByte)
            out += "x";
        else if (music::isDrum(b))
            out += "d" + std::to_string(b - music::kDrumByte);
        else
            out += zztNoteName((b >> 4) * 12 + (b & 15) + 24);
    }
    return out;
}

// Chords at 8 ticks a quarter (96 pulses): 12 pulses a tick.
std::vector<N> chord(std::initializer_list<int> keys, int on, int off, int channel = 0) {
    // All keys start and end together; the order of `keys` is the order of the notes in the list.
    std::vector<N> out;
    for (int k : keys) out.push_back({on, off, k, channel});
    return out;
}
// Appends without sorting, so a chord with a melody after it isn't in order of time. The left list
// is taken by value and the caller's copy stays as it was.
std::vector<N> operator+(std::vector<N> a, const std::vector<N> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

// Each way of playing chords, judged by what the engine plays of the fitted import: which
// notes it sounds within their time, that every tick of the file is played once (no drift),
// and that ZZT drops nothing and never runs dry.
TEST(MidiImport, ChordsAsTheEngineHearsThem) {
    // Each case goes two ways with the same options: into code lines through importMidi and into
    // the grid through midiToGrid. test::hearing then gives what is heard of those lines against
    // the grid.
    test::TempDir dir;
    constexpr int Q = 96, E = 48;
    const std::vector<N> triad = chord({60, 64, 67}, 0, 2 * Q);
    const std::vector<N> underMelody = chord({60, 64, 67}, 0, 2 * Q) + melody({{72, E}, {74, E}, {76, E}, {77, E}});
    // The drums fall on ticks 0 and 8. In the expected text the first comes one tick late, because
    // the top note of the chord keeps tick 0; the second sounds on its own tick.
    const std::vector<N> withDrums = triad + std::vector<N>{{0, E, 36, kDrumChannel}, {Q, Q + E, 38, kDrumChannel}};
    struct Case {
        const char *name;
        std::vector<N> notes;
        std::vector<Tempo> tempos;
        ChordRule rule;
        ArpeggioOrder order;
        const char *first; // the sounds of the first ticks
        // `heard` counts distinct notes of the file that sound, `unplaced` those the arpeggio had
        // no tick for, and `middle` those that Alternate leaves out between the highest and the
        // lowest.
        int heard, unplaced, middle;
    };
    const Tempo steady{0, 439403};
    // The top note comes first whatever the order, and the others follow: Up gives G3 C3 E3. Four
    // notes in one tick leave room for B3 alone, so 3 are unplaced, and the later C4 brings
    // `heard` to 2. Under the melody each eighth has 4 ticks, one for the tune and three for the
    // chord, so 4 + 3 notes are heard. Alternate keeps only C3 below the tune and leaves out E3
    // and G3.
    const std::vector<Case> cases = {
        {"two notes",
         chord({60, 64}, 0, Q),
         {steady},
         ChordRule::Arpeggio,
         ArpeggioOrder::Up,
         "E3 C3 E3 C3 E3 C3",
         2,
         0,
         0},
        {"three notes up", triad, {steady}, ChordRule::Arpeggio, ArpeggioOrder::Up, "G3 C3 E3 G3 C3 E3 G3", 3, 0, 0},
        {"three notes down",
         triad,
         {steady},
         ChordRule::Arpeggio,
         ArpeggioOrder::Down,
         "G3 E3 C3 G3 E3 C3 G3",
         3,
         0,
         0},
        {"three notes up and down",
         triad,
         {steady},
         ChordRule::Arpeggio,
         ArpeggioOrder::UpDown,
         "G3 E3 C3 E3 G3 E3 C3 E3",
         3,
         0,
         0},
        {"four notes, one tick: room for one",
         chord({60, 64, 67, 71}, 0, 12) + melody({{-1, Q}, {72, Q}}),
         {steady},
         ChordRule::Arpeggio,
         ArpeggioOrder::Up,
         "B3 x x x x x x x C4",
         2,
         3,
         0},
        {"four notes, two ticks",
         chord({60, 64, 67, 71}, 0, 24) + melody({{-1, Q}, {72, Q}}),
         {steady},
         ChordRule::Arpeggio,
         ArpeggioOrder::Up,
         "B3 C3 x",
         3,
         2,
         0},
        // The tune keeps its place: each melody note sounds at its start.
        {"under a moving melody",
         underMelody,
         {steady},
         ChordRule::Arpeggio,
         ArpeggioOrder::Up,
         "C4 C3 E3 G3 D4 C3 E3 G3 E4 C3 E3 G3 F4 C3 E3 G3",
         7,
         0,
         0},
        {"alternate under a moving melody",
         underMelody,
         {steady},
         ChordRule::Alternate,
         ArpeggioOrder::Up,
         "C4 C3 C4 C3 D4 C3 D4 C3 E4 C3 E4 C3 F4 C3 F4 C3",
         5,
         0,
         2},
        {"alternate, three notes", triad, {steady}, ChordRule::Alternate, ArpeggioOrder::Up, "G3 C3 G3 C3", 2, 0, 1},
        {"highest, as before",
         underMelody,
         {steady},
         ChordRule::Highest,
         ArpeggioOrder::Up,
         "C4 C4 C4 C4 D4 D4 D4 D4 E4",
         4,
         0,
         0},
        {"over a tempo change",
         chord({60, 64, 67}, 0, 4 * Q),
         {steady, {Q, 219702}},
         ChordRule::Arpeggio,
         ArpeggioOrder::Up,
         "G3 C3 E3 G3",
         3,
         0,
         0},
        {"a drum channel alongside",
         withDrums,
         {steady},
         ChordRule::Arpeggio,
         ArpeggioOrder::Up,
         "G3 d9 C3 E3 G3 C3 E3 G3 d6 C3",
         5,
         0,
         0},
        // Hundreds of one-tick notes: the queue's room and the statements' turns.
        {"a long chord",
         chord({60, 64, 67, 72}, 0, 30 * Q),
         {steady},
         ChordRule::Arpeggio,
         ArpeggioOrder::Up,
         "C4 C3 E3 G3 C4",
         4,
         0,
         0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path file = makeMidi(dir / ("chords" + std::to_string(i) + ".mid"), {{"", c.notes}}, c.tempos);
        MidiSong song;
        std::string error;
        ASSERT_TRUE(readMidi(file, song, error)) << error;
        MidiImportOptions options;
        options.chords = c.rule;
        options.order = c.order;
        Song imported = newSong(EditorState{});
        const MidiImportSummary s = importMidi(imported, song, options);
        const GridMusic grid = midiToGrid(song, options);
        const test::Hearing h = test::hearing(grid, imported.lines);
        const std::string first = c.first;
        // The number of ticks to compare comes from the text itself: its spaces plus one, so "B3
        // C3 x" checks three ticks.
        EXPECT_EQ(heardAt(h, static_cast<std::size_t>(std::count(first.begin(), first.end(), ' ') + 1)), first);
        EXPECT_EQ(h.heard, c.heard);
        // The importer's own count must agree with what the engine really sounded.
        EXPECT_EQ(s.notesTaken, c.heard);
        EXPECT_EQ(s.notesUnplaced, c.unplaced);
        EXPECT_EQ(s.middleLeftOut, c.middle);
        EXPECT_EQ(h.playedTicks, h.gridTicks);
        EXPECT_EQ(h.drops, 0);
        EXPECT_EQ(h.gaps, 0);
        EXPECT_TRUE(s.fit.problems.empty());
    }
}

// A chord of hours: the arpeggio goes on for the half hour the engine is followed for, then
// holds, so the grid keeps the file's length without a sound for every tick.
TEST(MidiImport, AnEndlessChordIsBounded) {
    test::TempDir dir;
    // 60LL makes the product 64 bits wide: 3,600,000,000 doesn't fit in an int. The result is 8192
    // quarters, so the chord lasts 3 x 8192 x 8 = 196,608 ticks.
    constexpr int hourOfQuarters = static_cast<int>(60LL * 60 * 1000000 / 439403);
    const fs::path file = makeMidi(dir / "hours.mid", {{"", chord({60, 64, 67}, 0, 3 * hourOfQuarters * 96)}});
    MidiSong song;
    std::string error;
    ASSERT_TRUE(readMidi(file, song, error)) << error;
    for (ChordRule rule : {ChordRule::Arpeggio, ChordRule::Alternate}) {
        MidiImportOptions options;
        options.chords = rule;
        const GridMusic grid = midiToGrid(song, options);
        long ticks = 0;
        for (const GridSound &s : grid.sounds) ticks += s.ticks;
        // The notes share one end, so the first one stands for the whole chord.
        EXPECT_EQ(ticks, grid.notes.front().end);
        EXPECT_GT(ticks, 3L * 60 * 60 * 18);
        // Half an hour is about 32,800 ticks, at one sound a tick while the arpeggio runs. A sound
        // for each tick of the file would be over 196,000.
        EXPECT_LT(grid.sounds.size(), 40000u);
        EXPECT_EQ(grid.summary.notesTaken, rule == ChordRule::Arpeggio ? 3 : 2);
    }
}

// A note days long is ZZT's longest duration over and over: past what a song holds the
// import says so, having built no more than that; one that fits is written whole.
TEST(MidiImport, ANoteLongerThanASongIsRefusedWithinItsBound) {
    // Covers both sides of the limit, and checks that the refusal comes without building the whole
    // song first.
    test::TempDir dir;
    struct Case {
        const char *name;
        int ppqn, microseconds, pulses; // one note, C3, from pulse 0
        bool fits;
    };
    // The days and years are file time: 100,000,000 / 96 quarters of half a second are about six
    // days, and as many quarters of 16 seconds about fifty years. The first note lasts only some
    // 92 seconds in the file; it is the large grid set below that stretches it.
    const Case cases[] = {
        {"eighteen minutes", 96, 439403, 20000, true},
        {"six days", 96, 500000, 100000000, false},
        {"fifty years at the slowest tempo", 1, 16000000, 100000000, false},
    };
    for (const Case &c : cases) {
        const fs::path file = dir / (std::string(c.name) + ".mid");
        ASSERT_TRUE(test::writeMidi(file, {{"", {{0, c.pulses, 60}}}}, {{0, c.microseconds}}, c.ppqn)) << c.name;
        MidiSong song;
        std::string error;
        ASSERT_TRUE(readMidi(file, song, error)) << error;
        MidiImportOptions options;
        options.ticksPerQuarter = kMaxTicksPerQuarter;
        Song imported = newSong(EditorState{});
        const MidiImportSummary s = importMidi(imported, song, options);
        // Holds for refused imports too, which is what bounds the work and memory spent on a huge
        // note.
        EXPECT_LE(imported.lines.size(), songfile::kCountLimit + 2) << c.name;
        if (c.fits) {
            // gtest evaluates the streamed message only when the check fails, so refusal is read
            // here only if there is one.
            EXPECT_FALSE(s.refusal) << c.name << ": " << *s.refusal;
            const music::SongAnalysis a = music::analyzeSong(imported.lines);
            std::int64_t ticks = 0;
            for (const music::NoteEvent &e : a.notes) ticks += e.ticks;
            // The lines are added up again by the analysis, so the pieces the note was cut into
            // must make exactly its length on the grid.
            EXPECT_EQ(ticks, midiToGrid(song, options).notes.front().end) << c.name;
            continue;
        }
        ASSERT_TRUE(s.refusal) << c.name;
        // The text starts with its verb, so that a caller can put a subject in front, as the
        // message checked below does with "track 1".
        EXPECT_EQ(*s.refusal, "is longer than a song can be: its lines make more than 32,767 code lines");
        // The command line names the file and the track.
        Song converted;
        ConvertOptions highest;
        highest.ticksPerQuarter = kMaxTicksPerQuarter;
        const ConvertResult r = readInto(converted, file, highest);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.message().find("track 1 is longer than a song can be"), std::string::npos) << r.message();
    }
}

// The longest duration comes first and the rest is filled up: 100 ticks are 48 + 48 + 4, written
// W. W. I. Triplets count with their fraction dropped, H3 being 5 ticks and W3 10. Zero ticks give
// no pieces.
TEST(MidiImport, DurationsFewestPieces) {
    struct Case {
        long ticks;
        Lines texts;
    };
    const Case cases[] = {{1, {"T"}},       {5, {"H3"}},  {7, {"I.", "T"}},         {11, {"W3", "T"}},
                          {20, {"H", "I"}}, {48, {"W."}}, {100, {"W.", "W.", "I"}}, {0, {}}};
    for (const Case &c : cases) {
        Lines texts;
        long sum = 0;
        for (const auto &[text, ticks] : durationsFor(c.ticks)) {
            texts.push_back(text);
            sum += ticks;
        }
        // The texts show the choice of pieces; the sum shows that the tick counts returned beside
        // them lose nothing.
        EXPECT_EQ(texts, c.texts) << c.ticks;
        EXPECT_EQ(sum, c.ticks);
    }
}

// Exports a short program and reads it back. From tick 0 there are 8 ticks of C an octave up, 4 of
// rest, 4 of drum 0, one of the silent C! and 2 of D.
TEST(MidiExport, EngineEventsOnTheTickGrid) {
    test::TempDir dir;
    const Lines program{"@x", "#play q+c-ix0", "#play c!sd", "#end"};
    std::string error;
    const Status written = exportMidi(program, dir / "out.mid", "Tune");
    ASSERT_TRUE(written.ok()) << written.message();
    MidiSong song;
    ASSERT_TRUE(readMidi(dir / "out.mid", song, error)) << error;
    EXPECT_EQ(song.format, 0);
    // With 8 pulses to a quarter of 439403 microseconds, one pulse is one ZZT tick, so no event
    // needs rounding.
    EXPECT_EQ(song.ppqn, 8);
    EXPECT_EQ(song.firstTempo, 439403);
    ASSERT_EQ(song.notes.size(), 3u); // the rest and the silent C! leave no note
    const double tick = kZztTickMs / 1000.0;
    struct Row {
        double start;
        int length, key, channel;
    };
    // D starts at 8 + 4 + 4 + 1 = 17: the silent note leaves nothing in the file but still takes
    // its tick. Drum 0 comes out as key 42 on the drum channel.
    const Row rows[] = {{0, 8, 72, 0}, {12, 4, 42, kDrumChannel}, {17, 2, 62, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(song.notes[i].start, rows[i].start * tick, 1e-4) << i;
        EXPECT_NEAR(song.notes[i].end - song.notes[i].start, rows[i].length * tick, 1e-4) << i;
        EXPECT_EQ(song.notes[i].key, rows[i].key) << i;
        EXPECT_EQ(song.notes[i].channel, rows[i].channel) << i;
    }
    EXPECT_EQ(song.parts.front().name, "Tune");
}

// Export WAV says what it wrote: one pass, the first part of a song that never ends, or
// nothing at all, with why.
TEST(WavExport, SaysWhatItWrote) {
    test::TempDir dir;
    const Lines head{"@Music", "'Tune", "'By Me"};
    // Puts a body after the three head lines. `body` is copied, so one head serves all the cases.
    auto program = [&](Lines body) {
        Lines p = head;
        p.insert(p.end(), body.begin(), body.end());
        return p;
    };
    struct Case {
        const char *name;
        Lines program;
        // How much to write of a song that never ends; it has no effect on the cases that do end.
        int endlessSeconds;
        WavPlan::Kind kind;
        const char *said; // the start of what describe() says
        double seconds;
    };
    // Seven quarters are 56 ticks or about 3.1 seconds. The loop holds one quarter, 0.44 seconds,
    // and counts as one pass although it restarts.
    const Case cases[] = {
        {"one pass", program({"#play qcdefgab", "#end"}), 180, WavPlan::Pass, "3.1 s", 3.1},
        {"a loop, once", program({"#play qc", "/i", "#restart"}), 180, WavPlan::Pass, "0.", 0.5},
        {"behind a label", program({"#end", ":touch", "#play cde"}), 180, WavPlan::Silent,
         "nothing plays: the program waits for a message at its first line", 0},
        {"behind a label, later", program({"#cycle 1", "#end", ":touch", "#play cde"}), 180, WavPlan::Silent,
         "nothing plays: the program waits for a message at line 3", 0},
        {"only rests", program({"#play xxx", "#end"}), 180, WavPlan::Silent,
         "nothing plays: the song holds only rests and silent notes", 0},
        {"never ends", program({":a", "#play c", "/i", "#send a"}), 180, WavPlan::Endless,
         "the song never ends: the first 3 minutes", 180},
        {"never ends, chosen", program({":a", "#play c", "/i", "#send a"}), 2, WavPlan::Endless,
         "the song never ends: the first 2 seconds", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / (std::string(c.name) + ".wav");
        const Result<WavWritten> w = exportWav(c.program, out, c.endlessSeconds);
        ASSERT_TRUE(w.ok()) << w.message();
        EXPECT_EQ(w->plan.kind, c.kind);
        // Only the start is compared, because what follows it isn't fixed here.
        EXPECT_EQ(describe(*w).rfind(c.said, 0), 0u) << describe(*w);
        EXPECT_NEAR(w->seconds, c.seconds, 0.2);
        // A silent song is a successful result that explains itself, yet it must leave no file.
        EXPECT_EQ(fs::exists(out), c.kind != WavPlan::Silent);
    }
    // Longer than the engine is followed for, but only going forward (as a long MIDI import
    // is): it ends later, it is no song that never ends.
    std::string idles;
    for (int k = 0; k < 190; ++k) idles += "/i";
    Lines forward = program({"#cycle 1"});
    // Each round plays four dotted wholes, 192 ticks, so 300 rounds make about 52 minutes, well
    // past the 30 that are written.
    for (int i = 0; i < 300; ++i) forward.insert(forward.end(), {"#play w.cccc", idles});
    Lines looping = forward;
    // The same music with a jump back around it, so that only the loop can account for the
    // different plan. Index 3 is the first place after the head lines.
    looping.insert(looping.begin() + 3, ":a");
    looping.push_back("#send a");
    // Only the plans are made, so no half hour of sound is written for this.
    const WavPlan longPlan = planWav(forward), loopPlan = planWav(looping);
    EXPECT_EQ(longPlan.kind, WavPlan::Long);
    EXPECT_EQ(describe(WavWritten{longPlan}), "the song plays longer than 30 minutes: the first 30 minutes");
    EXPECT_EQ(loopPlan.kind, WavPlan::Endless);
}

TEST(MidiExport, AFailedExportLeavesWhatWasThere) {
    test::TempDir dir;
    // An empty folder where the file should go: the write fails, and the folder stays.
    for (const char *name : {"taken.mid", "taken.wav"}) {
        fs::create_directory(dir / name);
        // The program has a note to play, so the failure comes from the target: a song with
        // nothing to hear would write no file for another reason.
        const Status written = std::string(name).ends_with(".mid") ? exportMidi({"@x", "#play c"}, dir / name, "")
                                                                   : exportWav({"@x", "#play c"}, dir / name).status();
        EXPECT_FALSE(written.ok()) << name;
        EXPECT_FALSE(written.message().empty()) << name;
        EXPECT_TRUE(fs::is_directory(dir / name)) << name;
    }
}

TEST(MidiExport, SongToMidiToSongKeepsTheEvents) {
    test::TempDir dir;
    test::FakeSound sound;
    // Between them the songs have triplets (W3), a dotted half, a sharp, drums and octave shifts,
    // with idle lines between the two statements.
    const std::vector<std::array<std::string, 4>> songs = {
        {"#PLAY QC+DEFG-AB", "/i/i/i/i", "#PLAY H.CI#DQ9S0", "/i"},
        {"#PLAY W3CDE+FGA", "/i/i", "#PLAY ---CCCEEEGGG", "/i/i/i/i/i"},
    };
    for (const auto &lines : songs) {
        Editor editor(sound, AppPaths("/nonexistent"));
        test::change(editor, [&](SongWriter &w) { w.assign({"@Music", lines[0], lines[1], lines[2], lines[3]}); });
        Song song = editor.song();
        // A reference into the editor's state, so the editor has to live as long as `name` is
        // used.
        const std::string &name = editor.state.objectName;
        // Taken before readInto, which puts the imported music into this same song.
        const Lines before = exportedProgram(song, name);
        ASSERT_TRUE(writeFrom(song, name, dir / "a.mid", "").ok());
        ConvertOptions options;
        const ConvertResult r = readInto(song, dir / "a.mid", options);
        ASSERT_TRUE(r.ok()) << r.message();
        // Compares events and not text: the import may break its lines elsewhere, but each sound
        // must keep its start, length and note byte.
        EXPECT_EQ(soundsFromFirst(exportedProgram(song, name)), soundsFromFirst(before)) << lines[0];
    }
}
