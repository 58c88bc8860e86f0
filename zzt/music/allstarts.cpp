/*
 * Runs analyzeSong once per start value on several threads and merges the outcomes into counts per
 * line. Workers draw start values from a shared counter and fold each finished run into one
 * StartTally under its lock; after the join its result becomes the AllStartsAnalysis. Runs cut off
 * by the deadline or a cancel are left out, so the merged figures cover complete runs only. The
 * text helpers at the end turn those figures into report lines.
 */
#include "zzt/music/allstarts.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace cbx::music {

int AllStartsAnalysis::startsWithDrops() const {
    return static_cast<int>(
        std::count_if(starts.begin(), starts.end(), [](const StartOutcome &s) { return s.drops > 0; }));
}

int AllStartsAnalysis::startsWithGaps() const {
    return static_cast<int>(
        std::count_if(starts.begin(), starts.end(), [](const StartOutcome &s) { return s.gaps > 0; }));
}

const LineSpread *AllStartsAnalysis::find(int line) const {
    // Binary search, so lines must stay sorted by line number; StartTally::result builds them that
    // way.
    auto it = std::lower_bound(lines.begin(), lines.end(), line, [](const LineSpread &l, int n) { return l.line < n; });
    return it != lines.end() && it->line == line ? &*it : nullptr;
}

std::int64_t AllStartsAnalysis::shortest() const {
    std::int64_t t = 0;
    // The first start seeds the minimum; beginning from 0 would make every answer 0. With no
    // starts the result is 0.
    for (std::size_t i = 0; i < starts.size(); ++i) t = i == 0 ? starts[i].endTick : std::min(t, starts[i].endTick);
    return t;
}

std::int64_t AllStartsAnalysis::longest() const {
    std::int64_t t = 0;
    for (const StartOutcome &s : starts) t = std::max(t, s.endTick);
    return t;
}

namespace {

// A line's trouble over the starts folded in so far.
struct LineTally {
    int droppedIn = 0, gapIn = 0;
    // Begins one above the highest start, so the first drop to arrive is taken.
    int dropStart = kStartValues; // the lowest start that dropped it, whose drop is kept
    DropEvent drop;
    std::int64_t longestGap = 0;
    int lastDropStart = -1, lastGapStart = -1; // a line counts once per start
};

// Each start's events are folded in as soon as it is done and then let go: a long song's
// events for all 100 starts at once would take hundreds of megabytes.
class StartTally {
public:
    explicit StartTally(std::size_t lines) : lines_(lines) {}

    void add(int start, const SongAnalysis &a) {
        // Workers finish in any order and at the same time; the lock covers the whole fold,
        // including growth of lines_.
        const std::lock_guard<std::mutex> lock(mutex_);
        // Stored by start value rather than appended, so the order of arrival leaves no trace in
        // the result.
        outcomes_[static_cast<std::size_t>(start)] = {start, a.drops.size(), a.gaps.size(), a.endTick, a.capped};
        done_[static_cast<std::size_t>(start)] = 1;
        loops_ = loops_ || a.loops;
        capped_ = capped_ || a.capped;
        for (const DropEvent &d : a.drops) {
            LineTally *l = at(d.line);
            // Several drops of a looping line in one start count once, and the first of them is
            // the one that may be kept.
            if (!l || l->lastDropStart == start) continue;
            l->lastDropStart = start;
            ++l->droppedIn;
            // If start 40 finishes before start 7, the drop from 7 replaces it. The outcome is
            // then the same however the threads are scheduled.
            if (start < l->dropStart) {
                l->dropStart = start;
                l->drop = d;
            }
        }
        for (const GapEvent &g : a.gaps) {
            LineTally *l = at(g.line);
            if (!l) continue;
            // Done before the once-per-start check, so later gaps still count for the length: gaps
            // of 3 and 12 ticks in one start raise gapIn by 1 and longestGap to 12.
            l->longestGap = std::max(l->longestGap, g.ticks);
            if (l->lastGapStart == start) continue;
            l->lastGapStart = start;
            ++l->gapIn;
        }
    }

