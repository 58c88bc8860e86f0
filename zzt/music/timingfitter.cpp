#include "zzt/music/timingfitter.h"

#include "common/ascii.h"
#include "files/songfile.h"
#include "zzt/music/allstarts.h"
#include "zzt/music/analysis.h"
#include "zzt/music/musicqueue.h"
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

constexpr std::size_t kMaxSounds = music::kQueueRoom / 2;  // 127 pairs fill the queue
constexpr std::size_t kProgramHead = 3;  // name line, title and author stand before line 1

// "/i" repeated, or nothing: what the composer puts after a #PLAY line.
bool isIdleLine(const std::string &line) {
    if (line.size() % 2) return false;
    for (std::size_t i = 0; i < line.size(); i += 2)
        if (line[i] != '/' || asciiLower(line[i + 1]) != 'i') return false;
    return true;
}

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

std::string commandWord(const std::string &line) {
    std::string word;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const char c = asciiLower(line[i]);
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':')) break;
        word += c;
    }
    return word;
}

std::string closingLine(std::int16_t loop) {
    return loop == kTrue ? "#restart" : loop == kFalse ? "#end" : "";
}

std::vector<std::string> programOf(const std::vector<std::string> &code, const std::string &current,
                                   std::int16_t loop) {
    std::vector<std::string> p{"@", "'", "'By "};
    for (std::size_t k = 1; k < code.size(); ++k) p.push_back(code[k]);
    p.push_back(current);
    if (loop == kTrue || loop == kFalse) p.push_back(closingLine(loop));
    return p;
}

std::string lineName(int programLine, std::size_t codeCount) {
    const int k = programLine - static_cast<int>(kProgramHead) + 1;  // code list index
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
    std::set<std::pair<int, int>> told;  // (kind, line)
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
                    out.push_back("When the song comes round again, the object is " + std::to_string(ahead) +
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
    int statement = -1;  // Play and Slot
    int turns = 0;       // Ends
    int cycle = 0;       // Command: the cycle a #cycle sets
};

struct Statement {
    std::size_t codeIndex = 0;  // in the code list before fitting; the current line has codeCount
    std::vector<int> durations;
    std::size_t bytes = 0;
    bool adjustable = true;  // an idle line may follow it
    int idles = 0;           // the choice
    int slotLines = 0;       // idle lines that followed it before fitting, one after another
    int slotIdles = 0;       // what they held together
    int line = -1;           // its line in the fitted program
};

// Turns and commands of the turn as the object walks its program, for one start of the game
// clock: a turn comes on each game tick whose counter agrees with the object's index modulo
// its cycle, so a #cycle moves the turns to a new phase at once.
struct Walk {
    music::GameClock clock;  // the counter on the game tick of the current turn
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
    long first = 0;              // the tick the first note starts
    long dry = 0;                // the tick the queue runs dry
    std::deque<long> starts;     // start ticks of pairs queued and not yet played out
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

// The cycle a "#cycle N" line sets, or 0.
int cycleSet(const std::string &line, const std::string &word) {
    if (word != "cycle") return 0;
    std::size_t i = 1 + word.size();
    while (i < line.size() && line[i] == ' ') ++i;
    int value = 0;
    std::size_t digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 6; ++i, ++digits) value = value * 10 + (line[i] - '0');
    return value;
}
} // namespace

TimingFigures timingOf(const std::vector<std::string> &codeLines, const std::string &currentLine,
                       std::int16_t musicLoop) {
    return figuresOf(music::analyzeSong(programOf(codeLines, currentLine, musicLoop)));
}

