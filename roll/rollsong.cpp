#include "roll/rollsong.h"

#include "editor/transpose.h"
#include "zzt/music/playparser.h"

#include <algorithm>
#include <map>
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
    const std::size_t at = line == kCurrentLine ? statements.size() - 1 : static_cast<std::size_t>(line);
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

// `program` is the code list, then the current line when `withCurrent` is set.
RollSong rollOf(const std::vector<std::string> &program, bool withCurrent, const music::SongAnalysis &a,
                RollSong *earlier = nullptr, int unchangedBelow = 0, RollCache *cache = nullptr) {
    RollSong roll;
    roll.start = a.start;
    roll.furthestLine = a.furthestLine;
    const int current = withCurrent ? static_cast<int>(program.size()) - 1 : static_cast<int>(program.size());
    // Only the lines that sound are kept read: of a long song that runs into the length
    // limit most lines never play, and a statement's sounds take room (about 100 bytes a
    // sound).
    roll.statements.resize(program.size() + (withCurrent ? 0 : 1));
    std::vector<char> read(program.size(), 0);
    // The lines before the first one changed are the earlier roll's: their statements too.
    if (earlier) {
        const std::size_t keep = std::min({static_cast<std::size_t>(std::max(unchangedBelow, 0)),
                                           earlier->statements.size() - (earlier->statements.empty() ? 0 : 1),
                                           program.size() - (withCurrent ? 1 : 0)});
        for (std::size_t i = 0; i < keep; ++i) {
            roll.statements[i] = std::move(earlier->statements[i]);
            read[i] = roll.statements[i].has_value();
        }
    }
    auto statementOf = [&](int line) -> const std::optional<Statement> & {
        const auto at = static_cast<std::size_t>(line);
        if (!read[at]) {
            read[at] = 1;
            roll.statements[at] = readStatement(program[at]);
        }
        return roll.statements[at];
    };

    roll.endTick = a.endTick;
    auto refLine = [current](int line) { return line == current ? kCurrentLine : line; };

    // The engine's n-th pair of a line is the n-th sound of its statement (again from the
    // first when the line plays once more).
    std::vector<std::size_t> played(program.size(), 0);
    std::map<int, std::int64_t> firstOfLine;
    auto row = [](const Sound &s) {
        return static_cast<std::int16_t>(s.kind == Sound::Kind::Drum ? s.drum : s.pitch());
    };
    // The bars counted first: grown by doubling, the list of a song ZZT mostly drops (a bar
    // for each note of each dropped statement) would at its peak take twice its room.
    std::size_t bars = a.notes.size();
    // With a cache, each dropped line's ghosts are read once and kept in it.
    const auto ghostsOf = [&](std::size_t at) -> const RollCache::Line & {
        auto &kept = cache->dropped[at];
        if (!kept) {
            RollCache::Line line;
            if (const auto st = readStatement(program[at])) {
                line.statement = true;
                for (std::size_t k = 0; k < st->sounds.size() && k < music::kMaxPlayBytes / 2; ++k) {
                    const Sound &s = st->sounds[k];
                    line.ghosts.push_back(
                        {music::ticksOf(static_cast<std::uint8_t>(s.duration.ticks())), row(s), s.kind});
                }
            }
            kept = std::move(line);
        }
        return *kept;
    };
    if (cache) cache->dropped.resize(program.size());
    for (const music::DropEvent &d : a.drops) {
        if (d.line < 0 || static_cast<std::size_t>(d.line) >= program.size()) continue;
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
    for (const music::NoteEvent &e : a.notes) {
        if (e.line < 0 || static_cast<std::size_t>(e.line) >= program.size()) continue;
        const auto &st = statementOf(e.line);
        if (!st || st->sounds.empty()) continue;
        const std::size_t pairs = std::min<std::size_t>(st->sounds.size(), music::kMaxPlayBytes / 2);
        const std::size_t k = played[static_cast<std::size_t>(e.line)]++ % pairs;
        firstOfLine.try_emplace(e.line, e.tick);
        const Sound &s = st->sounds[k];
        if (s.kind == Sound::Kind::Rest) continue;
        roll.bars.push_back(
            {e.tick, e.ticks, {refLine(e.line), static_cast<int>(k)}, s.kind == Sound::Kind::Drum, false, row(s)});
    }
    // The notes come in tick order; the ghosts of dropped statements are merged in after them.
    const std::size_t heard = roll.bars.size();
    // A line that only ever is dropped has no note to select: its statement is read for its
    // bars and not kept (a song of 100,000 lines that ZZT mostly drops would keep them all).
    std::optional<Statement> dropped;
    for (const music::DropEvent &d : a.drops) {
        if (d.line < 0 || static_cast<std::size_t>(d.line) >= program.size()) continue;
        const auto at = static_cast<std::size_t>(d.line);
        if (cache && !read[at]) {
            const RollCache::Line &line = ghostsOf(at);
            if (!line.statement) continue;
            firstOfLine.try_emplace(d.line, d.tick);
            std::int64_t t = d.tick;
            int k = 0;
            for (const RollCache::Ghost &g : line.ghosts) {
                if (g.kind != Sound::Kind::Rest)
                    roll.bars.push_back({t,
                                         g.ticks,
                                         {refLine(d.line), k},
                                         g.kind == Sound::Kind::Drum,
                                         true,
                                         static_cast<std::int16_t>(g.row)});
                t += g.ticks;
                ++k;
            }
            continue;
        }
        if (!read[at]) dropped = readStatement(program[at]);
        const auto &st = read[at] ? roll.statements[at] : dropped;
        if (!st) continue;
        firstOfLine.try_emplace(d.line, d.tick);
        std::int64_t t = d.tick;
        for (std::size_t k = 0; k < st->sounds.size() && k < music::kMaxPlayBytes / 2; ++k) {
            const Sound &s = st->sounds[k];
            const int ticks = music::ticksOf(static_cast<std::uint8_t>(s.duration.ticks()));
            if (s.kind != Sound::Kind::Rest)
                roll.bars.push_back(
                    {t, ticks, {refLine(d.line), static_cast<int>(k)}, s.kind == Sound::Kind::Drum, true, row(s)});
            t += ticks;
        }
    }
    const auto byTick = [](const Bar &x, const Bar &y) { return x.tick < y.tick; };
    const auto ghosts = roll.bars.begin() + static_cast<std::ptrdiff_t>(heard);
    if (!std::is_sorted(roll.bars.begin(), ghosts, byTick)) std::stable_sort(roll.bars.begin(), ghosts, byTick);
    // Ghosts are drawn alike whatever their line, so the ones of a tick may go in any order
    // that is the same every time: sorted in place, with no buffer of half their size.
    std::sort(ghosts, roll.bars.end(), [](const Bar &x, const Bar &y) {
        return std::tie(x.tick, x.row, x.ticks, x.drum, x.ref) < std::tie(y.tick, y.row, y.ticks, y.drum, y.ref);
    });
    std::inplace_merge(roll.bars.begin(), ghosts, roll.bars.end(), byTick);
    for (const music::GapEvent &g : a.gaps) roll.gaps.push_back({g.tick, g.ticks});
    for (const auto &[line, tick] : firstOfLine) roll.marks.push_back({tick, refLine(line)});
    std::stable_sort(roll.marks.begin(), roll.marks.end(),
                     [](const LineMark &x, const LineMark &y) { return x.tick < y.tick; });

    // Each note once, where it first sounds: a mark per sound of each line's statement.
    std::vector<std::vector<char>> taken(program.size());
    for (const Bar &b : roll.bars) {
        roll.maxBarTicks = std::max(roll.maxBarTicks, b.ticks);
        roll.endTick = std::max(roll.endTick, b.tick + b.ticks);
        if (!b.drum) {
            roll.lowRow = std::min<int>(roll.lowRow, b.row);
            roll.highRow = std::max<int>(roll.highRow, b.row);
        }
        if (b.ghost) continue;
        const std::size_t line =
            b.ref.line == kCurrentLine ? static_cast<std::size_t>(current) : static_cast<std::size_t>(b.ref.line);
        std::vector<char> &marks = taken[line];
        const auto sound = static_cast<std::size_t>(b.ref.sound);
        if (marks.size() <= sound) marks.resize(std::max(sound + 1, marks.size() * 2), 0);
        if (!marks[sound]) {
            marks[sound] = 1;
            roll.order.push_back(b.ref);
        }
    }
    return roll;
}

} // namespace

