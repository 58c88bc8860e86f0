#include "zzt/music/timingfitter.h"

#include "common/ascii.h"
#include "zzt/music/allstarts.h"
#include "zzt/music/analysis.h"
#include "zzt/music/musicqueue.h"
#include "zzt/music/oopline.h"
#include "zzt/music/playparser.h"
#include "zzt/music/playsplit.h"
#include "zzt/music/simulator.h"

#include <algorithm>
#include <deque>
#include <set>
#include <optional>

namespace cbx {

namespace {
using music::SimOptions;

constexpr std::size_t kMaxSounds = music::kQueueRoom / 2; // 127 pairs fill the queue
constexpr std::size_t kProgramHead = 3;                   // name line, title and author stand before line 1

using music::isIdleLine;

// A #PLAY line that queues something: a statement whose wait the fitter chooses.
bool isStatementLine(const std::string &line) {
    const auto arg = music::playArgument(line);
    return arg && !music::parsePlay(*arg).pairs.empty();
}

// The idle lines that follow line k one after another: its wait. Real worlds write several
// lines of one "/i" each; an empty line is the composer's idle line of none, only right after it.
std::size_t idleRunAfter(const std::vector<std::string> &lines, std::size_t k) {
    std::size_t n = 0;
    for (std::size_t i = k + 1; i < lines.size() && isIdleLine(lines[i]); ++i) {
        if (lines[i].empty() && i > k + 1) break;
        ++n;
    }
    return n;
}

std::string closingLine(std::int16_t loop) { return loop == kTrue ? "#restart" : loop == kFalse ? "#end" : ""; }

std::vector<std::string> programOf(const std::vector<std::string> &code, const std::string &current,
                                   std::int16_t loop) {
    std::vector<std::string> p{"@", "'", "'By "};
    for (std::size_t k = 1; k < code.size(); ++k) p.push_back(code[k]);
    p.push_back(current);
    if (loop == kTrue || loop == kFalse) p.push_back(closingLine(loop));
    return p;
}

std::string lineName(int programLine, std::size_t codeCount) {
    const int k = programLine - static_cast<int>(kProgramHead) + 1; // code list index
    if (k >= 1 && static_cast<std::size_t>(k) < codeCount) return "Line " + std::to_string(k + 1);
    if (static_cast<std::size_t>(k) == codeCount) return "The current line";
    return "The closing line";
}

TimingFigures figuresOf(const music::SongAnalysis &a) {
    TimingFigures f;
    f.dropped = static_cast<int>(a.drops.size());
    f.gaps = static_cast<int>(a.gaps.size());
    f.seconds = music::tickToSeconds(a.endTick);
    return f;
}

// A looping song starts again at once: how it fares the second and third time round,
// when the queue still holds the end of the song.
std::vector<std::string> wrapTrouble(const std::vector<std::string> &program, std::size_t codeCount) {
    music::SongSimulator sim(program);
    // Three passes, and no less time than three first passes take: a loop without idle
    // lines comes round many times in its first turn, long before its queue overflows.
    const std::int64_t span = 3 * std::max<std::int64_t>(music::analyzeSong(program).endTick, 1);
    while (!sim.finished() && sim.now() < music::kMaxSongTicks && (sim.passes() < 3 || sim.now() < span)) sim.step();
    std::vector<std::string> out;
    if (sim.restarts().empty() || sim.notes().empty()) return out;
    const int first = sim.notes().front().line;
    std::set<std::pair<int, int>> told; // (kind, line)
    for (const music::DropEvent &d : sim.drops())
        if (d.pass >= 1 && told.insert({0, d.line}).second)
            out.push_back("When the song comes round again, ZZT drops " + lineName(d.line, codeCount) +
                          ": the queue still holds the end of the song.");
    for (const music::GapEvent &g : sim.gaps()) {
        if (g.pass < 1 || !told.insert({1, g.line}).second) continue;
        std::string text = "When the song comes round again, the music stops for " + std::to_string(g.ticks) +
                           " ticks before " + lineName(g.line, codeCount) + ".";
        if (g.line == first && g.ticks < 6)
            text += " The song is no whole number of the object's turns (6 ticks) long: rests of " +
                    std::to_string(g.ticks) + " ticks at its end close the gap.";
        out.push_back(text);
    }
    // The second time round, the first statement should sound one tick after it is
    // queued, as the first time: any more, and the object runs ahead of its music by that
    // much every pass, until the queue overflows and ZZT drops statements.
    if (out.empty() && first >= 0 && static_cast<std::size_t>(first) < program.size()) {
        if (auto arg = music::playArgument(program[static_cast<std::size_t>(first)])) {
            const std::size_t pairs = music::parsePlay(*arg).pairs.size();
            std::size_t seen = 0;
            for (const music::NoteEvent &n : sim.notes()) {
                if (n.line != first || ++seen != pairs + 1) continue;
                const std::int64_t ahead = n.tick - sim.restarts().front() - 1;
                if (ahead > 0)
                    out.push_back(
                        "When the song comes round again, the object is " + std::to_string(ahead) +
                        " ticks ahead of its music, more every time: after some passes ZZT drops statements.");
                break;
            }
        }
    }
    return out;
}

// One step of the program as the fitter sees it, in program order.
struct Item {
    enum Kind { Play, Slot, Ends, Command, Stop } kind = Command;
    int statement = -1; // Play and Slot
    int turns = 0;      // Ends
    int cycle = 0;      // Command: the cycle a #cycle sets
};

struct Statement {
    std::size_t codeIndex = 0; // in the code list before fitting; the current line has codeCount
    std::vector<int> durations;
    std::size_t bytes = 0;
    bool adjustable = true; // an idle line may follow it
    int idles = 0;          // the choice
    int slotLines = 0;      // idle lines that followed it before fitting, one after another
    int slotIdles = 0;      // what they held together
    int line = -1;          // its line in the fitted program
};

// Turns and commands of the turn as the object walks its program, for one start of the game
// clock: a turn comes on each game tick whose counter agrees with the object's index modulo
// its cycle, so a #cycle moves the turns to a new phase at once.
struct Walk {
    music::GameClock clock; // the counter on the game tick of the current turn
    long gameTick = 0;
    int cycle = 3;
    int index = music::kTemplateElementIndex;
    int commands = 0;

