#pragma once
// What the piano roll shows: every sound of a song as ZZT plays it, taken from the engine's
// events for one start of the game clock, tied back to the statement text it came from.

#include "zzt/music/analysis.h"
#include "zzt/music/playparser.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {
struct SongChange;
}

namespace cbx::roll {

// The current line is not in the code list; notes of it carry this line.
inline constexpr int kCurrentLine = -1;
using music::kHighestOctave;
using music::kLowestOctave;
inline constexpr int kDrums = 10;

// A duration as written: its letter and the dots and triplets after it, in order.
struct Duration {
    char letter = 'T'; // T S I Q H W
    std::string marks; // '.' and '3'
    int ticks() const; // as ZZT works it out; 0 lasts 256
    bool dotted() const { return marks.find('.') != std::string::npos; }
    bool triplet() const { return marks.find('3') != std::string::npos; }
    std::string text() const { return letter + marks; }
    bool operator==(const Duration &) const = default;
};

// One note, rest or drum of a statement.
struct Sound {
    enum class Kind { Note, Rest, Drum };
    Kind kind = Kind::Note;
    int octave = 3;       // notes: ZZT's octave, 1-6
    int tone = 0;         // notes: semitone; -1 and 12 for C! and B#, which ZZT leaves silent
    int drum = 0;         // drums: 0-9
    std::string spelling; // notes: the letter and its sign as written
    Duration duration;
    std::size_t begin = 0, end = 0; // where it is written in the line
    int pitch() const { return octave * 12 + tone; }
    bool operator==(const Sound &o) const {
        return kind == o.kind && octave == o.octave && tone == o.tone && drum == o.drum && duration == o.duration;
    }
};

// The #PLAY statement of a line.
struct Statement {
    std::size_t argumentAt = 0; // after the word PLAY
    bool plain = false;         // nothing but moves before it (no #if)
    std::vector<Sound> sounds;
};
std::optional<Statement> readStatement(std::string_view line);

// A note of the song: a line's statement and the sound's place in it.
struct NoteRef {
    int line = kCurrentLine; // code-list row, or kCurrentLine
    int sound = 0;
    auto operator<=>(const NoteRef &) const = default;
};

struct Bar {
    std::int64_t tick = 0;
    int ticks = 0;
    NoteRef ref;
    bool drum = false;
    bool ghost = false;   // a statement ZZT drops: where it would have sounded
    std::int16_t row = 0; // notes: octave * 12 + semitone; drums: the drum
};
// A song ZZT mostly drops has a bar for each note it would have played, millions of them.
static_assert(sizeof(Bar) <= 24);

struct Gap {
    std::int64_t tick = 0, ticks = 0;
};

struct LineMark {
    std::int64_t tick = 0;
    int line = kCurrentLine;
};

struct RollSong {
    std::vector<Bar> bars; // by tick
    std::vector<Gap> gaps;
    std::vector<LineMark> marks; // by tick, one per line that sounds or is dropped
    std::vector<NoteRef> order;  // the notes that can be selected, by their first tick
    // Per code-list row, then the current line: read for the lines that sound, none for the
    // others (a statement ZZT only ever drops has no note to select).
    std::vector<std::optional<Statement>> statements;
    int maxBarTicks = 0;
    std::int64_t endTick = 0;
    int lowRow = 12, highRow = 71; // the piano's five octaves, more when the song goes beyond
    int start = music::kDefaultStart;
    // The last program line the engine read (the current line is the program's last): a
    // change below it leaves this roll as it is. -1: not known.
    int furthestLine = -1;

    const Statement *statement(int line) const;
    const Sound *sound(const NoteRef &ref) const;
    // Bars that overlap [from, to), by their position in `bars`.
    std::pair<std::size_t, std::size_t> barsBetween(std::int64_t from, std::int64_t to) const;
    std::int64_t firstTick(const NoteRef &ref) const; // -1 when it does not sound
};

// The song of the code list and the current line (after it, where it will be committed),
// played from game clock start `start`. An empty current line stands for none.
RollSong buildRoll(const std::vector<std::string> &codeLines, const std::string &currentLine, int start);
// The code list alone, from its analysis already at hand (`played.start` is the start).
RollSong buildRoll(const std::vector<std::string> &codeLines, const music::SongAnalysis &played);
// What a roll made again and again keeps of the statements ZZT drops: their bars' lengths
// and rows, a few bytes a sound, so that a line not changed is not read again.
struct RollCache {
    struct Ghost {
        int ticks = 0;
        int row = 0;
        Sound::Kind kind = Sound::Kind::Note;
    };
    struct Line {
        bool statement = false; // the line holds a #PLAY statement
        std::vector<Ghost> ghosts;
        std::int64_t span = 0; // the ticks of all its sounds
    };
    std::vector<std::optional<Line>> dropped; // by program line
};

// Brings `roll` up to `played`, the analysis of `program` (the code list, then the current
// line) run again from tick `from` on (ResumableAnalysis::rerun; 0: run whole). `roll` is
// the roll of the events before that tick; its statements, and the cache's lines, stand
// at their program lines (none for a line changed: followLines). Returns the first bar
// that is not what it was at its place (none when the change only took bars away).
std::optional<std::size_t> updateRoll(RollSong &roll, const std::vector<std::string> &program,
                                      const music::SongAnalysis &played, std::int64_t from, RollCache &cache);
// Keeps what was read of each line at its line through a change to the song: a line
// inserted, removed or replaced, or the current line changed, has nothing read.
void followLines(RollSong &roll, RollCache &cache, const SongChange &change);

// "C# octave 3, quarter, line 1", "drum 4, sixteenth, current line".
std::string describe(const Sound &sound, int line);
std::string durationName(const Duration &duration);
// "C#", "A" (sharps only) for a pitch octave * 12 + semitone.
std::string noteName(int pitch);

} // namespace cbx::roll
