#pragma once
// A song as ZZT plays it: the object's program run at game speed, its #PLAY statements
// going through the music queue, the queue played by the timer tick. Everything is
// counted in whole timer ticks from the start of play; the first game tick falls on tick 0.

#include "zzt/music/gameclock.h"
#include "zzt/music/musicqueue.h"
#include "zzt/music/objectrunner.h"
#include "zzt/music/oopline.h"
#include "zzt/music/playparser.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cbx::music {

struct SongAnalysis;

struct SimOptions {
    int cycle = kSongCycle;                // the object's cycle in the board template
    int ticksPerGameTick = 2;              // timer ticks per game tick at ZZT's default speed
    int statIndex = kTemplateElementIndex; // the object's element index on the board
    bool stopAtRestart = false;            // one pass: the object stops at its first #restart
    int start = kDefaultStart;             // the game clock's counter when play starts (ZZT: 0-99 at random)
};

struct NoteEvent {
    std::int64_t tick = 0;
    int ticks = 0;         // length
    std::uint8_t note = 0; // as queued: 0 rest, 0xF0+n drum n, else octave*16+semitone
    int line = -1;         // program line of the #PLAY it came from
    int frequency() const; // the table's whole-number Hz; 0 for rests, silent notes, drums
};

struct DropEvent {
    std::int64_t tick = 0;
    int line = -1;
    std::size_t waiting = 0; // bytes still in the queue
    std::size_t needed = 0;  // bytes of the statement
    int pass = 0;            // 0 on the first time through, 1 after the first #restart...
};

struct GapEvent {
    std::int64_t tick = 0;  // the queue ran dry here
    std::int64_t ticks = 0; // silence until the next statement starts
    int line = -1;          // that statement
    int pass = 0;
};

struct StopEvent {
    std::int64_t tick = 0;
    StopReason reason = StopReason::EndOfProgram;
    int line = -1;
    std::string message;
};

struct CutEvent {
    std::int64_t tick = 0;
    int line = -1; // a #PLAY longer than 127 notes
};

// What sounds during one timer tick.
struct TickSound {
    bool on = false;      // a pair is sounding (a note, rest or drum)
    bool started = false; // it began on this tick
    std::uint8_t note = 0;
    int line = -1;
};

class SongSimulator : private RunnerListener {
public:
    SongSimulator(const std::vector<std::string> &lines, SimOptions options = {});

    // Processes the next timer tick and says what sounds until the one after it.
    TickSound step();
    // The object no longer runs and the queue has run out: nothing more will sound.
    bool finished() const { return (runner_.halted() || runner_.cycle() == 0) && !queue_.playing(); }
    std::int64_t now() const { return now_; } // the next tick to process
    int passes() const { return passes_; }
    // The last program line the object read (ObjectRunner::furthestLine).
    int furthestLine() const { return runner_.furthestLine(); }

    const std::vector<NoteEvent> &notes() const { return notes_; }
    const std::vector<DropEvent> &drops() const { return drops_; }
    const std::vector<GapEvent> &gaps() const { return gaps_; }
    const std::vector<CutEvent> &cuts() const { return cuts_; }
    const std::vector<std::int64_t> &restarts() const { return restarts_; }
    const std::vector<StopEvent> &stops() const { return stops_; }
    // Goes on with `lines` in place of the program (ObjectRunner::replaceProgram), and with
    // `earlier` as the events so far.
    void resume(const std::vector<std::string> &lines, SongAnalysis &&earlier);
    // This state without its program and events, to be resumed later.
    SongSimulator kept() const;

    // The events moved out, for a caller done with the simulation (no copy of a long song's).
    std::vector<NoteEvent> takeNotes() { return std::move(notes_); }
    std::vector<DropEvent> takeDrops() { return std::move(drops_); }
    std::vector<GapEvent> takeGaps() { return std::move(gaps_); }
    std::vector<CutEvent> takeCuts() { return std::move(cuts_); }
    std::vector<std::int64_t> takeRestarts() { return std::move(restarts_); }
    std::vector<StopEvent> takeStops() { return std::move(stops_); }

private:
    void play(std::string_view argument, int line) override;
    void restarted(int line) override;
    void stopped(StopReason reason, int line, const std::string &message) override;

    SimOptions options_;
    ObjectRunner runner_;
    MusicQueue queue_;
    std::int64_t now_ = 0;
    GameClock clock_;
    int passes_ = 0;
    bool heardMusic_ = false;
    std::int64_t dryTick_ = -1;
    TickSound current_;
    std::vector<NoteEvent> notes_;
    std::vector<DropEvent> drops_;
    std::vector<GapEvent> gaps_;
    std::vector<CutEvent> cuts_;
    std::vector<std::int64_t> restarts_;
    std::vector<StopEvent> stops_;
};

} // namespace cbx::music