    Walk(int start, const SimOptions &o) : clock(start), cycle(o.cycle), index(o.statIndex) {
        while (!clock.due(cycle, index)) advance();
    }
    long tick(const SimOptions &o) const { return gameTick * o.ticksPerGameTick; }
    void advance() {
        clock.advance();
        ++gameTick;
    }
    void nextTurn() {
        do advance();
        while (!clock.due(cycle, index));
        commands = 0;
    }
    void command() {
        if (commands == music::kCommandsPerTurn) nextTurn();
        ++commands;
    }
    void endTurns(int n) {
        for (int i = 0; i < n; ++i) nextTurn();
    }
    void walk(const Item &i) {
        if (i.kind == Item::Ends) {
            endTurns(i.turns);
            return;
        }
        command();
        if (i.cycle > 0) cycle = i.cycle;
    }
};

// The queue as the fitter follows it: when each waiting pair starts, and when it runs dry.
struct Audio {
    bool started = false;
    long first = 0;          // the tick the first note starts
    long dry = 0;            // the tick the queue runs dry
    std::deque<long> starts; // start ticks of pairs queued and not yet played out
    // Asked at ticks that never go back.
    std::size_t waitingAt(long tick) {
        while (!starts.empty() && starts.front() <= tick) starts.pop_front();
        return starts.size() * 2;
    }
    void add(long from, const std::vector<int> &durations) {
        if (!started) first = from;
        long t = from;
        for (int d : durations) {
            starts.push_back(t);
            t += d;
        }
        dry = t;
        started = true;
    }
};

} // namespace

TimingFigures timingOf(const std::vector<std::string> &codeLines, const std::string &currentLine,
                       std::int16_t musicLoop) {
    return figuresOf(music::analyzeSong(programOf(codeLines, currentLine, musicLoop)));
}

namespace {
// The fitter's phases, in order: split the statements too big for the queue, classify the
// program into items, walk them over every start to choose each wait, write the waits back
// as idle lines; then search with the engine where the walk was wrong, keep what the fit
// would make worse, and report.
class TimingFitter {
public:
    TimingFitter(const std::vector<std::string> &input, const std::string &currentLine, std::int16_t loop,
                 const JobControl &job)
        : input_(input), currentLine_(currentLine), loop_(loop), original_(programOf(input, currentLine, loop)),
          job_(job) {}

