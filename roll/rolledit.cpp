#include "roll/rolledit.h"

#include "editor/editor.h"
#include "editor/transpose.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace cbx::roll {

namespace {
const char *kNothing = " Nothing changed.";

struct Item {
    Sound sound;
    int from = -1;     // its index in the statement before the edit; -1 for a new sound
    bool pick = false; // selected afterwards
};

// One line being rewritten.
struct Touched {
    std::string line;
    Statement statement;
    std::vector<Item> items;
};

std::string whereOf(int line) { return line == kCurrentLine ? "The current line" : "Line " + std::to_string(line); }

const std::string &lineText(const Editor &e, int line) {
    return line == kCurrentLine ? e.currentLine() : e.document().line(line);
}

bool validLine(const Editor &e, int line) { return line == kCurrentLine || (line >= 0 && line < e.document().count()); }

// The sound's text at octave `octave` (which it updates).
std::string soundText(const Sound &s, int &octave) {
    switch (s.kind) {
    case Sound::Kind::Rest: return "x";
    case Sound::Kind::Drum: return std::string(1, static_cast<char>('0' + s.drum));
    case Sound::Kind::Note: break;
    }
    std::string t(static_cast<std::size_t>(std::abs(s.octave - octave)), s.octave < octave ? '-' : '+');
    octave = s.octave;
    return t + s.spelling;
}

// The pieces of a statement: the first keeps the line's head, the others are #PLAY lines.
// Each piece starts again at octave 3 and duration T, so it writes what it needs of both.
std::vector<std::string> writePieces(const std::string &head, const std::vector<Item> &items, std::size_t room,
                                     std::vector<std::pair<std::size_t, std::size_t>> &placeOf, bool split) {
    std::vector<std::string> pieces;
    placeOf.assign(items.size(), {0, 0});
    std::string text = head;
    int octave = 3, count = 0;
    Duration duration;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Sound &s = items[i].sound;
        auto piece = [&](int &oct, const Duration &dur) {
            std::string t = dur == s.duration ? std::string() : s.duration.text();
            return t + soundText(s, oct);
        };
        int oct = octave;
        std::string add = piece(oct, duration);
        if (split && count > 0 && text.size() + add.size() > room) {
            pieces.push_back(text);
            text = kFreshLine;
            octave = 3;
            duration = Duration{};
            count = 0;
            oct = octave;
            add = piece(oct, duration);
        }
        text += add;
        octave = oct;
        duration = s.duration;
        placeOf[i] = {pieces.size(), static_cast<std::size_t>(count++)};
    }
    pieces.push_back(text);
    return pieces;
}

// The line up to its notes, with the blank after PLAY (one is put in when there is none,
// or the notes would join the word).
std::string headOf(const Touched &t) {
    std::size_t end = t.statement.argumentAt;
    while (end < t.line.size() && t.line[end] == ' ') ++end;
    std::string head = t.line.substr(0, end);
    if (end == t.statement.argumentAt) head += ' ';
    return head;
}

EditOutcome refused(std::string why) {
    EditOutcome out;
    out.refusal = std::move(why);
    return out;
}

struct Sounded {
    std::vector<std::tuple<std::int64_t, int, int>> notes;
    std::size_t drops = 0;
    bool operator==(const Sounded &) const = default;
};
Sounded sounded(const std::vector<std::string> &program, int start) {
    music::SimOptions o;
    o.start = start;
    const music::SongAnalysis a = music::analyzeSong(program, o);
    Sounded s;
    for (const auto &n : a.notes) s.notes.emplace_back(n.tick, n.ticks, n.note);
    s.drops = a.drops.size();
    return s;
}

