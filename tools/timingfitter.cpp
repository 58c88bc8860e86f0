#include "tools/timingfitter.h"

#include "editor/editor.h"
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

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "/i" repeated, or nothing: what the composer puts after a #PLAY line.
bool isIdleLine(const std::string &line) {
    if (line.size() % 2) return false;
    for (std::size_t i = 0; i < line.size(); i += 2)
        if (line[i] != '/' || lower(line[i + 1]) != 'i') return false;
    return true;
}

std::string commandWord(const std::string &line) {
    std::string word;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const char c = lower(line[i]);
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
};

struct Statement {
    std::size_t codeIndex = 0;  // in the fitted code list; the current line has codeCount
    std::vector<int> durations;
    std::size_t bytes = 0;
    bool adjustable = true;  // an idle line may follow it
    int idles = 0;           // the choice
    bool hadSlot = false;    // an idle line followed it before fitting
    int slotIdles = 0;       // what that line held
};

// Turns and commands of the turn, as the object walks its program.
struct Walk {
    long turn = 0;
    int commands = 0;
    void command() {
        if (commands == music::kCommandsPerTurn) {
            ++turn;
            commands = 0;
        }
        ++commands;
    }
    void endTurns(int n) {
        if (n <= 0) return;
        turn += n;
        commands = 0;
    }
};

