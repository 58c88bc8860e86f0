#pragma once
// What ZZT does wrong with a song, line by line: the marks the composer's code list and the
// previewer's table show, worked out once from the analysis over every start of the game
// clock (and, for what only a full play shows, the analysis of the start played).

#include "zzt/music/allstarts.h"
#include "zzt/music/analysis.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cbx::playback {

// The worst of a line's marks first: it sets the colour or the sign shown.
enum class Worst { None, Cut, Gap, Drop };

struct LineMarks {
    int line = -1;
    int droppedIn = 0;          // start values in which ZZT drops its statement
    bool droppedAlways = false; // in every one of the 100
    std::size_t waiting = 0;    // a drop: the bytes still in the queue,
    std::size_t needed = 0;     // and the statement's own
    bool neverFits = false;     // more than the whole queue: it never plays behind other music
    int gapIn = 0;              // start values in which the queue runs dry before it
    bool gapAlways = false;
    std::int64_t longestGap = 0;    // ticks
    bool cut = false;               // only its first 127 notes play (unless it is dropped in every start)
    std::vector<std::string> stops; // ZZT stops the object here, saying why

    Worst worst() const;
};

struct SongMarks {
    int analysed = 0;             // start values analysed
    std::vector<LineMarks> lines; // every line with a mark, by line
    int alwaysDropped = 0, sometimesDropped = 0;
    int alwaysGap = 0, sometimesGap = 0;
    std::vector<int> stopLines; // lines where ZZT stops the object with an error, in order

    const LineMarks *find(int line) const; // nullptr for a line without a mark
};

// `played` (may be null) adds the cuts and the errors of the start being played.
SongMarks songMarks(const music::AllStartsAnalysis &all, const music::SongAnalysis *played = nullptr);

} // namespace cbx::playback