// Runs an edit: `change` gets each touched line's sounds and edits them. Lines are written
// back, split where they outgrow the room, and the edit is refused where that is not exact.
EditOutcome rewrite(const Editor &editor, const std::set<int> &lines, EditContext context,
                    const std::function<std::optional<std::string>(std::map<int, Touched> &)> &change,
                    std::optional<NoteRef> follow = std::nullopt) {
    EditOutcome out;
    std::map<int, Touched> touched;
    for (int line : lines) {
        if (!validLine(editor, line)) return refused(std::string("That note is no longer in the song.") + kNothing);
        const std::string &text = lineText(editor, line);
        auto st = readStatement(text);
        if (!st) return refused(whereOf(line) + " holds no #PLAY statement." + kNothing);
        if (!st->plain) return refused(whereOf(line) + " plays its notes behind #if: edit it in the list." + kNothing);
        Touched t{text, *st, {}};
        for (std::size_t i = 0; i < st->sounds.size(); ++i)
            t.items.push_back({st->sounds[i], static_cast<int>(i), false});
        touched.emplace(line, std::move(t));
    }
    if (auto refusal = change(touched)) return refused(*refusal + kNothing);

    // The new text of each line, and where each sound went.
    struct Written {
        std::vector<std::string> pieces;
        std::vector<std::pair<std::size_t, std::size_t>> placeOf;
        bool split = false;
    };
    std::map<int, Written> written;
    bool anySplit = false;
    for (auto &[line, t] : touched) {
        Written w;
        const std::string head = headOf(t);
        w.pieces = writePieces(head, t.items, kLineRoom, w.placeOf, false);
        if (w.pieces.front().size() > kLineRoom && w.pieces.front().size() > t.line.size()) {
            w.pieces = writePieces(head, t.items, kLineRoom, w.placeOf, true);
            w.split = w.pieces.size() > 1;
            anySplit = anySplit || w.split;
        }
        for (const std::string &p : w.pieces)
            if (p.size() > kLineRoom && p.size() > t.line.size())
                return refused(whereOf(line) + " would grow past " + std::to_string(kLineRoom) +
                               " characters and cannot be split." + kNothing);
        written.emplace(line, std::move(w));
    }

    // A code line left without sounds goes; the current line goes back to a fresh one.
    auto programOf = [&](bool splitForm) {
        std::vector<std::string> program;
        auto put = [&](int line, const std::string &text) {
            const auto it = written.find(line);
            if (it == written.end()) return program.push_back(text);
            const Touched &t = touched.at(line);
            if (t.items.empty() && line != kCurrentLine) return;
            if (splitForm) {
                for (const auto &p : it->second.pieces) program.push_back(p);
            } else {
                std::vector<std::pair<std::size_t, std::size_t>> ignore;
                program.push_back(writePieces(headOf(t), t.items, kLineRoom, ignore, false).front());
            }
        };
        for (int i = 0; i < editor.document().count(); ++i) put(i, editor.document().line(i));
        put(kCurrentLine, editor.currentLine());
        return program;
    };
    if (anySplit && sounded(programOf(false), context.start) != sounded(programOf(true), context.start)) {
        for (const auto &[line, w] : written)
            if (w.split)
                return refused(whereOf(line) + " would have to be split to stay within " + std::to_string(kLineRoom) +
                               " characters, and ZZT would play the split lines differently." + kNothing);
    }

    // Where every line goes: lines are added below a split one, a line left empty goes.
    std::map<int, int> newFirst; // old code-list row -> new row
    int shift = 0;
    for (int i = 0; i < editor.document().count(); ++i) {
        newFirst[i] = i + shift;
        if (const auto it = written.find(i); it != written.end()) {
            const int pieces = touched.at(i).items.empty() ? 0 : static_cast<int>(it->second.pieces.size());
            shift += pieces - 1;
        }
    }
    const int appendedAt = editor.document().count() + shift; // the current line's extra pieces go here
    auto placeOfRef = [&](int line, std::size_t piece, std::size_t index) -> NoteRef {
        if (line == kCurrentLine) {
            const std::size_t last = written.at(kCurrentLine).pieces.size() - 1;
            if (piece == last) return {kCurrentLine, static_cast<int>(index)};
            return {appendedAt + static_cast<int>(piece), static_cast<int>(index)};
        }
        return {newFirst.at(line) + static_cast<int>(piece), static_cast<int>(index)};
    };
    auto remap = [&](const NoteRef &r) -> std::optional<NoteRef> {
        const auto it = touched.find(r.line);
        if (it == touched.end()) {
            if (r.line == kCurrentLine) return r;
            const auto nf = newFirst.find(r.line);
            if (nf == newFirst.end()) return std::nullopt;
            return NoteRef{nf->second, r.sound};
        }
        const auto &items = it->second.items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].from == r.sound) {
                const auto [piece, index] = written.at(r.line).placeOf[i];
                return placeOfRef(r.line, piece, index);
            }
        return std::nullopt;
    };
    for (const auto &[line, t] : touched)
        for (std::size_t i = 0; i < t.items.size(); ++i)
            if (t.items[i].pick) {
                const auto [piece, index] = written.at(line).placeOf[i];
                out.selection.push_back(placeOfRef(line, piece, index));
            }
    if (follow)
        if (auto r = remap(*follow)) out.selection = {*r};

    // The edit itself: what each touched line becomes, put in place from the bottom up, so
    // rows still to come do not move.
    struct Put {
        int line;
        bool drop;
        std::vector<std::string> pieces;
    };
    std::vector<Put> puts;
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        if (it->first != kCurrentLine)
            puts.push_back({it->first, touched.at(it->first).items.empty(), std::move(it->second.pieces)});
    std::optional<Put> current;
    int octave = 3;
    if (const auto it = written.find(kCurrentLine); it != written.end()) {
        const Touched &t = touched.at(kCurrentLine);
        // The line builder goes on from the octave the line ends in.
        for (std::size_t i = 0; i < t.items.size(); ++i)
            if (it->second.placeOf[i].first + 1 == it->second.pieces.size() &&
                t.items[i].sound.kind == Sound::Kind::Note)
                octave = t.items[i].sound.octave;
        current = Put{kCurrentLine, t.items.empty(), it->second.pieces};
    }
    const Editor *composer = &editor;
    out.change = [puts = std::move(puts), current = std::move(current), octave, composer](SongWriter &w) {
        for (const Put &p : puts) {
            if (p.drop) {
                w.remove(p.line);
                continue;
            }
            w.replace(p.line, p.pieces.front());
            for (std::size_t k = 1; k < p.pieces.size(); ++k) w.insert(p.line + static_cast<int>(k), p.pieces[k]);
        }
        if (!current) return;
        for (std::size_t k = 0; k + 1 < current->pieces.size(); ++k) w.append(current->pieces[k]);
        if (current->drop) {
            w.setCurrentLine(composer->freshLine());
            w.setLineOctave(3);
        } else {
            w.setCurrentLine(current->pieces.back());
            w.setLineOctave(static_cast<std::int16_t>(octave));
        }
    };
    return out;
}