    FitResult run() {
        if (alreadyRight() || stopped()) return std::move(result_);
        split();
        classify();
        walk();
        job_.report(kWalked);
        if (stopped()) return std::move(result_);
        lines_ = writeBack();
        check(job_.part(kWalked, kChecked));
        searchWithTheEngine();
        if (stopped()) return std::move(result_);
        keepWhatWouldBeWorse();
        if (stopped()) return std::move(result_);
        report();
        job_.report(1);
        return std::move(result_);
    }

private:
    struct Lane {
        Walk walk;
        Audio audio;
    };
    struct Pending {
        int statement;
        std::vector<Walk> at;    // each start's walk where the slot stands
        std::vector<Item> after; // items between the slot and the next statement
    };

    // Cancelled: the song given comes back as it was.
    bool stopped() {
        if (!job_.cancelled()) return false;
        result_.lines = input_;
        result_.changed = false;
        result_.after = result_.before;
        return true;
    }

    // The engine over every start, stopping when the job is cancelled; `part` learns of
    // each start done.
    music::AllStartsAnalysis allStarts(const std::vector<std::string> &program, const JobControl &part) const {
        music::AllStartsLimits limits;
        limits.job = part;
        return music::analyzeAllStarts(program, options_, limits);
    }
    music::AllStartsAnalysis allStarts(const std::vector<std::string> &program) const {
        return allStarts(program, JobControl({}, job_.cancelFlag()));
    }

    // A song that plays whole whatever the game clock's start is left as it is.
    bool alreadyRight() {
        const music::SongAnalysis before = music::analyzeSong(original_);
        result_.before = figuresOf(before);
        const bool plainlyWrong = !before.drops.empty() || !before.gaps.empty() || !before.cuts.empty();
        if (plainlyWrong || !beforeAll().clean() || (loop_ == kTrue && !wrapTrouble(original_, input_.size()).empty()))
            return false;
        result_.lines = input_;
        result_.after = result_.before;
        return true;
    }

    // Every start of the song as it was, worked out only when needed: a fit that comes out
    // clean in every start is better wherever the song was not.
    const music::AllStartsAnalysis &beforeAll() {
        if (!beforeAll_) beforeAll_ = allStarts(original_, job_.part(0, kBefore));
        return *beforeAll_;
    }

    // Statements too big for the queue are split first.
    void split() {
        code_.reserve(input_.size());
        for (std::size_t k = 0; k < input_.size(); ++k) {
            if (k > 0 && music::playArgument(input_[k])) {
                const std::vector<std::string> pieces = music::splitPlayBySounds(input_[k], kMaxSounds);
                if (pieces.size() > 1) {
                    ++result_.splitStatements;
                    code_.insert(code_.end(), pieces.begin(), pieces.end());
                    origin_.insert(origin_.end(), pieces.size(), k);
                    continue;
                }
            }
            code_.push_back(input_[k]);
            origin_.push_back(k);
        }
    }

    // The program as items; code line k stands for itself, the current line and the
    // closing line come after the list.
    void classify() {
        isSlotLine_.assign(code_.size(), false);
        for (std::size_t k = 1; k < code_.size(); ++k) {
            const std::size_t taken = classifyLine(code_[k], true, k);
            for (std::size_t i = 1; i <= taken; ++i) isSlotLine_[k + i] = true;
            k += taken;
        }
        classifyLine(currentLine_, false, code_.size());
        // After the last statement of a song that ends, idles change nothing that is heard.
        if (loop_ != kTrue)
            for (auto it = statements_.rbegin(); it != statements_.rend(); ++it)
                if (it->adjustable) {
                    it->adjustable = false;
                    it->idles = it->slotIdles;
                    break;
                }
    }