// The queue as the fitter follows it: when each waiting pair starts, and when it runs dry.
struct Audio {
    bool started = false;
    long first = 0;              // the tick the first note starts
    long dry = 0;                // the tick the queue runs dry
    std::deque<long> starts;     // start ticks of pairs queued and not yet played out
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

FitResult fitTiming(const std::vector<std::string> &input, const std::string &currentLine,
                    std::int16_t musicLoop) {
    FitResult result;
    const SimOptions options;
    const long period = static_cast<long>(options.cycle) * options.ticksPerGameTick;
    const std::vector<std::string> original = programOf(input, currentLine, musicLoop);
    const music::SongAnalysis beforeAnalysis = music::analyzeSong(original);
    result.before = figuresOf(beforeAnalysis);
    // A song that plays whole whatever the game clock's start is left as it is.
    const bool plainlyWrong = !beforeAnalysis.drops.empty() || !beforeAnalysis.gaps.empty() || !beforeAnalysis.cuts.empty();
    if (!plainlyWrong && music::analyzeAllStarts(original).clean() &&
        (musicLoop != kTrue || wrapTrouble(original, input.size()).empty())) {
        result.lines = input;
        result.after = result.before;
        return result;
    }

    // Statements too big for the queue are split first.
    std::vector<std::string> code;
    code.reserve(input.size());
    for (std::size_t k = 0; k < input.size(); ++k) {
        if (k > 0 && music::playArgument(input[k])) {
            const std::vector<std::string> pieces = music::splitPlayBySounds(input[k], kMaxSounds);
            if (pieces.size() > 1) {
                ++result.splitStatements;
                code.insert(code.end(), pieces.begin(), pieces.end());
                continue;
            }
        }
        code.push_back(input[k]);
    }

    // The program as items; code line k stands for itself, the current line and the
    // closing line come after the list.
    std::vector<Statement> statements;
    std::vector<Item> items;
    auto classify = [&](const std::string &line, bool adjustable, std::size_t codeIndex,
                        const std::string *next) -> bool {  // true when `next` was taken as the slot
        if (auto arg = music::playArgument(line)) {
            const music::ParsedPlay parsed = music::parsePlay(*arg);
            items.push_back({Item::Command});
            if (parsed.pairs.empty()) return false;  // queues nothing
            Statement s;
            s.codeIndex = codeIndex;
            for (const music::PlayPair &p : parsed.pairs) s.durations.push_back(music::ticksOf(p.duration));
            s.bytes = parsed.bytes.size();
            s.adjustable = adjustable;
            items.back() = {Item::Play, static_cast<int>(statements.size())};
            const bool slot = adjustable && next && isIdleLine(*next);
            if (slot) {
                s.hadSlot = true;
                s.slotIdles = static_cast<int>(next->size() / 2);
            }
            if (adjustable) items.push_back({Item::Slot, static_cast<int>(statements.size())});
            statements.push_back(std::move(s));
            return slot;
        }
        if (line.empty()) return false;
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
                items.push_back({Item::Command});
            }
        }
        return false;
    };
    std::vector<bool> isSlotLine(code.size(), false);
    for (std::size_t k = 1; k < code.size(); ++k) {
        const std::string *next = k + 1 < code.size() ? &code[k + 1] : nullptr;
        if (classify(code[k], true, k, next)) {
            isSlotLine[k + 1] = true;
            ++k;
        }
    }
    classify(currentLine, false, code.size(), nullptr);
    const bool loops = musicLoop == kTrue;
    // After the last statement of a song that ends, idles change nothing that is heard.
    if (!loops)
        for (auto it = statements.rbegin(); it != statements.rend(); ++it)
            if (it->adjustable) {
                it->adjustable = false;
                it->idles = it->slotIdles;
                break;
            }

    // The walk, statement by statement; a slot's idles are chosen when the next statement
    // is reached. A looping song goes round once more to its first statement.
    Walk walk;
    Audio audio;
    struct Pending {
        int statement;
        Walk at;                  // the walk where the slot stands
        std::vector<Item> after;  // items between the slot and the next statement
    };
    std::optional<Pending> pending;
    long firstTurn = 0;

    auto arrive = [&](const Statement &s, bool wrap) {
        auto arrivalFor = [&](int idles) {
            Walk w = pending->at;
            if (idles > 0) w.endTurns(idles);
            for (const Item &i : pending->after) {
                if (i.kind == Item::Ends) w.endTurns(i.turns);
                else w.command();
            }
            w.command();
            return w;
        };
        int idles = 0;
        if (pending && statements[static_cast<std::size_t>(pending->statement)].adjustable) {
            // The first turn at which the queue has room.
            const long limit = (audio.dry / period) + 2;
            while (true) {
                const Walk w = arrivalFor(idles);
                const long tick = w.turn * period;
                if (audio.waitingAt(tick) + s.bytes <= music::kQueueRoom || w.turn > limit) break;
                ++idles;
            }
            // Going round again, the first statement comes a whole pass of the music after
            // it came the first time, so every pass is timed as the first: the object and
            // the queue keep in step for ever. A song whose length is no whole number of
            // turns pauses for the rest of a turn at that point (said by the check after).
            if (wrap && audio.started) {
                const long span = audio.dry - audio.first;
                const long target = firstTurn + (span + period - 1) / period;
                while (arrivalFor(idles).turn < target) ++idles;
            }
            statements[static_cast<std::size_t>(pending->statement)].idles = idles;
        }
        if (pending) walk = arrivalFor(idles);
        else walk.command();
        pending.reset();
        const long tick = walk.turn * period;
        if (!audio.started) {
            firstTurn = walk.turn;
            audio.add(tick + 1, s.durations);
            return;
        }
        const bool room = audio.waitingAt(tick) + s.bytes <= music::kQueueRoom;
        const bool inTime = tick <= audio.dry - 1;
        if (wrap) return;
        if (inTime && room) audio.add(audio.dry, s.durations);
        else if (!inTime) audio.add(tick + 1, s.durations);
        // A statement with no room is dropped: it adds nothing.
    };

    auto run = [&](bool wrap) {
        for (const Item &item : items) {
            switch (item.kind) {
            case Item::Play: {
                arrive(statements[static_cast<std::size_t>(item.statement)], wrap);
                if (wrap) return false;
                break;
            }
            case Item::Slot:
                pending = Pending{item.statement, walk, {}};
                break;
            case Item::Ends:
                if (pending) pending->after.push_back(item);
                else walk.endTurns(item.turns);
                break;
            case Item::Command:
                if (pending) pending->after.push_back(item);
                else walk.command();
                break;
            case Item::Stop:
                if (pending) pending->after.push_back({Item::Command});
                else walk.command();
                return true;
            }
        }
        return true;
    };
    const bool reachedEnd = run(false);
    if (loops && reachedEnd && !statements.empty()) {
        // #restart carries on in the same turn, from the top.
        run(true);
    }

    // The fitted code list.
    std::vector<std::string> out;
    out.reserve(code.size() + statements.size());
    std::size_t next = 0;
    for (std::size_t k = 0; k < code.size(); ++k) {
        if (isSlotLine[k]) continue;
        out.push_back(code[k]);
        while (next < statements.size() && statements[next].codeIndex < k) ++next;
        if (next < statements.size() && statements[next].codeIndex == k) {
            const Statement &s = statements[next];
            const bool keep = !s.adjustable;
            if (keep) {
                if (s.hadSlot) out.push_back(code[k + 1]);
            } else {
                // A long wait takes several idle lines, each no longer than a song file holds.
                constexpr int perLine = static_cast<int>(songfile::kLineRoom / 2);
                for (int left = s.idles; left > 0; left -= perLine) out.push_back(idleLine(std::min(left, perLine)));
            }
        }
    }
    result.lines = std::move(out);
    result.changed = result.lines != input;

    const std::vector<std::string> fitted = programOf(result.lines, currentLine, musicLoop);
    const music::SongAnalysis after = music::analyzeSong(fitted);
    result.after = figuresOf(after);
    // Fitted means: no start of the game clock drops a statement or opens a gap.
    const music::AllStartsAnalysis all = music::analyzeAllStarts(fitted);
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
    return result;
}

FitResult fitEditorSong(Editor &editor) {
    FitResult r = fitTiming(editor.codeList.lines(), editor.currentLine(), editor.state.musicLoop);
    if (r.changed) {
        editor.codeList.assign(r.lines);
        editor.codeList.clearSelection();
    }
    return r;
}

} // namespace cbx