    // Takes no lock, so it may run only once the workers have been joined.
    AllStartsAnalysis result() const {
        AllStartsAnalysis all;
        all.loops = loops_;
        all.capped = capped_;
        // Ascending, and passing over starts that were never finished, whose slots hold only
        // defaults.
        for (int s = 0; s < kStartValues; ++s)
            if (done_[static_cast<std::size_t>(s)]) all.starts.push_back(outcomes_[static_cast<std::size_t>(s)]);
        all.analysed = static_cast<int>(all.starts.size());
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const LineTally &l = lines_[i];
            if (l.droppedIn == 0 && l.gapIn == 0) continue;
            LineSpread spread;
            spread.line = static_cast<int>(i);
            spread.droppedIn = l.droppedIn;
            spread.gapIn = l.gapIn;
            spread.drop = l.drop;
            spread.longestGap = l.longestGap;
            all.lines.push_back(spread);
        }
        return all;
    }

private:
    LineTally *at(int line) {
        if (line < 0) return nullptr;
        // An event may name a line beyond the initial size. Growing can move the tallies, so a
        // returned pointer is good only until the next call.
        if (static_cast<std::size_t>(line) >= lines_.size()) lines_.resize(static_cast<std::size_t>(line) + 1);
        return &lines_[static_cast<std::size_t>(line)];
    }

    std::mutex mutex_;
    std::vector<LineTally> lines_;
    std::vector<StartOutcome> outcomes_ = std::vector<StartOutcome>(kStartValues);
    std::vector<char> done_ = std::vector<char>(kStartValues, 0);
    bool loops_ = false, capped_ = false;
};

} // namespace

AllStartsAnalysis analyzeAllStarts(const std::vector<std::string> &lines, SimOptions options, AllStartsLimits limits) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limits.budget;
    // With a budget of 0 the deadline is already now, so it must not be looked at unless this is
    // true.
    const bool bounded = limits.budget.count() > 0;

    StartTally tally(lines.size());
    std::atomic<int> next{0}, finished{0};
    const std::atomic<bool> *cancel = limits.cancel ? limits.cancel : limits.job.cancelFlag();
    // analyzeSong is handed a single flag, the caller's own if there is one; this asks both
    // sources, before and after each run.
    auto stopped = [&] { return (limits.cancel && limits.cancel->load()) || limits.job.cancelled(); };
    auto work = [&] {
        // fetch_add gives each start to exactly one worker, and a worker that draws a number past
        // the last start ends.
        for (int s; (s = next.fetch_add(1)) < kStartValues;) {
            if ((bounded && Clock::now() >= deadline) || stopped()) return;
            SimOptions o = options;
            o.start = s;
            bool timedOut = false;
            const SongAnalysis a =
                analyzeSong(lines, o, limits.maxTicks, bounded ? &deadline : nullptr, &timedOut, cancel);
            // Such a run may have stopped midway, and its low counts would pass for a good start,
            // so it is discarded.
            if (timedOut || stopped()) return;
            tally.add(s, a);
            // Counts finished runs instead of using s, since starts complete out of order. This is
            // called from the worker threads.
            limits.job.report(static_cast<double>(finished.fetch_add(1) + 1) / kStartValues);
        }
    };
    // hardware_concurrency may return 0 when it cannot tell; the clamp makes that 1.
    int threads =
        limits.threads > 0 ? limits.threads : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    threads = std::min(threads, kStartValues);
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i) pool.emplace_back(work);
        // The workers hold references to locals of this function, so they must end before it
        // returns, and before the tally is read.
        for (std::thread &t : pool) t.join();
    }
    return tally.result();
}

std::string howOften(int count, int of) {
    // "Every" is kept for a full set: 30 of 30 analysed starts still reads "in 30 of 30 starts",
    // as the rest are unknown.
    if (count >= of && of == kStartValues) return "in every start";
    return "in " + std::to_string(count) + " of " + std::to_string(of) + (of == 1 ? " start" : " starts");
}

std::vector<std::string> spreadLines(const AllStartsAnalysis &all) {
    std::vector<std::string> out;
    for (const LineSpread &l : all.lines) {
        std::string text = "# line " + std::to_string(l.line + 1) + ":";
        if (l.droppedIn > 0) text += " dropped " + howOften(l.droppedIn, all.analysed);
        if (l.droppedIn > 0 && l.gapIn > 0) text += ";";
        if (l.gapIn > 0)
            text += " silence before it (up to " + std::to_string(l.longestGap) + " ticks) " +
                    howOften(l.gapIn, all.analysed);
        out.push_back(std::move(text));
    }
    return out;
}

} // namespace cbx::music
