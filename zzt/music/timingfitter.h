#pragma once
// The timing fitter: the idle lines after each #PLAY line chosen so that ZZT, running the
// exported object (the board template's cycle and element index), drops no statement and
// never runs dry between the first note and the last, whatever the game clock's start, with
// the fewest turns waited overall.
//
// The object's turns come on the game ticks its cycle picks out of the game clock (a #cycle
// moves them to a new phase) and the queue plays on by itself, so the music is one unbroken
// stretch once it has started: each statement has a window of turns in which it may be
// queued, from the first turn at which the queue has room for it to the last one before the
// queue runs dry. Taking every statement at the first turn of its window, in every start,
// waits the fewest turns, and no choice made earlier narrows a later window. That walk is
// checked with the engine over all starts; where the two disagree, the engine decides.

#include "common/job.h"
#include "common/song.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cbx {

struct TimingFigures {
    int dropped = 0;    // statements ZZT throws away
    int gaps = 0;       // times the queue runs dry between the first note and the last
    double seconds = 0; // one pass of the song
};

struct FitResult {
    std::vector<std::string> lines; // the code list after fitting, line 0 included
    bool changed = false;
    int splitStatements = 0; // statements too big for the queue, split in two
    TimingFigures before, after;
    std::vector<std::string> problems; // what could not be fitted, line by line
    // Statements kept as they were because their fitted form made some start worse; their
    // line numbers in `lines`, from 1 as the code list shows them.
    std::vector<int> keptLines;
    // No start of the game clock is worse than before and every start that dropped a
    // statement or ran dry does so less; nothing was kept back.
    bool betterEverywhere = false;
    bool fitted() const { return problems.empty(); }
};

// Fits the song of the code list (line 0 is the name line), the current line and the
// loop flag as the board export builds the object. The result never drops more statements
// or runs dry more often than the song given, in any start of the game clock. Cancelled
// through `job`, it returns the song given, unchanged.
FitResult fitTiming(const std::vector<std::string> &codeLines, const std::string &currentLine, std::int16_t musicLoop,
                    const JobControl &job = {});

// The figures of a song as the engine plays it.
TimingFigures timingOf(const std::vector<std::string> &codeLines, const std::string &currentLine,
                       std::int16_t musicLoop);

// Fits the song and puts the fitted lines into it.
FitResult fitSong(Song &song, const JobControl &job = {});

} // namespace cbx
