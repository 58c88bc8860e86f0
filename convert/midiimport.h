#pragma once
// A MIDI track (or one channel of it) made into ZZT music: one note at a time, on ZZT's
// grid of timer ticks, written by the line builder and then fitted.
//
//   - pitch: MIDI note 60 is ZZT's octave-3 C, a semitone for a semitone, so octaves 1-6
//     are MIDI notes 36-107; notes outside are moved by whole octaves into them;
//   - where notes overlap, the chord rule says what is heard: the highest sounding note
//     (or the lowest), an arpeggio of one-tick notes, or melody and bass in turn;
//   - the file's time is scaled so that a quarter note at its first tempo lasts the
//     chosen number of ZZT ticks; every start and end is rounded to a whole tick;
//   - each length is written with ZZT's durations, as repeated notes of the same pitch
//     where no single duration gives it;
//   - channel 10 plays drums, which become ZZT's drums by the table below, or are left out.

#include "common/result.h"
#include "convert/midifile.h"
#include "zzt/music/timingfitter.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

namespace cbx {

inline constexpr double kZztTickMs = 1000.0 * 65536.0 / 1193181.8; // 54.9254 ms

// How notes sounding together become ZZT's one voice.
enum class ChordRule {
    Highest,   // the highest sounding note wins
    Lowest,    // the lowest wins
    Arpeggio,  // the notes sounding one tick each, in turn, for as long as they last
    Alternate, // the melody (highest) and the bass (lowest) take turns tick by tick
};
// The order an arpeggio goes through the notes sounding.
enum class ArpeggioOrder { Up, Down, UpDown };

inline constexpr std::array<ChordRule, 4> kChordRules{ChordRule::Highest, ChordRule::Lowest, ChordRule::Arpeggio,
                                                      ChordRule::Alternate};
inline constexpr std::array<ArpeggioOrder, 3> kArpeggioOrders{ArpeggioOrder::Up, ArpeggioOrder::Down,
                                                              ArpeggioOrder::UpDown};
// "highest", "lowest", "arpeggio", "alternate": the command line's words.
const char *chordRuleWord(ChordRule rule);
std::optional<ChordRule> chordRuleOfWord(std::string_view word);
// "up", "down", "up-down".
const char *arpeggioOrderWord(ArpeggioOrder order);
std::optional<ArpeggioOrder> arpeggioOrderOfWord(std::string_view word);

struct MidiImportOptions {
    int part = 0;            // index into MidiSong::parts
    int ticksPerQuarter = 0; // 0: defaultTicksPerQuarter
    ChordRule chords = ChordRule::Highest;
    bool drums = true;           // false: notes of channel 10 are left out
    std::string idlesText = "4"; // the idles box: the idle line after each line built
    ArpeggioOrder order = ArpeggioOrder::Up;
    bool restateDurations = false; // each line writes its first duration, T too
};

struct MidiImportSummary {
    int notesTaken = 0; // heard at some tick of their time
    int notesLost = 0;  // highest, lowest: never heard, another note won the whole of their time
    // Arpeggio, alternate: no tick of their time was left for them (a chord of four notes
    // in one tick has room for one).
    int notesUnplaced = 0;
    int middleLeftOut = 0; // alternate: middle voices, never the melody or the bass
    int drumsLeftOut = 0;
    int octavesMoved = 0; // notes moved into ZZT's octaves
    double maxErrorMs = 0, meanErrorMs = 0;
    int ticksPerQuarter = 0;
    FitResult fit;
    // Why no song was made, after the part's name: "is longer than a song can be: ...". The
    // figures above still hold.
    std::optional<std::string> refusal;
};

// A General MIDI drum key and the ZZT drum (0-9, never 3) that stands for it.
struct DrumKey {
    int key;
    const char *name;
    int drum;
};
// The one table of drums: the import reads it, and the help's table is made from it.
// Keys it does not name play drum 0.
std::span<const DrumKey> drumTable();
// ZZT's own name of a drum ("Bass drum").
const char *zztDrumName(int drum);
int zztDrumOf(int midiKey);
// The key the export writes for a ZZT drum; zztDrumOf gives the drum back.
int midiKeyOfDrum(int drum);

// A MIDI key named as ZZT numbers its octaves: 60 is "C3"; outside 36-107 the octave
// shows where the note lies before it is moved ("C0", "C7").
std::string zztNoteName(int midiKey);

// The most ticks per quarter note an import takes: two of ZZT's longest durations (W.),
// 13 quarter notes a minute. More only makes a song of endless repeated notes.
inline constexpr int kMaxTicksPerQuarter = 96;

// The grids on which quarters, eighths and sixteenths are each one ZZT duration, dotted or
// not: a tune on them reads without tied fragments.
inline constexpr std::array<int, 7> kWholeDurationGrids{4, 6, 8, 12, 16, 24, 32};

// The import's default: of kWholeDurationGrids, the one nearest (on a log scale, as tempo
// is heard) the ticks a quarter lasts at the file's first tempo.
int defaultTicksPerQuarter(const MidiSong &song);
// The other way: the whole number of ticks that keeps the file's tempo best (1 to
// kMaxTicksPerQuarter), whatever that does to the durations.
int tempoTicksPerQuarter(const MidiSong &song);
// Quarter notes per minute at that many ZZT ticks per quarter.
double zztTempo(int ticksPerQuarter);
double fileTempo(const MidiSong &song);
// "plays at 137 a minute; the file says 120"
std::string tempoText(const MidiSong &song, int ticksPerQuarter);

// One sound on ZZT's grid: a note (octave 1-6, semitone), a drum, or a rest.
struct GridSound {
    enum Kind { Note, Drum, Rest } kind = Rest;
    int octave = 3, semitone = 0, drum = 0;
    long ticks = 0;
};

// A note of the part where the grid puts it: [start, end) in ticks, its key moved into
// ZZT's octaves, or its ZZT drum.
struct GridNote {
    long start = 0, end = 0;
    int key = 60;
    int drum = -1; // 0-9 for a drum
    bool heard = false;
};

struct GridMusic {
    std::vector<GridSound> sounds; // back to back, from tick 0
    std::vector<GridNote> notes;   // in the file's order
    double exactEnd = 0;           // the end of the last note in ticks, before rounding
    MidiImportSummary summary;
};

// The figures' words for the notes not heard: "2 lost to overlap"; "1 could not be placed";
// "3 middle voices left out, 1 could not be placed" (alternate).
std::string notHeardText(const MidiImportSummary &summary, ChordRule rule);

// The chosen part on ZZT's grid.
GridMusic midiToGrid(const MidiSong &song, const MidiImportOptions &options);

// The ZZT durations that add up to `ticks`, fewest first: each with its letters
// ("Q", "Q.", "H3"...) and its length.
std::vector<std::pair<std::string, int>> durationsFor(long ticks);

// The sounds over a song New started (Editor::newSong, newSong): under its name line the
// lines the line builder makes of them (the last partial line committed too), a fresh
// current line, no loop. A drum longer than one duration sounds once, then rests. Fails
// ("is longer than a song can be: ..."), the song part written, where the lines would pass
// what a song holds.
Status writeGridLines(Song &song, const std::vector<GridSound> &sounds, const std::string &idlesText,
                      bool restate = false);

// The part over a song New started (Editor::newSong, newSong): under its name line the
// lines the line builder makes of it (the last partial line committed too), a fresh
// current line, no loop; then the timing fitter (cancelled through `job`, the song is
// left unfitted). A part longer than a song can be is refused (`refusal`), not fitted.
MidiImportSummary importMidi(Song &song, const MidiSong &midi, const MidiImportOptions &options,
                             const JobControl &job = {});

// What an import would make, shown before it: its figures, fitted, and the bytes of the
// board the board export would write of it (the object named "Music").
struct ImportPreview {
    MidiImportSummary summary;
    std::size_t boardBytes = 0;
};
ImportPreview previewImport(const MidiSong &midi, const MidiImportOptions &options, const JobControl &job = {});
// "The board: 6,123 of ZZT's 20,000 bytes." or, over the limit, why it cannot be exported.
std::string boardSizeText(std::size_t boardBytes);

} // namespace cbx