    // Returns how many of the lines after it were taken as its slot: every idle line that
    // follows a statement (real worlds write several of one "/i" each) is its wait.
    std::size_t classifyLine(const std::string &line, bool adjustable, std::size_t codeIndex) {
        if (auto arg = music::playArgument(line)) {
            const music::ParsedPlay parsed = music::parsePlay(*arg);
            items_.push_back({Item::Command});
            if (parsed.pairs.empty()) return 0; // queues nothing
            Statement s;
            s.codeIndex = codeIndex;
            for (const music::PlayPair &p : parsed.pairs) s.durations.push_back(music::ticksOf(p.duration));
            s.bytes = parsed.bytes.size();
            s.adjustable = adjustable;
            items_.back() = {Item::Play, static_cast<int>(statements_.size())};
            if (adjustable) {
                s.slotLines = static_cast<int>(idleRunAfter(code_, codeIndex));
                for (int i = 1; i <= s.slotLines; ++i)
                    s.slotIdles += static_cast<int>(code_[codeIndex + static_cast<std::size_t>(i)].size() / 2);
                items_.push_back({Item::Slot, static_cast<int>(statements_.size())});
            }
            const std::size_t taken = static_cast<std::size_t>(s.slotLines);
            statements_.push_back(std::move(s));
            return taken;
        }
        if (line.empty()) return 0;
        if (line[0] == '/' || line[0] == '?') {
            int moves = 0;
            for (char c : line) moves += (c == '/' || c == '?') ? 1 : 0;
            items_.push_back({Item::Ends, -1, moves});
        } else if (line[0] == '#') {
            const std::string word = music::commandWord(line);
            if (word == "END" || word == "RESTART")
                items_.push_back({Item::Stop});
            else if (word == "IDLE") {
                items_.push_back({Item::Command});
                items_.push_back({Item::Ends, -1, 1});
            } else {
                items_.push_back({Item::Command, -1, 0, music::cycleValue(line)});
            }
        }
        return 0;
    }

    // The walk, statement by statement, for every start of the game clock at once; a slot's
    // idles are chosen when the next statement is reached, as the fewest that suit every
    // start. A looping song goes round once more to its first statement.
    void walk() {
        lanes_.reserve(music::kStartValues);
        for (int s = 0; s < music::kStartValues; ++s) lanes_.push_back({Walk(s, options_), {}});
        const bool reachedEnd = walkItems(false);
        // #restart carries on in the same turn, from the top.
        if (loop_ == kTrue && reachedEnd && !statements_.empty()) walkItems(true);
    }

    bool walkItems(bool wrap) {
        for (const Item &item : items_) {
            switch (item.kind) {
            case Item::Play:
                arrive(statements_[static_cast<std::size_t>(item.statement)], wrap);
                if (wrap) return false;
                break;
            case Item::Slot: {
                Pending p{item.statement, {}, {}};
                p.at.reserve(lanes_.size());
                for (const Lane &lane : lanes_) p.at.push_back(lane.walk);
                pending_ = std::move(p);
                break;
            }
            case Item::Ends:
            case Item::Command: walkAll(item); break;
            case Item::Stop: walkAll({Item::Command}); return true;
            }
        }
        return true;
    }

    void walkAll(const Item &item) {
        if (pending_)
            pending_->after.push_back(item);
        else
            for (Lane &lane : lanes_) lane.walk.walk(item);
    }

    Walk arrivalFor(std::size_t lane, int idles) const {
        Walk w = pending_->at[lane];
        w.endTurns(idles);
        for (const Item &i : pending_->after) w.walk(i);
        w.command();
        return w;
    }

