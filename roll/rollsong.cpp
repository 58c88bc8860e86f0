#include "roll/rollsong.h"

#include "editor/songdocument.h"
#include "editor/transpose.h"
#include "zzt/music/playparser.h"

#include <algorithm>
#include <tuple>

namespace cbx::roll {

int Duration::ticks() const {
    std::int16_t d = music::letterTicks(letter);
    for (char m : marks) d = music::markedTicks(d, m);
    return static_cast<std::uint8_t>(d);
}

std::optional<Statement> readStatement(std::string_view line) {
    const auto found = findPlayStatement(line);
    if (!found) return std::nullopt;
    Statement s;
    s.argumentAt = found->argumentAt;
    s.plain = found->plain;
    Duration duration;
    const std::string_view arg = line.substr(found->argumentAt);
    music::PlayReader reader(arg);
    music::PlaySymbol symbol;
    while (reader.next(symbol)) {
        using K = music::PlaySymbol::Kind;
        Sound sound;
        switch (symbol.kind) {
        case K::Duration: duration = {symbol.upper, {}}; continue;
        case K::Mark: duration.marks += symbol.upper; continue;
        case K::Note:
            sound.tone = symbol.tone;
            sound.octave = symbol.octave;
            sound.spelling = std::string(arg.substr(symbol.begin, symbol.end - symbol.begin));
            break;
        case K::Rest: sound.kind = Sound::Kind::Rest; break;
        case K::Drum:
            sound.kind = Sound::Kind::Drum;
            sound.drum = symbol.drum;
            break;
        default: continue;
        }
        sound.duration = duration;
        sound.begin = found->argumentAt + symbol.begin;
        sound.end = found->argumentAt + symbol.end;
        s.sounds.push_back(std::move(sound));
    }
    return s;
}

const Statement *RollSong::statement(int line) const {
    // With no statements the subtraction wraps round, but the empty test below returns before the
    // result is used.
    const std::size_t at = line == kCurrentLine ? statements.size() - 1 : static_cast<std::size_t>(line);
    // The last slot answers to kCurrentLine alone: with three code rows, -1 finds slot 3 and row 3
    // finds nothing.
    if (statements.empty() || line < kCurrentLine || at >= statements.size() ||
        (line != kCurrentLine && at + 1 == statements.size()))
        return nullptr;
    return statements[at] ? &*statements[at] : nullptr;
}

const Sound *RollSong::sound(const NoteRef &ref) const {
    const Statement *s = statement(ref.line);
    if (!s || ref.sound < 0 || static_cast<std::size_t>(ref.sound) >= s->sounds.size()) return nullptr;
    return &s->sounds[static_cast<std::size_t>(ref.sound)];
}

std::pair<std::size_t, std::size_t> RollSong::barsBetween(std::int64_t from, std::int64_t to) const {
    // Bars are sorted by start, not by end, so the search reaches back by the longest bar. The
    // result can hold bars that are already over: with from = 100 and maxBarTicks = 32, one at 70
    // lasting 8 is included, so callers that need an exact hit test each bar.
    auto lo = std::lower_bound(bars.begin(), bars.end(), from - maxBarTicks,
                               [](const Bar &b, std::int64_t t) { return b.tick < t; });
    auto hi = std::lower_bound(lo, bars.end(), to, [](const Bar &b, std::int64_t t) { return b.tick < t; });
    return {static_cast<std::size_t>(lo - bars.begin()), static_cast<std::size_t>(hi - bars.begin())};
}

std::int64_t RollSong::firstTick(const NoteRef &ref) const {
    for (const Bar &b : bars)
        if (!b.ghost && b.ref == ref) return b.tick;
    return -1;
}

namespace {

std::int16_t rowOf(const Sound &s) {
    return static_cast<std::int16_t>(s.kind == Sound::Kind::Drum ? s.drum : s.pitch());
}
bool earlierMark(const std::pair<std::int64_t, int> &x, const std::pair<std::int64_t, int> &y) { return x < y; }

// The roll of `program` (the code list, then the current line when `withCurrent` is set)
// from tick `from` on: `roll` holds the roll of the same events before that tick, its
// statements standing at their lines. The first bar that changed comes back.
std::optional<std::size_t> rollFrom(RollSong &roll, const std::vector<std::string> &program, bool withCurrent,
                                    const music::SongAnalysis &a, std::int64_t from, RollCache *cache) {
    const std::size_t lines = program.size();
    const int current = withCurrent ? static_cast<int>(lines) - 1 : static_cast<int>(lines);
    const auto refLine = [current](int line) { return line == current ? kCurrentLine : line; };
    const auto inProgram = [lines](int line) { return line >= 0 && static_cast<std::size_t>(line) < lines; };
    roll.start = a.start;
    roll.furthestLine = a.furthestLine;
    // Only the lines that sound are read and kept: of a long song that runs into the length
    // limit most lines never play, and a statement's sounds take room (about 100 bytes a
    // sound).
    roll.statements.resize(lines + (withCurrent ? 0 : 1));
    std::vector<char> read(lines, 0);
    for (std::size_t i = 0; i < lines; ++i) read[i] = roll.statements[i].has_value();
    const auto statementOf = [&](std::size_t at) -> const std::optional<Statement> & {
        if (!read[at]) {
            read[at] = 1;
            roll.statements[at] = readStatement(program[at]);
        }
        return roll.statements[at];
    };
    // The ghosts of a dropped line, from its statement: a line that only ever is dropped has
    // no note to select, so its statement is not kept (a song of 100,000 lines that ZZT
    // mostly drops would keep them all); with a cache, what the bars need is kept instead.
    if (cache) cache->dropped.resize(lines);
    std::optional<Statement> unkept;
    RollCache::Line scratch;
    const auto ghostsOf = [&](std::size_t at) -> const RollCache::Line & {
        if (cache && cache->dropped[at]) return *cache->dropped[at];
        const std::optional<Statement> *st = &roll.statements[at];
        if (!read[at]) {
            unkept = readStatement(program[at]);
            st = &unkept;
        }
        RollCache::Line line;
        if (*st) {
            line.statement = true;
            const std::vector<Sound> &sounds = (*st)->sounds;
            const std::size_t n = std::min<std::size_t>(sounds.size(), music::kMaxPlayBytes / 2);
            line.ghosts.reserve(n);
            for (std::size_t k = 0; k < n; ++k) {
                const Sound &s = sounds[k];
                const int ticks = music::ticksOf(static_cast<std::uint8_t>(s.duration.ticks()));
                line.ghosts.push_back({ticks, rowOf(s), s.kind});
                line.span += ticks;
            }
        }
        if (!cache) return scratch = std::move(line);
        return *(cache->dropped[at] = std::move(line));
    };

    const auto noteAt = std::lower_bound(a.notes.begin(), a.notes.end(), from,
                                         [](const music::NoteEvent &e, std::int64_t t) { return e.tick < t; });
    const auto dropAt = std::lower_bound(a.drops.begin(), a.drops.end(), from,
                                         [](const music::DropEvent &d, std::int64_t t) { return d.tick < t; });
    const auto keptNotes = static_cast<std::size_t>(noteAt - a.notes.begin());
    const auto keptDrops = static_cast<std::size_t>(dropAt - a.drops.begin());

    // The engine's n-th pair of a line is the n-th sound of its statement (again from the
    // first when the line plays once more): the notes before `from` are counted, not made.
    std::vector<std::size_t> played(lines, 0);
    std::vector<std::int64_t> firstNote(lines, -1), firstDrop(lines, -1);
    std::vector<int> noted, dropped; // lines by their first note, by their first drop
    // The statement of a note's line and which of its sounds the note is; none when the line
    // has no sound to play.
    struct Heard {
        const Statement *statement = nullptr;
        std::size_t sound = 0;
        bool first = false; // the first time that sound plays
    };
    const auto hear = [&](const music::NoteEvent &e) -> Heard {
        if (!inProgram(e.line)) return {};
        const auto line = static_cast<std::size_t>(e.line);
        const auto &st = statementOf(line);
        if (!st || st->sounds.empty()) return {};
        const std::size_t pairs = std::min<std::size_t>(st->sounds.size(), music::kMaxPlayBytes / 2);
        const std::size_t n = played[line]++;
        if (firstNote[line] < 0) {
            firstNote[line] = e.tick;
            noted.push_back(e.line);
        }
        return {&*st, n % pairs, n < pairs};
    };
    std::size_t keptOrder = 0;
    for (std::size_t i = 0; i < keptNotes; ++i) {
        const Heard h = hear(a.notes[i]);
        if (h.statement && h.first && h.statement->sounds[h.sound].kind != Sound::Kind::Rest) ++keptOrder;
    }

    // The bars before `from` stay; the ones after are made again, and compared with what was
    // there to find the first that changed.
    const auto cut =
        static_cast<std::size_t>(std::lower_bound(roll.bars.begin(), roll.bars.end(), from,
                                                  [](const Bar &b, std::int64_t t) { return b.tick < t; }) -
                                 roll.bars.begin());
    std::vector<Bar> before(roll.bars.begin() + static_cast<std::ptrdiff_t>(cut), roll.bars.end());
    roll.bars.resize(cut);
    roll.order.resize(std::min(keptOrder, roll.order.size()));
    if (cut == 0) {
        // The bars counted first: grown by doubling, the list of a song ZZT mostly drops (a
        // bar for each note of each dropped statement) would at its peak take twice its room.
        std::size_t bars = a.notes.size();
        for (const music::DropEvent &d : a.drops) {
            if (!inProgram(d.line)) continue;
            if (cache) {
                for (const RollCache::Ghost &g : ghostsOf(static_cast<std::size_t>(d.line)).ghosts)
                    bars += g.kind != Sound::Kind::Rest;
                continue;
            }
            const std::string_view line = program[static_cast<std::size_t>(d.line)];
            const auto found = findPlayStatement(line);
            if (!found) continue;
            music::PlayReader reader(line.substr(found->argumentAt));
            music::PlaySymbol symbol;
            for (std::size_t k = 0; k < music::kMaxPlayBytes / 2 && reader.next(symbol);)
                if (symbol.isSound()) {
                    ++k;
                    if (symbol.kind != music::PlaySymbol::Kind::Rest) ++bars;
                }
        }
        roll.bars.reserve(bars);
    }
    for (std::size_t i = keptNotes; i < a.notes.size(); ++i) {
        const music::NoteEvent &e = a.notes[i];
        const Heard h = hear(e);
        if (!h.statement) continue;
        const Sound &s = h.statement->sounds[h.sound];
        if (s.kind == Sound::Kind::Rest) continue;
        const NoteRef ref{refLine(e.line), static_cast<int>(h.sound)};
        if (h.first) roll.order.push_back(ref);
        roll.bars.push_back({e.tick, e.ticks, ref, s.kind == Sound::Kind::Drum, false, rowOf(s)});
    }
    // The notes come in tick order; the ghosts of dropped statements are merged in after
    // them. A statement dropped before `from` may still sound on after it.
    const std::size_t ghostsAt = roll.bars.size();
    for (std::size_t j = 0; j < a.drops.size(); ++j) {
        const music::DropEvent &d = a.drops[j];
        if (!inProgram(d.line)) continue;
        const auto at = static_cast<std::size_t>(d.line);
        const RollCache::Line &line = ghostsOf(at);
        if (!line.statement) continue;
        if (firstDrop[at] < 0) {
            firstDrop[at] = d.tick;
            dropped.push_back(d.line);
        }
        if (j < keptDrops && d.tick + line.span <= from) continue;
        std::int64_t t = d.tick;
        int k = 0;
        for (const RollCache::Ghost &g : line.ghosts) {
            if (g.kind != Sound::Kind::Rest && t >= from)
                roll.bars.push_back({t,
                                     g.ticks,
                                     {refLine(d.line), k},
                                     g.kind == Sound::Kind::Drum,
                                     true,
                                     static_cast<std::int16_t>(g.row)});
            t += g.ticks;
            ++k;
        }
    }
    const auto byTick = [](const Bar &x, const Bar &y) { return x.tick < y.tick; };
    const auto notes = roll.bars.begin() + static_cast<std::ptrdiff_t>(cut);
    const auto ghosts = roll.bars.begin() + static_cast<std::ptrdiff_t>(ghostsAt);
    if (!std::is_sorted(notes, ghosts, byTick)) std::stable_sort(notes, ghosts, byTick);
    // Ghosts are drawn alike whatever their line, so the ones of a tick may go in any order
    // that is the same every time: sorted in place, with no buffer of half their size.
    std::sort(ghosts, roll.bars.end(), [](const Bar &x, const Bar &y) {
        return std::tie(x.tick, x.row, x.ticks, x.drum, x.ref) < std::tie(y.tick, y.row, y.ticks, y.drum, y.ref);
    });
    std::inplace_merge(notes, ghosts, roll.bars.end(), byTick);

    std::optional<std::size_t> changed;
    const std::size_t common = std::min(before.size(), roll.bars.size() - cut);
    for (std::size_t i = 0; i < common && !changed; ++i) {
        const Bar &x = before[i], &y = roll.bars[cut + i];
        if (x.tick != y.tick || x.ticks != y.ticks || x.row != y.row || x.drum != y.drum || x.ghost != y.ghost)
            changed = cut + i;
    }
    if (!changed && roll.bars.size() - cut > common) changed = cut + common;

    roll.gaps.clear();
    for (const music::GapEvent &g : a.gaps) roll.gaps.push_back({g.tick, g.ticks});
    // A line's mark is where it first sounds, else where it is first dropped; by tick, then
    // by line.
    std::vector<std::pair<std::int64_t, int>> byNote, byDrop;
    byNote.reserve(noted.size());
    for (int line : noted) byNote.emplace_back(firstNote[static_cast<std::size_t>(line)], line);
    for (int line : dropped)
        if (firstNote[static_cast<std::size_t>(line)] < 0)
            byDrop.emplace_back(firstDrop[static_cast<std::size_t>(line)], line);
    // Drops come in tick order; those of one tick go by line.
    for (std::size_t i = 0; i < byDrop.size();) {
        std::size_t j = i + 1;
        while (j < byDrop.size() && byDrop[j].first == byDrop[i].first) ++j;
        std::sort(byDrop.begin() + static_cast<std::ptrdiff_t>(i), byDrop.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
    if (!std::is_sorted(byNote.begin(), byNote.end(), earlierMark)) std::sort(byNote.begin(), byNote.end());
    std::vector<std::pair<std::int64_t, int>> marks(byNote.size() + byDrop.size());
    std::merge(byNote.begin(), byNote.end(), byDrop.begin(), byDrop.end(), marks.begin(), earlierMark);
    roll.marks.clear();
    roll.marks.reserve(marks.size());
    for (const auto &[tick, line] : marks) roll.marks.push_back({tick, refLine(line)});

    roll.maxBarTicks = 0;
    roll.endTick = a.endTick;
    roll.lowRow = RollSong{}.lowRow;
    roll.highRow = RollSong{}.highRow;
    for (const Bar &b : roll.bars) {
        roll.maxBarTicks = std::max(roll.maxBarTicks, b.ticks);
        roll.endTick = std::max(roll.endTick, b.tick + b.ticks);
        if (!b.drum) {
            roll.lowRow = std::min<int>(roll.lowRow, b.row);
            roll.highRow = std::max<int>(roll.highRow, b.row);
        }
    }
    return changed;
}

} // namespace

RollSong buildRoll(const std::vector<std::string> &codeLines, const std::string &currentLine, int start) {
    music::SimOptions options;
    options.start = start;
    RollSong roll;
    // An empty current line is none (the previewer's songs have only their lines).
    if (currentLine.empty()) {
        rollFrom(roll, codeLines, false, music::analyzeSong(codeLines, options), 0, nullptr);
        return roll;
    }
    std::vector<std::string> program = codeLines;
    program.push_back(currentLine);
    rollFrom(roll, program, true, music::analyzeSong(program, options), 0, nullptr);
    return roll;
}

RollSong buildRoll(const std::vector<std::string> &codeLines, const music::SongAnalysis &played) {
    RollSong roll;
    rollFrom(roll, codeLines, false, played, 0, nullptr);
    return roll;
}

std::optional<std::size_t> updateRoll(RollSong &roll, const std::vector<std::string> &program,
                                      const music::SongAnalysis &played, std::int64_t from, RollCache &cache) {
    return rollFrom(roll, program, true, played, from, &cache);
}

namespace {
// The same change to anything kept by program line (the current line last).
template <class T> void follow(std::vector<T> &kept, const SongChange &change) {
    if (change.reset) return kept.clear();
    if (change.has(SongChange::Lines))
        for (const SongChange::Line &l : change.lines) {
            const auto at = static_cast<std::size_t>(l.index);
            switch (l.kind) {
            case SongChange::Line::Kind::Inserted:
                if (at <= kept.size()) kept.insert(kept.begin() + l.index, T{});
                break;
            case SongChange::Line::Kind::Removed:
                if (at < kept.size()) kept.erase(kept.begin() + l.index);
                break;
            case SongChange::Line::Kind::Replaced:
                if (at < kept.size()) kept[at] = T{};
                break;
            case SongChange::Line::Kind::Reset: return kept.clear();
            }
        }
    if (change.has(SongChange::CurrentLine) && !kept.empty()) kept.back() = T{};
}
} // namespace

void followLines(RollSong &roll, RollCache &cache, const SongChange &change) {
    follow(roll.statements, change);
    follow(cache.dropped, change);
}

std::string noteName(int pitch) { return music::kToneNames[((pitch % 12) + 12) % 12]; }

std::string durationName(const Duration &d) {
    const char *name = "32nd";
    switch (d.letter) {
    case 'S': name = "sixteenth"; break;
    case 'I': name = "eighth"; break;
    case 'Q': name = "quarter"; break;
    case 'H': name = "half"; break;
    case 'W': name = "whole"; break;
    default: break;
    }
    return std::string(d.dotted() ? "dotted " : "") + name + (d.triplet() ? " triplet" : "");
}

std::string describe(const Sound &sound, int line) {
    std::string what;
    if (sound.kind == Sound::Kind::Drum) {
        what = "drum " + std::to_string(sound.drum);
    } else {
        // Goes by the number and not the spelling: C! in octave 3 has pitch 35 and is described as
        // B octave 2.
        const int p = sound.pitch();
        const int octave = p >= 0 ? p / 12 : -1;
        what = noteName(p) + " octave " + std::to_string(octave);
    }
    return what + ", " + durationName(sound.duration) + ", " +
           (line == kCurrentLine ? std::string("current line") : "line " + std::to_string(line));
}

} // namespace cbx::roll
