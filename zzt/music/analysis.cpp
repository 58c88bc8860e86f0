/*
 * Steps a SongSimulator to the song's end or a limit and gathers what happened into one
 * SongAnalysis, which reportLines() turns into rows of text. Every run closes with finish(), which
 * takes the event lists out of the simulator and so must come last. ResumableAnalysis also stores
 * copies of the simulator on the way; rerun() goes back to one, cuts the previous result down to
 * the events known by then and simulates on with the new lines.
 */
#include "zzt/music/analysis.h"

#include "zzt/music/pitch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

namespace cbx::music {

namespace {
SongAnalysis finish(SongSimulator &sim, const SimOptions &options) {
    SongAnalysis a;
    a.start = options.start;
    // True for whatever stopped the run early: the tick limit, the deadline or a cancel.
    a.capped = !sim.finished();
    a.furthestLine = sim.furthestLine();
    a.notes = sim.takeNotes();
    a.drops = sim.takeDrops();
    a.gaps = sim.takeGaps();
    a.cuts = sim.takeCuts();
    a.restarts = sim.takeRestarts();
    a.stops = sim.takeStops();
    a.loops = !a.restarts.empty();
    // finished() turns true on the tick the last sound ended; step() has moved past it.
    a.endTick = a.capped ? sim.now() : std::max<std::int64_t>(sim.now() - 1, 0);
    return a;
}
} // namespace

// Judges each line by its first character that is not a blank. In doubt the answer is false, as
// for a bare "#".
bool goesOnlyForward(const std::vector<std::string> &program) {
    for (const std::string &line : program) {
        const std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos) continue;
        const char first = line[at];
        // A move need not fill its line: in "/n#restart" the object goes on to the command after
        // it, so a '#' further along rules the program out, even that of a plain #play.
        if (first == '/' || first == '?') {
            if (line.find('#', at) != std::string::npos) return false;
            continue;
        }
        if (first != '#') continue;
        std::string word;
        for (std::size_t i = at + 1; i < line.size() && std::isalpha(static_cast<unsigned char>(line[i])); ++i)
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
        if (word != "play" && word != "cycle" && word != "end") return false;
    }
    return true;
}

SongAnalysis analyzeSong(const std::vector<std::string> &lines, SimOptions options, std::int64_t maxTicks) {
    return analyzeSong(lines, options, maxTicks, nullptr, nullptr);
}

SongAnalysis analyzeSong(const std::vector<std::string> &lines, SimOptions options, std::int64_t maxTicks,
                         const std::chrono::steady_clock::time_point *deadline, bool *timedOut,
                         const std::atomic<bool> *cancel) {
    options.stopAtRestart = true;
    SongSimulator sim(lines, options);
    if (timedOut) *timedOut = false;
    while (!sim.finished() && sim.now() < maxTicks) {
        sim.step();
        // Looked at only when the tick is a multiple of 1024, which keeps the loop cheap but lets
        // a stop come that much late.
        if (sim.now() % 1024 == 0 &&
            ((cancel && cancel->load()) || (deadline && std::chrono::steady_clock::now() >= *deadline))) {
            if (timedOut) *timedOut = true;
            break;
        }
    }
    return finish(sim, options);
}

namespace {
// Ticks between two states kept: a rerun simulates at most this many ticks before the
// first line changed.
constexpr std::int64_t kKeepEvery = 256;

template <class T> void keepFirst(std::vector<T> &v, std::size_t n) { v.resize(std::min(v.size(), n)); }
} // namespace

// A copy of the simulator with the number of events of each kind it had recorded by then. The
// events themselves are found at the front of analysis_'s lists.
struct ResumableAnalysis::Kept {
    SongSimulator sim;
    int furthestLine = 0;
    std::size_t notes = 0, drops = 0, gaps = 0, cuts = 0, restarts = 0, stops = 0;
};

ResumableAnalysis::ResumableAnalysis() = default;
ResumableAnalysis::~ResumableAnalysis() = default;
ResumableAnalysis::ResumableAnalysis(ResumableAnalysis &&) noexcept = default;
ResumableAnalysis &ResumableAnalysis::operator=(ResumableAnalysis &&) noexcept = default;

void ResumableAnalysis::runOn(SongSimulator &sim, const std::vector<std::string> &lines) {
    (void)lines;
    while (!sim.finished() && sim.now() < maxTicks_) {
        // Taken before the step. The second test allows one state per tick and keeps the list in
        // rising order, which rerun() relies on when it searches from the back.
        if (sim.now() % kKeepEvery == 0 && (kept_.empty() || kept_.back().sim.now() < sim.now()))
            kept_.push_back({sim.kept(), sim.furthestLine(), sim.notes().size(), sim.drops().size(), sim.gaps().size(),
                             sim.cuts().size(), sim.restarts().size(), sim.stops().size()});
        sim.step();
    }
    analysis_ = finish(sim, options_);
}