    // Statement `s` is reached: the wait before it is chosen, then each start queues it.
    void arrive(const Statement &s, bool wrap) {
        int idles = 0;
        if (pending_ && statements_[static_cast<std::size_t>(pending_->statement)].adjustable) {
            for (std::size_t l = 0; l < lanes_.size(); ++l) {
                Audio &audio = lanes_[l].audio;
                // The first turn at which the queue has room (once it has run dry, it has).
                while (true) {
                    const long tick = arrivalFor(l, idles).tick(options_);
                    if (audio.waitingAt(tick) + s.bytes <= music::kQueueRoom || tick > audio.dry) break;
                    ++idles;
                }
                // Going round again, the first statement comes once the music of the pass
                // has been queued and all but played, so every pass is timed as the first:
                // the object and the queue keep in step for ever. A song whose length is no
                // whole number of turns pauses for the rest of a turn at that point (said by
                // the check after).
                if (wrap && audio.started)
                    while (arrivalFor(l, idles).tick(options_) < audio.dry - 1) ++idles;
            }
            statements_[static_cast<std::size_t>(pending_->statement)].idles = idles;
        }
        for (std::size_t l = 0; l < lanes_.size(); ++l) {
            Lane &lane = lanes_[l];
            if (pending_)
                lane.walk = arrivalFor(l, idles);
            else
                lane.walk.command();
            const long tick = lane.walk.tick(options_);
            Audio &audio = lane.audio;
            if (!audio.started) {
                audio.add(tick + 1, s.durations);
                continue;
            }
            if (wrap) continue;
            const bool room = audio.waitingAt(tick) + s.bytes <= music::kQueueRoom;
            const bool inTime = tick <= audio.dry - 1;
            if (inTime && room)
                audio.add(audio.dry, s.durations);
            else if (!inTime)
                audio.add(tick + 1, s.durations);
            // A statement with no room is dropped: it adds nothing.
        }
        pending_.reset();
    }

    // The fitted code list; each statement learns its line in the program. `owner` (when
    // given) learns the input line each line of the result stands for: a statement's pieces
    // and its idle lines are its own.
    std::vector<std::string> writeBack(std::vector<std::size_t> *owner = nullptr) {
        std::vector<std::string> out;
        out.reserve(code_.size() + statements_.size());
        std::size_t next = 0;
        for (std::size_t k = 0; k < code_.size(); ++k) {
            if (isSlotLine_[k]) continue;
            out.push_back(code_[k]);
            const std::size_t before = out.size() - 1;
            while (next < statements_.size() && statements_[next].codeIndex < k) ++next;
            if (next < statements_.size() && statements_[next].codeIndex == k) {
                Statement &s = statements_[next];
                s.line = static_cast<int>(out.size() - 1 + kProgramHead - 1);
                // A wait left as it was keeps its lines as they were.
                const bool keep = !s.adjustable || s.idles == s.slotIdles;
                if (keep) {
                    for (int i = 1; i <= s.slotLines; ++i) out.push_back(code_[k + static_cast<std::size_t>(i)]);
                } else {
                    // A long wait takes several idle lines, each no longer than a song file holds.
                    constexpr int perLine = static_cast<int>(kLineRoom / 2);
                    for (int left = s.idles; left > 0; left -= perLine)
                        out.push_back(idleLine(std::min(left, perLine)));
                }
            }
            if (owner) owner->insert(owner->end(), out.size() - before, origin_[k]);
        }
        for (Statement &s : statements_)
            if (s.codeIndex == code_.size()) s.line = static_cast<int>(out.size() + kProgramHead - 1);
        return out;
    }

    // The engine over every start for the lines as they stand.
    void check(const JobControl &part = {}) {
        fitted_ = programOf(lines_, currentLine_, loop_);
        all_ = allStarts(fitted_, part.cancelFlag() ? part : JobControl({}, job_.cancelFlag()));
    }

    void cost(const music::AllStartsAnalysis &a) {
        for (const music::StartOutcome &o : a.starts) spent_ += o.endTick;
    }

