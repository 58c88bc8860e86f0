#include "zzt/music/allstarts.h"

#include <algorithm>
#include <atomic>
#include <map>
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
    auto it = std::lower_bound(lines.begin(), lines.end(), line, [](const LineSpread &l, int n) { return l.line < n; });
    return it != lines.end() && it->line == line ? &*it : nullptr;
}

std::int64_t AllStartsAnalysis::shortest() const {
    std::int64_t t = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) t = i == 0 ? starts[i].endTick : std::min(t, starts[i].endTick);
    return t;
}

std::int64_t AllStartsAnalysis::longest() const {
    std::int64_t t = 0;
    for (const StartOutcome &s : starts) t = std::max(t, s.endTick);
    return t;
}

AllStartsAnalysis analyzeAllStarts(const std::vector<std::string> &lines, SimOptions options, AllStartsLimits limits) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limits.budget;
    const bool bounded = limits.budget.count() > 0;

    std::vector<SongAnalysis> results(kStartValues);
    std::vector<char> done(kStartValues, 0);
    std::atomic<int> next{0}, finished{0};
    const std::atomic<bool> *cancel = limits.cancel ? limits.cancel : limits.job.cancelFlag();
    auto stopped = [&] { return (limits.cancel && limits.cancel->load()) || limits.job.cancelled(); };
    auto work = [&] {
        for (int s; (s = next.fetch_add(1)) < kStartValues;) {
            if ((bounded && Clock::now() >= deadline) || stopped()) return;
            SimOptions o = options;
            o.start = s;
            bool timedOut = false;
            SongAnalysis a = analyzeSong(lines, o, limits.maxTicks, bounded ? &deadline : nullptr, &timedOut, cancel);
            if (timedOut || stopped()) return;
            results[static_cast<std::size_t>(s)] = std::move(a);
            done[static_cast<std::size_t>(s)] = 1;
            limits.job.report(static_cast<double>(finished.fetch_add(1) + 1) / kStartValues);
        }
    };
    int threads =
        limits.threads > 0 ? limits.threads : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    threads = std::min(threads, kStartValues);
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i) pool.emplace_back(work);
        for (std::thread &t : pool) t.join();
    }

    AllStartsAnalysis all;
    std::map<int, LineSpread> byLine;
    for (int s = 0; s < kStartValues; ++s) {
        if (!done[static_cast<std::size_t>(s)]) continue;
        const SongAnalysis &a = results[static_cast<std::size_t>(s)];
        ++all.analysed;
        all.starts.push_back({s, a.drops.size(), a.gaps.size(), a.endTick, a.capped});
        all.loops = all.loops || a.loops;
        all.capped = all.capped || a.capped;
        // A line counts once per start, however often it went wrong in it.
        std::map<int, bool> dropped, gapped;
        for (const DropEvent &d : a.drops) {
            LineSpread &l = byLine[d.line];
            l.line = d.line;
            if (!dropped[d.line]) {
                dropped[d.line] = true;
                if (l.droppedIn++ == 0) l.drop = d;
            }
        }
        for (const GapEvent &g : a.gaps) {
            LineSpread &l = byLine[g.line];
            l.line = g.line;
            l.longestGap = std::max(l.longestGap, g.ticks);
            if (!gapped[g.line]) {
                gapped[g.line] = true;
                ++l.gapIn;
            }
        }
    }
    for (auto &[line, spread] : byLine) all.lines.push_back(spread);
    return all;
}

std::string howOften(int count, int of) {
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