void ResumableAnalysis::run(const std::vector<std::string> &lines, SimOptions options, std::int64_t maxTicks) {
    options.stopAtRestart = true;
    options_ = options;
    maxTicks_ = maxTicks;
    kept_.clear();
    SongSimulator sim(lines, options_);
    runOn(sim, lines);
}

std::int64_t ResumableAnalysis::rerun(const std::vector<std::string> &lines, int first) {
    // The last state that had read nothing of line `first` or after.
    std::size_t at = kept_.size();
    while (at > 0 && kept_[at - 1].furthestLine >= first) --at;
    if (at == 0) {
        run(lines, options_, maxTicks_);
        return 0;
    }
    kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(at), kept_.end());
    const Kept &k = kept_.back();
    // A copy, because the kept one is popped below; k refers into kept_ and must not be used after
    // that.
    SongSimulator sim = k.sim;
    SongAnalysis earlier = std::move(analysis_);
    // Events up to the kept state are the same for both programs, later ones may not be. The
    // counts fit only while analysis_'s lists are as the last run left them.
    keepFirst(earlier.notes, k.notes);
    keepFirst(earlier.drops, k.drops);
    keepFirst(earlier.gaps, k.gaps);
    keepFirst(earlier.cuts, k.cuts);
    keepFirst(earlier.restarts, k.restarts);
    keepFirst(earlier.stops, k.stops);
    const std::int64_t from = sim.now();
    sim.resume(lines, std::move(earlier));
    kept_.pop_back(); // taken again as the run passes it
    runOn(sim, lines);
    return from;
}

std::string startHeader(int start, bool chosen) {
    if (chosen) return "# game clock started at " + std::to_string(start) + " (--start)";
    return "# game clock started at " + std::to_string(start) +
           " (the fixed default; ZZT starts it at random from 0 to 99: choose one with --start N)";
}

std::string describe(StopReason reason) {
    switch (reason) {
    case StopReason::EndCommand: return "#end";
    case StopReason::EndOfProgram: return "end of program";
    case StopReason::Error: return "error";
    case StopReason::Gone: return "object gone";
    case StopReason::GameOver: return "game over";
    case StopReason::Halted: return "stopped";
    }
    return {};
}

namespace {
std::string lineField(int line) { return "line " + std::to_string(line + 1); }
std::string hz(double f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f Hz", f);
    return text;
}
} // namespace

std::vector<std::string> reportLines(const SongAnalysis &a) {
    // (tick, order within the tick, text)
    std::vector<std::tuple<std::int64_t, int, std::size_t, std::string>> rows;
    // The order ranks rows of one tick: 0 a gap, 1 a note, 2 drops and cuts, 3 stops and the loop,
    // 4 the end. The running row number comes next, so ties stay as added and the texts are never
    // compared.
    auto add = [&](std::int64_t tick, int order, std::string text) {
        rows.emplace_back(tick, order, rows.size(), std::to_string(tick) + "\t" + std::move(text));
    };
    for (const NoteEvent &n : a.notes) {
        std::string what;
        if (n.note == kRestByte)
            what = "rest";
        else if (isDrum(n.note))
            what = "drum " + std::to_string(n.note - kDrumByte);
        else if (noteFrequency(n.note) <= 0.0)
            what = "silent";
        else
            what = hz(noteFrequency(n.note));
        add(n.tick, 1, what + "\t" + std::to_string(n.ticks) + "\t" + lineField(n.line));
    }
    for (const DropEvent &d : a.drops)
        add(d.tick, 2,
            "dropped\t-\t" + lineField(d.line) + "\t" + std::to_string(d.waiting) + " bytes waiting + " +
                std::to_string(d.needed) + " > 254");
    for (const CutEvent &c : a.cuts) add(c.tick, 2, "cut\t-\t" + lineField(c.line) + "\tonly 127 notes kept");
    for (const GapEvent &g : a.gaps)
        add(g.tick, 0, "gap\t" + std::to_string(g.ticks) + "\t" + lineField(g.line) + "\tqueue ran dry");
    for (const StopEvent &s : a.stops) {
        // The normal ends are left out, as the closing row covers them.
        if (s.reason == StopReason::EndOfProgram || s.reason == StopReason::EndCommand) continue;
        add(s.tick, 3, describe(s.reason) + "\t-\t" + lineField(s.line) + (s.message.empty() ? "" : "\t" + s.message));
    }
    if (!a.restarts.empty()) add(a.restarts.front(), 3, "loop\t-\t#restart");
    add(a.endTick, 4, a.capped ? "cut off\t-\tthe program was still running" : "end");
    std::stable_sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (auto &r : rows) out.push_back(std::move(std::get<3>(r)));
    return out;
}

} // namespace cbx::music