RollSong buildRoll(const std::vector<std::string> &codeLines, const std::string &currentLine, int start) {
    music::SimOptions options;
    options.start = start;
    // An empty current line is none (the previewer's songs have only their lines).
    if (currentLine.empty()) return rollOf(codeLines, false, music::analyzeSong(codeLines, options));
    std::vector<std::string> program = codeLines;
    program.push_back(currentLine);
    return rollOf(program, true, music::analyzeSong(program, options));
}

RollSong buildRoll(const std::vector<std::string> &codeLines, const music::SongAnalysis &played) {
    return rollOf(codeLines, false, played);
}

RollSong buildRoll(const std::vector<std::string> &program, const music::SongAnalysis &played, RollSong &&earlier,
                   int unchangedBelow, RollCache *cache) {
    return rollOf(program, true, played, &earlier, unchangedBelow, cache);
}

void RollCache::keepBelow(int first, std::size_t lines) {
    const auto keep = std::min(static_cast<std::size_t>(std::max(first, 0)), dropped.size());
    dropped.resize(keep);
    dropped.resize(lines);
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
        const int p = sound.pitch();
        const int octave = p >= 0 ? p / 12 : -1;
        what = noteName(p) + " octave " + std::to_string(octave);
    }
    return what + ", " + durationName(sound.duration) + ", " +
           (line == kCurrentLine ? std::string("current line") : "line " + std::to_string(line));
}

} // namespace cbx::roll
