#pragma once
// A whole song simulated at once: what the previewer reports and marks.

#include "zzt/music/pitch.h"
#include "zzt/music/simulator.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace cbx::music {

// Longest song simulated offline (a program may never end): 30 minutes.
inline constexpr std::int64_t kMaxSongTicks = static_cast<std::int64_t>(30 * 60 * kTicksPerSecond);

struct SongAnalysis {
    std::vector<NoteEvent> notes;
    std::vector<DropEvent> drops;
    std::vector<GapEvent> gaps;
    std::vector<CutEvent> cuts;
    std::vector<std::int64_t> restarts;
    std::vector<StopEvent> stops;
    std::int64_t endTick = 0;  // the last sound has ended
    bool loops = false;        // the program reached #restart
    bool capped = false;       // stopped at the length limit, still running
    int start = kDefaultStart; // the game clock's start it was run with
    // The last program line the object read: a change after it changes nothing above.
    int furthestLine = 0;
};

// True when the program can only go forward: #PLAY, #CYCLE and #END, idles and moves,
// comments, labels and text, and nothing that jumps. Such a song still playing when the
// engine stops following it (capped) ends later all the same.
bool goesOnlyForward(const std::vector<std::string> &program);

// Runs the song to its end; a song that loops is taken for one pass (up to its first
// #restart, then the queue plays out).
SongAnalysis analyzeSong(const std::vector<std::string> &lines, SimOptions options = {},
                         std::int64_t maxTicks = kMaxSongTicks);
// The same, giving up at `deadline`, or when `cancel` turns true (each when not null): then
// `timedOut` is set and the result is what was simulated so far.
SongAnalysis analyzeSong(const std::vector<std::string> &lines, SimOptions options, std::int64_t maxTicks,
                         const std::chrono::steady_clock::time_point *deadline, bool *timedOut,
                         const std::atomic<bool> *cancel = nullptr);

// A song's analysis that keeps the engine's state every so often, so that a song changed
// from some line on is run again only from before that line was first read. Its result is
// the same as analyzeSong's.
class ResumableAnalysis {
public:
    ResumableAnalysis();
    ~ResumableAnalysis();
    ResumableAnalysis(ResumableAnalysis &&) noexcept;
    ResumableAnalysis &operator=(ResumableAnalysis &&) noexcept;

    const SongAnalysis &analysis() const { return analysis_; }
    SongAnalysis &analysis() { return analysis_; }
    // Runs `lines` from the start.
    void run(const std::vector<std::string> &lines, SimOptions options = {}, std::int64_t maxTicks = kMaxSongTicks);
    // `lines` are the last run's from its start up to (not including) line `first`: runs
    // them again from the last state kept that had read nothing from there on. Returns the
    // first tick whose events may differ (0: all was run again).
    std::int64_t rerun(const std::vector<std::string> &lines, int first);

private:
    struct Kept;
    void runOn(SongSimulator &sim, const std::vector<std::string> &lines);
    SongAnalysis analysis_;
    SimOptions options_;
    std::int64_t maxTicks_ = kMaxSongTicks;
    std::vector<Kept> kept_; // by tick
};

// The report's first comment line: which start of the game clock the events are for.
std::string startHeader(int start, bool chosen);

// One line per event: tick, then what (a frequency in Hz, rest, silent, drum n, or a
// dropped statement, a gap, a cut, the loop, an error, the end), length in ticks and the
// code line (numbered from 1). Fields are separated by tabs.
std::vector<std::string> reportLines(const SongAnalysis &analysis);

std::string describe(StopReason reason);

} // namespace cbx::music
