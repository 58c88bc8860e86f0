/*
 * Merges the analysis over all starts with that of the start played into one mark for each line.
 * songMarks first fills drops and gaps from the spread, then adds cuts and errors, so the cut step
 * can look up what is already known to be dropped. The marks gather in a map by line number.
 */
#include "playback/marks.h"

#include "zzt/music/musicqueue.h"

#include <algorithm>
#include <map>

namespace cbx::playback {

Worst LineMarks::worst() const {
    if (droppedIn > 0 || !stops.empty()) return Worst::Drop;
    if (gapIn > 0) return Worst::Gap;
    return cut ? Worst::Cut : Worst::None;
}

const LineMarks *SongMarks::find(int line) const {
    // Binary search, so lines must be in ascending order, as songMarks leaves them.
    const auto at =
        std::lower_bound(lines.begin(), lines.end(), line, [](const LineMarks &m, int l) { return m.line < l; });
    return at != lines.end() && at->line == line ? &*at : nullptr;
}

SongMarks songMarks(const music::AllStartsAnalysis &all, const music::SongAnalysis *played) {
    SongMarks marks;
    marks.analysed = all.analysed;
    std::map<int, LineMarks> byLine;
    for (const music::LineSpread &s : all.lines) {
        LineMarks &m = byLine[s.line];
        m.line = s.line;
        m.droppedIn = s.droppedIn;
        // "Always" needs a complete analysis: with 100 starts analysed, a drop in 100 is always
        // and one in 40 is sometimes.
        m.droppedAlways = all.complete() && s.droppedIn == all.analysed;
        m.waiting = s.drop.waiting;
        m.needed = s.drop.needed;
        m.neverFits = s.droppedIn > 0 && s.drop.needed > music::kQueueRoom;
        m.gapIn = s.gapIn;
        m.gapAlways = all.complete() && s.gapIn == all.analysed;
        m.longestGap = s.longestGap;
        if (s.droppedIn > 0) ++(m.droppedAlways ? marks.alwaysDropped : marks.sometimesDropped);
        if (s.gapIn > 0) ++(m.gapAlways ? marks.alwaysGap : marks.sometimesGap);
    }
    if (played) {
        for (const music::CutEvent &c : played->cuts) {
            const auto known = byLine.find(c.line);
            // A statement dropped in every start analysed never plays, so nothing of it is cut.
            if (known != byLine.end() && known->second.droppedIn >= all.analysed) continue;
            LineMarks &m = byLine[c.line];
            m.line = c.line;
            m.cut = true;
        }
        for (const music::StopEvent &s : played->stops) {
            if (s.reason != music::StopReason::Error) continue;
            marks.stopLines.push_back(s.line);
            // An error with a negative line stays in stopLines but marks no line.
            if (s.line < 0) continue;
            LineMarks &m = byLine[s.line];
            m.line = s.line;
            m.stops.push_back(s.message);
        }
    }
    // The map runs in ascending line order, which find() relies on.
    for (auto &[line, m] : byLine) marks.lines.push_back(std::move(m));
    return marks;
}

} // namespace cbx::playback