FitResult fitTiming(const std::vector<std::string> &input, const std::string &currentLine,
                    std::int16_t musicLoop) {
    FitResult result;
    const SimOptions options;
    const std::vector<std::string> original = programOf(input, currentLine, musicLoop);
    const music::SongAnalysis beforeAnalysis = music::analyzeSong(original);
    result.before = figuresOf(beforeAnalysis);
    // A song that plays whole whatever the game clock's start is left as it is.
    const bool plainlyWrong = !beforeAnalysis.drops.empty() || !beforeAnalysis.gaps.empty() || !beforeAnalysis.cuts.empty();
    // Every start of the song as it was, worked out only when needed: a fit that comes out
    // clean in every start is better wherever the song was not.
    std::optional<music::AllStartsAnalysis> beforeAllStarts;
    auto beforeAll = [&]() -> const music::AllStartsAnalysis & {
        if (!beforeAllStarts) beforeAllStarts = music::analyzeAllStarts(original);
        return *beforeAllStarts;
    };
    if (!plainlyWrong && beforeAll().clean() &&
        (musicLoop != kTrue || wrapTrouble(original, input.size()).empty())) {
        result.lines = input;
        result.after = result.before;
        return result;
    }

    // Statements too big for the queue are split first.
    std::vector<std::string> code;
    std::vector<std::size_t> origin;  // the input line each code line comes from
    code.reserve(input.size());
    for (std::size_t k = 0; k < input.size(); ++k) {
        if (k > 0 && music::playArgument(input[k])) {
            const std::vector<std::string> pieces = music::splitPlayBySounds(input[k], kMaxSounds);
            if (pieces.size() > 1) {
                ++result.splitStatements;
                code.insert(code.end(), pieces.begin(), pieces.end());
                origin.insert(origin.end(), pieces.size(), k);
                continue;
            }
        }
        code.push_back(input[k]);
        origin.push_back(k);
    }

    // The program as items; code line k stands for itself, the current line and the
    // closing line come after the list.
    std::vector<Statement> statements;
    std::vector<Item> items;
    // Returns how many of the lines after it were taken as its slot: every idle line that
    // follows a statement (real worlds write several of one "/i" each) is its wait.
    auto classify = [&](const std::string &line, bool adjustable, std::size_t codeIndex) -> std::size_t {
        if (auto arg = music::playArgument(line)) {
            const music::ParsedPlay parsed = music::parsePlay(*arg);
            items.push_back({Item::Command});
            if (parsed.pairs.empty()) return 0;  // queues nothing
            Statement s;
            s.codeIndex = codeIndex;
            for (const music::PlayPair &p : parsed.pairs) s.durations.push_back(music::ticksOf(p.duration));
            s.bytes = parsed.bytes.size();
            s.adjustable = adjustable;
            items.back() = {Item::Play, static_cast<int>(statements.size())};
            if (adjustable) {
                s.slotLines = static_cast<int>(idleRunAfter(code, codeIndex));
                for (int i = 1; i <= s.slotLines; ++i)
                    s.slotIdles += static_cast<int>(code[codeIndex + static_cast<std::size_t>(i)].size() / 2);
                items.push_back({Item::Slot, static_cast<int>(statements.size())});
            }
            const std::size_t taken = static_cast<std::size_t>(s.slotLines);
            statements.push_back(std::move(s));
            return taken;
        }
        if (line.empty()) return 0;
        if (line[0] == '/' || line[0] == '?') {
            int moves = 0;
            for (char c : line) moves += (c == '/' || c == '?') ? 1 : 0;
            items.push_back({Item::Ends, -1, moves});
        } else if (line[0] == '#') {
            const std::string word = commandWord(line);
            if (word == "end" || word == "restart") items.push_back({Item::Stop});
            else if (word == "idle") {
                items.push_back({Item::Command});
                items.push_back({Item::Ends, -1, 1});
            } else {
                items.push_back({Item::Command, -1, 0, cycleSet(line, word)});
            }
        }
        return 0;
    };
    std::vector<bool> isSlotLine(code.size(), false);
    for (std::size_t k = 1; k < code.size(); ++k) {
        const std::size_t taken = classify(code[k], true, k);
        for (std::size_t i = 1; i <= taken; ++i) isSlotLine[k + i] = true;
        k += taken;
    }
    classify(currentLine, false, code.size());
    const bool loops = musicLoop == kTrue;
    // After the last statement of a song that ends, idles change nothing that is heard.
    if (!loops)
        for (auto it = statements.rbegin(); it != statements.rend(); ++it)
            if (it->adjustable) {
                it->adjustable = false;
                it->idles = it->slotIdles;
                break;
            }

    // The walk, statement by statement, for every start of the game clock at once; a slot's
    // idles are chosen when the next statement is reached, as the fewest that suit every
    // start. A looping song goes round once more to its first statement.
    struct Lane {
        Walk walk;
        Audio audio;
    };
    std::vector<Lane> lanes;
    lanes.reserve(music::kStartValues);
    for (int s = 0; s < music::kStartValues; ++s) lanes.push_back({Walk(s, options), {}});
    struct Pending {
        int statement;
        std::vector<Walk> at;     // each start's walk where the slot stands
        std::vector<Item> after;  // items between the slot and the next statement
    };
    std::optional<Pending> pending;

    auto arrive = [&](const Statement &s, bool wrap) {
        auto arrivalFor = [&](std::size_t lane, int idles) {
            Walk w = pending->at[lane];
            w.endTurns(idles);
            for (const Item &i : pending->after) w.walk(i);
            w.command();
            return w;
        };
        int idles = 0;
        if (pending && statements[static_cast<std::size_t>(pending->statement)].adjustable) {
            for (std::size_t l = 0; l < lanes.size(); ++l) {
                Audio &audio = lanes[l].audio;
                // The first turn at which the queue has room (once it has run dry, it has).
                while (true) {
                    const long tick = arrivalFor(l, idles).tick(options);
                    if (audio.waitingAt(tick) + s.bytes <= music::kQueueRoom || tick > audio.dry) break;
                    ++idles;
                }
                // Going round again, the first statement comes once the music of the pass
                // has been queued and all but played, so every pass is timed as the first:
                // the object and the queue keep in step for ever. A song whose length is no
                // whole number of turns pauses for the rest of a turn at that point (said by
                // the check after).
                if (wrap && audio.started)
                    while (arrivalFor(l, idles).tick(options) < audio.dry - 1) ++idles;
            }
            statements[static_cast<std::size_t>(pending->statement)].idles = idles;
        }
        for (std::size_t l = 0; l < lanes.size(); ++l) {
            Lane &lane = lanes[l];
            if (pending) lane.walk = arrivalFor(l, idles);
            else lane.walk.command();
            const long tick = lane.walk.tick(options);
            Audio &audio = lane.audio;
            if (!audio.started) {
                audio.add(tick + 1, s.durations);
                continue;
            }
            if (wrap) continue;
            const bool room = audio.waitingAt(tick) + s.bytes <= music::kQueueRoom;
            const bool inTime = tick <= audio.dry - 1;
            if (inTime && room) audio.add(audio.dry, s.durations);
            else if (!inTime) audio.add(tick + 1, s.durations);
            // A statement with no room is dropped: it adds nothing.
        }
        pending.reset();
    };

    auto walkAll = [&](const Item &item) {
        if (pending) pending->after.push_back(item);
        else
            for (Lane &lane : lanes) lane.walk.walk(item);
    };
    auto run = [&](bool wrap) {
        for (const Item &item : items) {
            switch (item.kind) {
            case Item::Play: {
                arrive(statements[static_cast<std::size_t>(item.statement)], wrap);
                if (wrap) return false;
                break;
            }
            case Item::Slot: {
                Pending p{item.statement, {}, {}};
                p.at.reserve(lanes.size());
                for (const Lane &lane : lanes) p.at.push_back(lane.walk);
                pending = std::move(p);
                break;
            }
            case Item::Ends:
            case Item::Command: walkAll(item); break;
            case Item::Stop: walkAll({Item::Command}); return true;
            }
        }
        return true;
    };
    const bool reachedEnd = run(false);
    if (loops && reachedEnd && !statements.empty()) {
        // #restart carries on in the same turn, from the top.
        run(true);
    }

    // The fitted code list; each statement learns its line in the program.
    // `owner` (when given) learns the input line each line of the result stands for: a
    // statement's pieces and its idle lines are its own.
    auto build = [&](std::vector<std::size_t> *owner = nullptr) {
        std::vector<std::string> out;
        out.reserve(code.size() + statements.size());
        std::size_t next = 0;
        for (std::size_t k = 0; k < code.size(); ++k) {
            if (isSlotLine[k]) continue;
            out.push_back(code[k]);
            const std::size_t before = out.size() - 1;
            while (next < statements.size() && statements[next].codeIndex < k) ++next;
            if (next < statements.size() && statements[next].codeIndex == k) {
                Statement &s = statements[next];
                s.line = static_cast<int>(out.size() - 1 + kProgramHead - 1);
                // A wait left as it was keeps its lines as they were.
                const bool keep = !s.adjustable || s.idles == s.slotIdles;
                if (keep) {
                    for (int i = 1; i <= s.slotLines; ++i) out.push_back(code[k + static_cast<std::size_t>(i)]);
                } else {
                    // A long wait takes several idle lines, each no longer than a song file holds.
                    constexpr int perLine = static_cast<int>(songfile::kLineRoom / 2);
                    for (int left = s.idles; left > 0; left -= perLine) out.push_back(idleLine(std::min(left, perLine)));
                }
            }
            if (owner) owner->insert(owner->end(), out.size() - before, origin[k]);
        }
        for (Statement &s : statements)
            if (s.codeIndex == code.size()) s.line = static_cast<int>(out.size() + kProgramHead - 1);
        return out;
    };
    std::vector<std::string> lines = build();
    std::vector<std::string> fitted = programOf(lines, currentLine, musicLoop);
    music::AllStartsAnalysis all = music::analyzeAllStarts(fitted);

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
    constexpr std::int64_t kSearchTicks = 20'000'000;
    std::int64_t spent = 0;
    auto cost = [&](const music::AllStartsAnalysis &a) {
        for (const music::StartOutcome &o : a.starts) spent += o.endTick;
    };
    std::vector<bool> searched(statements.size(), false);
    int lastCorrection = 0;
    while (!all.clean() && all.complete() && spent < kSearchTicks) {
        std::size_t target = 0;
        for (const music::LineSpread &l : all.lines) {
            for (std::size_t i = 1; i < statements.size() && target == 0; ++i)
                if (statements[i].line == l.line && statements[i - 1].adjustable && !searched[i - 1]) target = i;
            if (target) break;
        }
        if (target == 0) break;
        Statement &slot = statements[target - 1];
        searched[target - 1] = true;
        const int walked = slot.idles;
        auto dropsAt = [&](int idles) {
            slot.idles = idles;
            lines = build();
            const int line = statements[target].line;
            std::vector<std::string> upTo = programOf(lines, currentLine, musicLoop);
            upTo.resize(static_cast<std::size_t>(line) + 1);
            upTo.push_back("#end");
            const music::AllStartsAnalysis a = music::analyzeAllStarts(upTo);
            cost(a);
            const music::LineSpread *t = a.find(line);
            return t && t->droppedIn > 0;
        };
        // Where the walk went wrong once, it tends to go wrong by as much again: the search
        // starts from the walk's choice corrected as the last search corrected it.
        const int proposed = std::max(0, slot.idles + lastCorrection);
        int good = proposed, bad = -1;  // the fewest idles without a drop lies in (bad, good]
        if (!dropsAt(proposed)) {
            if (proposed > 0 && dropsAt(proposed - 1)) bad = proposed - 1;
            else if (proposed > 0) good = proposed - 1;
        } else {
            bad = proposed;
            good = -1;
            for (int step = 1; good < 0 && spent < kSearchTicks; step *= 2) {
                const int k = bad + step;
                if (dropsAt(k)) bad = k;
                else good = k;
            }
            if (good < 0) good = proposed;
        }
        while (good - bad > 1 && spent < kSearchTicks) {
            const int k = bad + (good - bad) / 2;
            if (dropsAt(k)) bad = k;
            else good = k;
        }
        lastCorrection = good - walked;
        slot.idles = good;
        lines = build();
        fitted = programOf(lines, currentLine, musicLoop);
        all = music::analyzeAllStarts(fitted);
        cost(all);
    }
    // Never worse than the song as it was, in any start: where the fitted song drops more
    // statements or runs dry more often in some start, only the statements whose new form
    // keeps every start as good as before are taken; the rest stay as they were.
    auto noWorse = [&](const music::AllStartsAnalysis &a) {
        if (a.clean()) return true;
        const music::AllStartsAnalysis &b = beforeAll();
        if (!a.complete() || !b.complete()) return false;
        for (std::size_t i = 0; i < a.starts.size(); ++i)
            if (a.starts[i].drops > b.starts[i].drops || a.starts[i].gaps > b.starts[i].gaps) return false;
        return true;
    };
    std::vector<std::size_t> keptAt;  // the kept statements' lines in the result (code list indices)
    if (!noWorse(all)) {
        std::vector<std::size_t> owner;
        lines = build(&owner);
        // Each statement of the input with its idle lines, as it was and as fitted; every
        // other line stands for itself in both.
        std::vector<std::vector<std::string>> was(input.size()), now(input.size());
        for (std::size_t k = 0; k < input.size(); ++k) {
            was[k].push_back(input[k]);
            if (k == 0 || !isStatementLine(input[k])) continue;
            const std::size_t run = idleRunAfter(input, k);
            for (std::size_t i = 1; i <= run; ++i) was[k].push_back(input[k + i]);
            k += run;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) now[owner[i]].push_back(lines[i]);
        std::vector<std::size_t> units;  // statements the fit changed
        for (std::size_t k = 1; k < input.size(); ++k)
            if (isStatementLine(input[k]) && was[k] != now[k]) units.push_back(k);
        std::vector<bool> take(input.size(), false);
        // `kept` (when given) learns where the changed statements not taken stand.
        auto mix = [&](std::vector<std::size_t> *kept = nullptr) {
            std::vector<std::string> out;
            for (std::size_t u = 0, k = 0; k < input.size(); ++k) {
                const bool unit = u < units.size() && units[u] == k;
                if (unit) ++u;
                if (kept && unit && !take[k]) kept->push_back(out.size());
                const auto &group = take[k] ? now[k] : was[k];
                out.insert(out.end(), group.begin(), group.end());
            }
            return out;
        };
        auto trouble = [](const music::AllStartsAnalysis &a) {
            std::size_t n = 0;
            for (const music::StartOutcome &o : a.starts) n += o.drops + o.gaps;
            return n;
        };
        auto tryTaking = [&] {
            const music::AllStartsAnalysis a = music::analyzeAllStarts(programOf(mix(), currentLine, musicLoop));
            cost(a);
            return std::make_pair(noWorse(a), trouble(a));
        };
        // The longest run of changes from the top that keeps every start as good as before;
        // then the later changes in blocks, halved where a block makes something worse,
        // while the time allows (at most kPartialTicks timer ticks over all starts).
        constexpr std::int64_t kPartialTicks = 6'000'000;
        spent = 0;
        std::size_t good = 0, bad = units.size();
        while (bad - good > 1 && spent < kPartialTicks) {
            const std::size_t mid = good + (bad - good) / 2;
            for (std::size_t i = 0; i < units.size(); ++i) take[units[i]] = i < mid;
            if (tryTaking().first) good = mid;
            else bad = mid;
        }
        for (std::size_t i = 0; i < units.size(); ++i) take[units[i]] = i < good;
        std::size_t least = good > 0 ? tryTaking().second : trouble(beforeAll());
        std::vector<std::pair<std::size_t, std::size_t>> blocks;  // [from, to) of units, to try
        if (good + 1 < units.size()) blocks.emplace_back(good + 1, units.size());
        while (!blocks.empty() && spent < kPartialTicks) {
            const auto [from, to] = blocks.back();
            blocks.pop_back();
            for (std::size_t i = from; i < to; ++i) take[units[i]] = true;
            const auto [fine, count] = tryTaking();
            if (fine && count <= least) {
                least = count;
                continue;
            }
            for (std::size_t i = from; i < to; ++i) take[units[i]] = false;
            if (to - from > 1) {  // the earlier half first: it moves what comes after it
                const std::size_t mid = from + (to - from) / 2;
                blocks.emplace_back(mid, to);
                blocks.emplace_back(from, mid);
            }
        }
        lines = mix(&keptAt);
        fitted = programOf(lines, currentLine, musicLoop);
        all = music::analyzeAllStarts(fitted);
    }
    result.lines = std::move(lines);
    result.changed = result.lines != input;
    for (std::size_t at : keptAt) result.keptLines.push_back(static_cast<int>(at) + 1);

    const music::SongAnalysis after = music::analyzeSong(fitted);
    result.after = figuresOf(after);
    // Fitted means: no start of the game clock drops a statement or opens a gap.
    for (const music::LineSpread &l : all.lines) {
        const std::string name = lineName(l.line, result.lines.size());
        if (l.droppedIn > 0)
            result.problems.push_back(name + ": ZZT drops this statement " + music::howOften(l.droppedIn, all.analysed) +
                                      " (" + std::to_string(l.drop.waiting) + " bytes still waiting, " +
                                      std::to_string(l.drop.needed) + " more do not fit in 254).");
        if (l.gapIn > 0)
            result.problems.push_back(name + ": the music stops before it (up to " + std::to_string(l.longestGap) +
                                      " ticks) " + music::howOften(l.gapIn, all.analysed) + ".");
    }
    if (!all.complete()) result.problems.push_back("The song could not be checked for every start of the game clock.");
    for (const music::CutEvent &c : after.cuts)
        result.problems.push_back(lineName(c.line, result.lines.size()) +
                                  ": more than 127 notes; ZZT plays only the first 127.");
    if (musicLoop == kTrue)
        for (std::string &trouble : wrapTrouble(fitted, result.lines.size())) result.problems.push_back(std::move(trouble));
    if (!result.keptLines.empty()) {
        const bool one = result.keptLines.size() == 1;
        std::string text = one ? "Line " : "Lines ";
        for (std::size_t i = 0; i < result.keptLines.size(); ++i)
            text += (i == 0 ? "" : i + 1 == result.keptLines.size() ? " and " : ", ") + std::to_string(result.keptLines[i]);
        text += one ? " and its idle lines stay" : " and their idle lines stay";
        text += " as they were: fitted, ZZT would drop more statements, or the music would stop more often, in some "
                "start of the game clock.";
        result.problems.push_back(std::move(text));
    }
    result.betterEverywhere = result.changed && result.keptLines.empty() && noWorse(all);
    for (std::size_t i = 0; result.betterEverywhere && !all.clean() && i < all.starts.size(); ++i) {
        const std::size_t was = beforeAll().starts[i].drops + beforeAll().starts[i].gaps;
        if (was > 0 && all.starts[i].drops + all.starts[i].gaps >= was) result.betterEverywhere = false;
    }
    return result;
}

FitResult fitSong(Song &song) {
    FitResult r = fitTiming(song.lines, song.currentLine, song.musicLoop);
    if (r.changed) song.lines = r.lines;
    return r;
}

} // namespace cbx