    // The walk is a model of the engine. Where the engine itself, over every start, still
    // drops a statement or runs dry before it (a jump, a #send, anything the walk does not
    // follow), the idles before that statement are searched again with the engine: the
    // fewest with which no start drops it. More idles only give the queue longer to empty,
    // so the search halves its range. The earliest trouble goes first, as it moves all
    // that comes after it.
    // Each try runs the program only up to that statement, as nothing after it changes how
    // it fares; all tries together simulate at most kSearchTicks timer ticks (over all
    // starts), so a song the walk gets wrong everywhere costs a bounded time and what the
    // search could not reach is named as not fitted.
    void searchWithTheEngine() {
        std::vector<bool> searched(statements_.size(), false);
        int lastCorrection = 0;
        while (!all_.clean() && all_.complete() && spent_ < kSearchTicks && !job_.cancelled()) {
            job_.report(kChecked + (kSearched - kChecked) * static_cast<double>(spent_) / kSearchTicks);
            std::size_t target = 0;
            for (const music::LineSpread &l : all_.lines) {
                for (std::size_t i = 1; i < statements_.size() && target == 0; ++i)
                    if (statements_[i].line == l.line && statements_[i - 1].adjustable && !searched[i - 1]) target = i;
                if (target) break;
            }
            if (target == 0) break;
            searched[target - 1] = true;
            lastCorrection = searchWait(target, lastCorrection);
            lines_ = writeBack();
            check();
            cost(all_);
        }
    }

    // The fewest idles before statement `target` with which no start drops it; returns how
    // far that is from the walk's choice.
    int searchWait(std::size_t target, int lastCorrection) {
        Statement &slot = statements_[target - 1];
        const int walked = slot.idles;
        auto dropsAt = [&](int idles) {
            slot.idles = idles;
            lines_ = writeBack();
            const int line = statements_[target].line;
            std::vector<std::string> upTo = programOf(lines_, currentLine_, loop_);
            upTo.resize(static_cast<std::size_t>(line) + 1);
            upTo.push_back("#end");
            const music::AllStartsAnalysis a = allStarts(upTo);
            cost(a);
            const music::LineSpread *t = a.find(line);
            return t && t->droppedIn > 0;
        };
        // Where the walk went wrong once, it tends to go wrong by as much again: the search
        // starts from the walk's choice corrected as the last search corrected it.
        const int proposed = std::max(0, slot.idles + lastCorrection);
        int good = proposed, bad = -1; // the fewest idles without a drop lies in (bad, good]
        if (!dropsAt(proposed)) {
            if (proposed > 0 && dropsAt(proposed - 1))
                bad = proposed - 1;
            else if (proposed > 0)
                good = proposed - 1;
        } else {
            bad = proposed;
            good = -1;
            for (int step = 1; good < 0 && spent_ < kSearchTicks && !job_.cancelled(); step *= 2) {
                const int k = bad + step;
                if (dropsAt(k))
                    bad = k;
                else
                    good = k;
            }
            if (good < 0) good = proposed;
        }
        while (good - bad > 1 && spent_ < kSearchTicks && !job_.cancelled()) {
            const int k = bad + (good - bad) / 2;
            if (dropsAt(k))
                bad = k;
            else
                good = k;
        }
        slot.idles = good;
        return good - walked;
    }

    // In no start may the result drop more statements, or run dry more often, than the song given.
    bool noWorse(const music::AllStartsAnalysis &a) {
        if (a.clean()) return true;
        const music::AllStartsAnalysis &b = beforeAll();
        if (!a.complete() || !b.complete()) return false;
        for (std::size_t i = 0; i < a.starts.size(); ++i)
            if (a.starts[i].drops > b.starts[i].drops || a.starts[i].gaps > b.starts[i].gaps) return false;
        return true;
    }

    static std::size_t trouble(const music::AllStartsAnalysis &a) {
        std::size_t n = 0;
        for (const music::StartOutcome &o : a.starts) n += o.drops + o.gaps;
        return n;
    }