std::set<int> linesOf(const std::vector<NoteRef> &notes) {
    std::set<int> lines;
    for (const NoteRef &r : notes) lines.insert(r.line);
    return lines;
}

bool chosen(const std::vector<NoteRef> &notes, int line, int from) {
    return std::find(notes.begin(), notes.end(), NoteRef{line, from}) != notes.end();
}

// The rests right after a note: the tempo rests the line builder writes with it.
std::size_t restsAfter(const std::vector<Item> &items, std::size_t i) {
    std::size_t n = 0;
    while (i + 1 + n < items.size() && items[i + 1 + n].sound.kind == Sound::Kind::Rest) ++n;
    return n;
}

// Changes the durations of the chosen notes and their tempo rests.
EditOutcome changeDurations(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context,
                            const std::function<void(Duration &)> &change) {
    return rewrite(editor, linesOf(notes), context, [&](std::map<int, Touched> &touched) -> std::optional<std::string> {
        for (auto &[line, t] : touched)
            for (std::size_t i = 0; i < t.items.size(); ++i) {
                if (t.items[i].sound.kind == Sound::Kind::Rest || !chosen(notes, line, t.items[i].from)) continue;
                t.items[i].pick = true;
                const std::size_t rests = restsAfter(t.items, i);
                for (std::size_t k = 0; k <= rests; ++k) change(t.items[i + k].sound.duration);
                i += rests;
            }
        return std::nullopt;
    });
}
} // namespace

EditOutcome shiftPitch(const Editor &editor, const std::vector<NoteRef> &notes, int semitones, EditContext context) {
    return rewrite(editor, linesOf(notes), context, [&](std::map<int, Touched> &touched) -> std::optional<std::string> {
        for (auto &[line, t] : touched)
            for (Item &item : t.items) {
                if (!chosen(notes, line, item.from)) continue;
                item.pick = true;
                Sound &s = item.sound;
                if (s.kind != Sound::Kind::Note) continue;
                const int moved = s.pitch() + semitones;
                const int octave = moved < 0 ? -1 : moved / 12;
                if (octave < kLowestOctave || octave > kHighestOctave)
                    return "The note " + noteName(s.pitch()) + std::to_string(s.pitch() / 12) + " would go to octave " +
                           std::to_string(octave) + ", outside ZZT's octaves 1 to 6.";
                s.octave = octave;
                s.tone = moved % 12;
                s.spelling = music::kToneNames[s.tone];
            }
        return std::nullopt;
    });
}

EditOutcome setDuration(const Editor &editor, const std::vector<NoteRef> &notes, char letter, EditContext context) {
    return changeDurations(editor, notes, context, [letter](Duration &d) { d = Duration{letter, {}}; });
}

EditOutcome toggleDot(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context) {
    return changeDurations(editor, notes, context, [](Duration &d) {
        if (d.dotted())
            std::erase(d.marks, '.');
        else
            d.marks += '.';
    });
}

EditOutcome toggleTriplet(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context) {
    return changeDurations(editor, notes, context, [](Duration &d) {
        if (d.triplet())
            std::erase(d.marks, '3');
        else
            d.marks += '3';
    });
}

