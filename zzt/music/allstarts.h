#pragma once
// A song over every start of ZZT's game clock. ZZT starts its clock at random, so whether a
// statement is dropped, or the queue runs dry before it, can change from one game to the
// next. This runs the song's first pass (as analyzeSong does) once for each of the 100 start
// values and says, line by line, in how many of them it went wrong.

#include "common/job.h"
#include "zzt/music/analysis.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace cbx::music {

// What one start value gave.
struct StartOutcome {
    int start = 0;
    std::size_t drops = 0;
    std::size_t gaps = 0;
    std::int64_t endTick = 0;
    bool capped = false;
};

// How one code line fares over the start values analysed.
struct LineSpread {
    int line = -1;
    int droppedIn = 0;           // start values in which its statement is dropped
    int gapIn = 0;               // start values in which the queue runs dry before it
    DropEvent drop;              // the drop of the lowest such start, for its byte counts
    std::int64_t longestGap = 0; // ticks, the longest silence before it over all starts
};

struct AllStartsAnalysis {
    int analysed = 0;                 // start values analysed; fewer than 100 when time ran out
    std::vector<StartOutcome> starts; // one per start analysed, by start value
    std::vector<LineSpread> lines;    // every line dropped, or with a gap before it, in any start; by line
    bool loops = false;               // the program reaches #restart
    bool capped = false;              // some start was still running at the length limit

    bool complete() const { return analysed == kStartValues; }
    // No start value drops a statement or opens a gap: the song sounds the same in every game.
    bool clean() const { return complete() && lines.empty(); }
    int startsWithDrops() const;
    int startsWithGaps() const;
    const LineSpread *find(int line) const; // nullptr for a line without trouble
    std::int64_t shortest() const;          // end ticks over the starts
    std::int64_t longest() const;
};

struct AllStartsLimits {
    std::int64_t maxTicks = kMaxSongTicks;     // per start, as in analyzeSong
    std::chrono::milliseconds budget{0};       // stop taking new starts after this; 0: no limit
    int threads = 0;                           // 0: as many as the machine has, at most 8
    const std::atomic<bool> *cancel = nullptr; // when it turns true, stop as soon as possible
    JobControl job;                            // told of each start done; its cancel flag stops it too
};

// The song with `options` (its cycle, element index, speed) for start values 0 to 99;
// options.start is ignored.
AllStartsAnalysis analyzeAllStarts(const std::vector<std::string> &lines, SimOptions options = {},
                                   AllStartsLimits limits = {});

// "in every start", "in 34 of 100 starts", "in 1 of 100 starts".
std::string howOften(int count, int of);

// Comment lines for the report, one per line of trouble:
// "# line 4: dropped in 34 of 100 starts; silence before it (up to 12 ticks) in 2 of 100 starts".
std::vector<std::string> spreadLines(const AllStartsAnalysis &all);

} // namespace cbx::music