    // Where the fitted song is worse than the one given in some start, only the statements
    // whose new form keeps every start as good as before are taken; the rest stay as they were.
    void keepWhatWouldBeWorse() {
        job_.report(kSearched);
        if (noWorse(all_)) return;
        std::vector<std::size_t> owner;
        lines_ = writeBack(&owner);
        // Each statement of the input with its idle lines, as it was and as fitted; every
        // other line stands for itself in both.
        was_.assign(input_.size(), {});
        now_.assign(input_.size(), {});
        for (std::size_t k = 0; k < input_.size(); ++k) {
            was_[k].push_back(input_[k]);
            if (k == 0 || !isStatementLine(input_[k])) continue;
            const std::size_t run = idleRunAfter(input_, k);
            for (std::size_t i = 1; i <= run; ++i) was_[k].push_back(input_[k + i]);
            k += run;
        }
        for (std::size_t i = 0; i < lines_.size(); ++i) now_[owner[i]].push_back(lines_[i]);
        for (std::size_t k = 1; k < input_.size(); ++k)
            if (isStatementLine(input_[k]) && was_[k] != now_[k]) units_.push_back(k);
        take_.assign(input_.size(), false);
        chooseUnits();
        std::vector<std::size_t> keptAt;
        lines_ = mix(&keptAt);
        for (std::size_t at : keptAt) result_.keptLines.push_back(static_cast<int>(at) + 1);
        check();
    }

    // The longest run of changes from the top that keeps every start as good as before;
    // then the later changes in blocks, halved where a block makes something worse, while
    // the time allows (at most kPartialTicks timer ticks over all starts).
    void chooseUnits() {
        spent_ = 0;
        std::size_t good = 0, bad = units_.size();
        auto partial = [&] {
            job_.report(kSearched + (kKept - kSearched) * static_cast<double>(spent_) / kPartialTicks);
            return spent_ < kPartialTicks && !job_.cancelled();
        };
        while (bad - good > 1 && partial()) {
            const std::size_t mid = good + (bad - good) / 2;
            for (std::size_t i = 0; i < units_.size(); ++i) take_[units_[i]] = i < mid;
            if (tryTaking().first)
                good = mid;
            else
                bad = mid;
        }
        for (std::size_t i = 0; i < units_.size(); ++i) take_[units_[i]] = i < good;
        std::size_t least = good > 0 ? tryTaking().second : trouble(beforeAll());
        std::vector<std::pair<std::size_t, std::size_t>> blocks; // [from, to) of units, to try
        if (good + 1 < units_.size()) blocks.emplace_back(good + 1, units_.size());
        while (!blocks.empty() && partial()) {
            const auto [from, to] = blocks.back();
            blocks.pop_back();
            for (std::size_t i = from; i < to; ++i) take_[units_[i]] = true;
            const auto [fine, count] = tryTaking();
            if (fine && count <= least) {
                least = count;
                continue;
            }
            for (std::size_t i = from; i < to; ++i) take_[units_[i]] = false;
            if (to - from > 1) { // the earlier half first: it moves what comes after it
                const std::size_t mid = from + (to - from) / 2;
                blocks.emplace_back(mid, to);
                blocks.emplace_back(from, mid);
            }
        }
    }

    // The song with the units taken as fitted and the rest as they were; `kept` (when given)
    // learns where the changed statements not taken stand.
    std::vector<std::string> mix(std::vector<std::size_t> *kept = nullptr) const {
        std::vector<std::string> out;
        for (std::size_t u = 0, k = 0; k < input_.size(); ++k) {
            const bool unit = u < units_.size() && units_[u] == k;
            if (unit) ++u;
            if (kept && unit && !take_[k]) kept->push_back(out.size());
            const auto &group = take_[k] ? now_[k] : was_[k];
            out.insert(out.end(), group.begin(), group.end());
        }
        return out;
    }

    std::pair<bool, std::size_t> tryTaking() {
        const music::AllStartsAnalysis a = allStarts(programOf(mix(), currentLine_, loop_));
        cost(a);
        return {noWorse(a), trouble(a)};
    }