EditOutcome deleteNotes(const Editor &editor, const std::vector<NoteRef> &notes, std::optional<NoteRef> follow,
                        EditContext context) {
    return rewrite(
        editor, linesOf(notes), context,
        [&](std::map<int, Touched> &touched) -> std::optional<std::string> {
            for (auto &[line, t] : touched) {
                std::vector<Item> kept;
                for (std::size_t i = 0; i < t.items.size(); ++i) {
                    if (t.items[i].sound.kind != Sound::Kind::Rest && chosen(notes, line, t.items[i].from)) {
                        i += restsAfter(t.items, i);
                        continue;
                    }
                    kept.push_back(t.items[i]);
                }
                t.items = std::move(kept);
            }
            return std::nullopt;
        },
        follow);
}

EditOutcome insertSounds(const Editor &editor, InsertPlace where, const std::vector<Sound> &sounds,
                         EditContext context) {
    return rewrite(
        editor, {where.ref.line}, context, [&](std::map<int, Touched> &touched) -> std::optional<std::string> {
            auto &items = touched.begin()->second.items;
            std::size_t at = items.size();
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].from == where.ref.sound) {
                    at =
                        where.after ? i + 1 + (items[i].sound.kind == Sound::Kind::Rest ? 0 : restsAfter(items, i)) : i;
                    break;
                }
            std::vector<Item> added;
            for (const Sound &s : sounds) added.push_back({s, -1, s.kind != Sound::Kind::Rest});
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
            return std::nullopt;
        });
}

std::vector<Sound> copySounds(const Editor &editor, const std::vector<NoteRef> &notes) {
    std::vector<Sound> out;
    std::vector<NoteRef> sorted = notes;
    // In the song's order of lines: the code list, then the current line.
    std::sort(sorted.begin(), sorted.end(), [](const NoteRef &a, const NoteRef &b) {
        auto key = [](const NoteRef &r) { return std::pair(r.line == kCurrentLine ? INT32_MAX : r.line, r.sound); };
        return key(a) < key(b);
    });
    for (const NoteRef &r : sorted) {
        if (!validLine(editor, r.line)) continue;
        const auto st = readStatement(lineText(editor, r.line));
        if (!st || r.sound < 0 || static_cast<std::size_t>(r.sound) >= st->sounds.size()) continue;
        const auto &sounds = st->sounds;
        std::size_t i = static_cast<std::size_t>(r.sound);
        if (sounds[i].kind == Sound::Kind::Rest) continue;
        out.push_back(sounds[i]);
        while (++i < sounds.size() && sounds[i].kind == Sound::Kind::Rest) out.push_back(sounds[i]);
    }
    return out;
}

Duration currentDuration(const Editor &editor) {
    Duration d;
    const std::string &line = editor.currentLine();
    const auto st = findPlayStatement(line);
    for (std::size_t i = st ? st->argumentAt : line.size(); i < line.size(); ++i) {
        const char c = static_cast<char>(line[i] >= 'a' && line[i] <= 'z' ? line[i] - 32 : line[i]);
        if (c == 'T' || c == 'S' || c == 'I' || c == 'Q' || c == 'H' || c == 'W')
            d = {c, {}};
        else if (c == '.' || c == '3')
            d.marks += c;
    }
    return d;
}

namespace {
std::vector<Sound> withRests(const Editor &editor, Sound s) {
    s.duration = currentDuration(editor);
    std::vector<Sound> out{s};
    const int rests = editor.state.autoRests == kTrue ? std::max<int>(editor.state.tempo, 0) : 0;
    Sound rest;
    rest.kind = Sound::Kind::Rest;
    rest.duration = s.duration;
    for (int i = 0; i < rests; ++i) out.push_back(rest);
    return out;
}
} // namespace

std::vector<Sound> keyNote(const Editor &editor, int pitch) {
    Sound s;
    s.octave = std::clamp(pitch / 12, kLowestOctave, kHighestOctave);
    s.tone = ((pitch % 12) + 12) % 12;
    s.spelling = music::kToneNames[s.tone];
    return withRests(editor, s);
}

std::vector<Sound> drumNote(const Editor &editor, int drum) {
    Sound s;
    s.kind = Sound::Kind::Drum;
    s.drum = drum == 3 ? 2 : std::clamp(drum, 0, 9); // '3' is the triplet, no drum
    return withRests(editor, s);
}

InsertPlace endOfSong(const Editor &editor) {
    const auto st = readStatement(editor.currentLine());
    return {{kCurrentLine, st ? static_cast<int>(st->sounds.size()) : 0}, true};
}

} // namespace cbx::roll

namespace cbx::roll {

bool apply(Editor &editor, const EditOutcome &outcome, std::string_view name) {
    if (outcome.refusal || !outcome.change) return false;
    return editor.document().edit(name, outcome.change);
}

} // namespace cbx::roll