    // The figures after, and what could not be fitted, line by line.
    void report() {
        result_.lines = std::move(lines_);
        result_.changed = result_.lines != input_;
        const music::SongAnalysis after = music::analyzeSong(fitted_);
        result_.after = figuresOf(after);
        std::vector<std::string> &problems = result_.problems;
        // Fitted means: no start of the game clock drops a statement or opens a gap.
        for (const music::LineSpread &l : all_.lines) {
            const std::string name = lineName(l.line, result_.lines.size());
            if (l.droppedIn > 0)
                problems.push_back(name + ": ZZT drops this statement " + music::howOften(l.droppedIn, all_.analysed) +
                                   " (" + std::to_string(l.drop.waiting) + " bytes still waiting, " +
                                   std::to_string(l.drop.needed) + " more do not fit in 254).");
            if (l.gapIn > 0)
                problems.push_back(name + ": the music stops before it (up to " + std::to_string(l.longestGap) +
                                   " ticks) " + music::howOften(l.gapIn, all_.analysed) + ".");
        }
        if (!all_.complete()) problems.push_back("The song could not be checked for every start of the game clock.");
        for (const music::CutEvent &c : after.cuts)
            problems.push_back(lineName(c.line, result_.lines.size()) +
                               ": more than 127 notes; ZZT plays only the first 127.");
        if (loop_ == kTrue)
            for (std::string &t : wrapTrouble(fitted_, result_.lines.size())) problems.push_back(std::move(t));
        if (!result_.keptLines.empty()) problems.push_back(keptText(result_.keptLines));
        result_.betterEverywhere = result_.changed && result_.keptLines.empty() && noWorse(all_);
        for (std::size_t i = 0; result_.betterEverywhere && !all_.clean() && i < all_.starts.size(); ++i) {
            const std::size_t was = beforeAll().starts[i].drops + beforeAll().starts[i].gaps;
            if (was > 0 && all_.starts[i].drops + all_.starts[i].gaps >= was) result_.betterEverywhere = false;
        }
    }

    static std::string keptText(const std::vector<int> &kept) {
        const bool one = kept.size() == 1;
        std::string text = one ? "Line " : "Lines ";
        for (std::size_t i = 0; i < kept.size(); ++i)
            text += (i == 0 ? "" : i + 1 == kept.size() ? " and " : ", ") + std::to_string(kept[i]);
        text += one ? " and its idle lines stay" : " and their idle lines stay";
        return text + " as they were: fitted, ZZT would drop more statements, or the music would stop more often, in "
                      "some start of the game clock.";
    }

    static constexpr std::int64_t kSearchTicks = 20'000'000;
    static constexpr std::int64_t kPartialTicks = 6'000'000;
    // How far the job is after each phase (a rough share of the time each takes).
    static constexpr double kBefore = 0.2, kWalked = 0.3, kChecked = 0.45, kSearched = 0.7, kKept = 0.95;

    const std::vector<std::string> &input_;
    const std::string &currentLine_;
    const std::int16_t loop_;
    const SimOptions options_;
    const std::vector<std::string> original_; // the program as given
    const JobControl job_;
    std::optional<music::AllStartsAnalysis> beforeAll_;
    FitResult result_;
    // split
    std::vector<std::string> code_;
    std::vector<std::size_t> origin_; // the input line each code line comes from
    // classify
    std::vector<Statement> statements_;
    std::vector<Item> items_;
    std::vector<bool> isSlotLine_;
    // walk
    std::vector<Lane> lanes_;
    std::optional<Pending> pending_;
    // written back and checked
    std::vector<std::string> lines_, fitted_;
    music::AllStartsAnalysis all_;
    std::int64_t spent_ = 0;
    // kept where worse
    std::vector<std::vector<std::string>> was_, now_;
    std::vector<std::size_t> units_; // statements the fit changed
    std::vector<bool> take_;
};
} // namespace

FitResult fitTiming(const std::vector<std::string> &input, const std::string &currentLine, std::int16_t musicLoop,
                    const JobControl &job) {
    return TimingFitter(input, currentLine, musicLoop, job).run();
}

FitResult fitSong(Song &song, const JobControl &job) {
    FitResult r = fitTiming(song.lines, song.currentLine, song.musicLoop, job);
    if (r.changed) song.lines = r.lines;
    return r;
}

} // namespace cbx
