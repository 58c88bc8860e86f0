/*
 * Turns edits of chosen notes into new #PLAY lines and tells beforehand whether ZZT would play
 * them as asked. Each public edit hands rewrite() the lines it touches and a function that alters
 * their sounds; rewrite() parses the lines, runs that function, writes the text again, tries the
 * result in the music engine and gives back either a refusal or a deferred change with the new
 * selection. Nothing in the song moves until apply() runs that change as one document edit. Notes
 * are named by line and index, with kCurrentLine standing for the line still being composed, which
 * lies after the code list.
 */
#include "roll/rolledit.h"

#include "editor/editor.h"
#include "editor/transpose.h"
#include "zzt/music/pitch.h"
#include "zzt/music/playparser.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace cbx::roll {

namespace {
// Closes the refusals rewrite() makes, and is added there to the reason an edit function returns,
// so those functions give their reason without it.
const char *kNothing = " Nothing changed.";

// A sound on its way through an edit. Because `from` survives reordering and removal of its
// neighbours, the choice, the check for changed durations and the new selection can still tell
// which sound it was.
struct Item {
    Sound sound;
    int from = -1;     // its index in the statement before the edit; -1 for a new sound
    bool pick = false; // selected afterwards
};

// One line being rewritten.
struct Touched {
    std::string line;
    // The parse of `line` as it was before the edit. It must stay as it is: Item::from indexes its
    // sounds, and headOf() cuts `line` at its offsets.
    Statement statement;
    // The part an edit function changes; left empty, it makes the line go.
    std::vector<Item> items;
};

std::string whereOf(int line) { return line == kCurrentLine ? "The current line" : "Line " + std::to_string(line); }

// Gives a reference into the editor, with no check of its own: validLine() has to come first for a
// line taken from a note reference.
const std::string &lineText(const Editor &e, int line) {
    return line == kCurrentLine ? e.currentLine() : e.document().line(line);
}

bool validLine(const Editor &e, int line) { return line == kCurrentLine || (line >= 0 && line < e.document().count()); }

// The sound's text at octave `octave` (which it updates).
std::string soundText(const Sound &s, int &octave) {
    // Rests and drums return before `octave` is touched, so the shifts of a later note still count
    // from the last note written.
    switch (s.kind) {
    case Sound::Kind::Rest: return "x";
    case Sound::Kind::Drum: return std::string(1, static_cast<char>('0' + s.drum));
    case Sound::Kind::Note: break;
    }
    // One sign for each octave between the two: from 3 to 5 gives "++", from 5 to 3 "--", and the
    // same octave none at all.
    std::string t(static_cast<std::size_t>(std::abs(s.octave - octave)), s.octave < octave ? '-' : '+');
    octave = s.octave;
    return t + s.spelling;
}

// The pieces of a statement: the first keeps the line's head, the others are #PLAY lines.
// Each piece starts again at octave 3 and duration T, so it writes what it needs of both.
std::vector<std::string> writePieces(const std::string &head, const std::vector<Item> &items, std::size_t room,
                                     std::vector<std::pair<std::size_t, std::size_t>> &placeOf, bool split) {
    std::vector<std::string> pieces;
    // For each item, the piece it landed in and its index among that piece's sounds; rewrite()
    // builds the new note references from these. Without `split` the piece is 0 for all.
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
        // Measured on a copy of the octave, since the text a sound needs depends on the piece it
        // ends up in. After a Q note in octave 4, a Q note C in octave 5 costs "+C"; as the first
        // of a new piece it costs "Q++C", so it is worked out again after a split.
        int oct = octave;
        std::string add = piece(oct, duration);
        // A piece takes at least one sound even when that overflows the room, or the loop could
        // leave pieces without notes; rewrite() checks the sizes afterwards.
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
    // Also reached with no items, so there is always a first piece, holding just the head.
    pieces.push_back(text);
    return pieces;
}

// The line up to its notes, with the blank after PLAY (one is put in when there is none,
// or the notes would join the word).
std::string headOf(const Touched &t) {
    // Blanks that already stand before the notes are kept as they are, however many.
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

// What a program sounds like, for comparing two ways of writing it: the start tick, length and
// pitch of each note, and how many drops the analysis counts.
struct Sounded {
    std::vector<std::tuple<std::int64_t, int, int>> notes;
    std::size_t drops = 0;
    bool operator==(const Sounded &) const = default;
};
// Both programs of a comparison need the same `start`, as the ticks come from an analysis begun
// there.
Sounded sounded(const std::vector<std::string> &program, int start) {
    music::SimOptions o;
    o.start = start;
    const music::SongAnalysis a = music::analyzeSong(program, o);
    Sounded s;
    for (const auto &n : a.notes) s.notes.emplace_back(n.tick, n.ticks, n.note);
    s.drops = a.drops.size();
    return s;
}

// Goes by the first letter alone: "eighth" gets "an", all else "a".
std::string withArticle(const std::string &name) { return (name[0] == 'e' ? "an " : "a ") + name; }

// The engine's ticks for a duration written alone before a note.
int engineTicks(const Duration &d) {
    // The note C is there only to give the duration something to act on. When the parser yields no
    // pair the answer is 0.
    const music::ParsedPlay p = music::parsePlay(d.text() + "C");
    return p.pairs.empty() ? 0 : music::ticksOf(p.pairs.front().duration);
}

// A duration ZZT does not play as asked: its count wraps to 256 ticks, or a dot or a
// triplet that leaves the length as it was. Read from the notes as the engine plays them.
std::optional<std::string> unplayable(const RollSong &song, const std::vector<std::pair<NoteRef, Duration>> &asked) {
    // Each asked duration is looked up among the roll's bars by its reference, so the references
    // must be those of the song after the edit, the one `song` was built from.
    for (const auto &[ref, duration] : asked) {
        // The length in ticks by plain arithmetic, with fractions kept: a dotted Q is 8 * 1.5 =
        // 12, a triplet Q 8 / 3 = 2.67, and Q with both 8 * 1.5 / 3 = 4.
        double want = 0;
        switch (duration.letter) {
        case 'S': want = 2; break;
        case 'I': want = 4; break;
        case 'Q': want = 8; break;
        case 'H': want = 16; break;
        case 'W': want = 32; break;
        default: want = 1; break;
        }
        for (char m : duration.marks) want = m == '.' ? want * 1.5 : want / 3;
        for (const Bar &b : song.bars) {
            if (b.ghost || b.ref != ref) continue;
            const std::string name = withArticle(durationName(duration));
            // Rounding by less than one tick is let through: 2.67 may play as 2 or 3. A triplet T
            // wants 0.33 ticks, so a count wrapped to 256 is far outside.
            if (b.ticks >= want + 1 || b.ticks <= want - 1)
                return "ZZT cannot play " + name + ": it would last " + std::to_string(b.ticks) + " ticks, about " +
                       std::to_string(std::lround(music::tickToSeconds(b.ticks))) + " seconds.";
            // Catches what the tolerance above lets pass: a dotted T wants 1.5 ticks, and if it
            // plays for 1 it is no longer than a plain T. Just the last mark is taken off, so with
            // two marks the comparison is against the duration with the first alone.
            if (!duration.marks.empty()) {
                Duration plain = duration;
                plain.marks.pop_back();
                if (engineTicks(plain) == b.ticks)
                    return "ZZT plays " + name + " as long as " + withArticle(durationName(plain)) + ".";
            }
            break;
        }
    }
    return std::nullopt;
}

// Runs an edit: `change` gets each touched line's sounds and edits them. Lines are written
// back, split where they outgrow the room, and the edit is refused where that is not exact.
EditOutcome rewrite(const Editor &editor, const std::set<int> &lines, EditContext context,
                    const std::function<std::optional<std::string>(std::map<int, Touched> &)> &change,
                    std::optional<NoteRef> follow = std::nullopt) {
    EditOutcome out;
    std::map<int, Touched> touched;
    // All lines are read and checked before `change` sees the first of them, so one unusable line
    // refuses the whole edit.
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
    // The function may add, drop or alter items freely; a returned text means refusal.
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
        // First written whole. A split is tried only when the line is past the room and also
        // longer than before, so a line that was already too long can still be edited as long as
        // it does not grow.
        w.pieces = writePieces(head, t.items, kLineRoom, w.placeOf, false);
        if (w.pieces.front().size() > kLineRoom && w.pieces.front().size() > t.line.size()) {
            w.pieces = writePieces(head, t.items, kLineRoom, w.placeOf, true);
            w.split = w.pieces.size() > 1;
            anySplit = anySplit || w.split;
        }
        // A split cannot help when the head with a single sound, or one sound on its own line, is
        // too long already.
        for (const std::string &p : w.pieces)
            if (p.size() > kLineRoom && p.size() > t.line.size())
                return refused(whereOf(line) + " would grow past " + std::to_string(kLineRoom) +
                               " characters and cannot be split." + kNothing);
        written.emplace(line, std::move(w));
    }

    // A code line left without sounds goes; the current line goes back to a fresh one.
    auto programOf = [&](bool splitForm) {
        // The song as text after the edit: the code list in order, the current line last. With
        // splitForm false each touched line is written whole, however long, which gives the sound
        // the split must match.
        std::vector<std::string> program;
        auto put = [&](int line, const std::string &text) {
            const auto it = written.find(line);
            if (it == written.end()) return program.push_back(text);
            const Touched &t = touched.at(line);
            // The current line is put in even without sounds, so the last line of the program is
            // always the current one; the check of durations relies on that when it takes it off
            // the end.
            if (t.items.empty() && line != kCurrentLine) return;
            if (splitForm) {
                for (const auto &p : it->second.pieces) program.push_back(p);
            } else {
                // The places of this unsplit form are thrown away; those kept in `written` belong
                // to the pieces that will really be put in.
                std::vector<std::pair<std::size_t, std::size_t>> ignore;
                program.push_back(writePieces(headOf(t), t.items, kLineRoom, ignore, false).front());
            }
        };
        for (int i = 0; i < editor.document().count(); ++i) put(i, editor.document().line(i));
        put(kCurrentLine, editor.currentLine());
        return program;
    };
    // Splitting is allowed only if the engine plays the same notes at the same ticks, with as many
    // drops, as it would for the overlong line. The simulation is run only when some line was
    // split.
    if (anySplit && sounded(programOf(false), context.start) != sounded(programOf(true), context.start)) {
        for (const auto &[line, w] : written)
            if (w.split)
                return refused(whereOf(line) + " would have to be split to stay within " + std::to_string(kLineRoom) +
                               " characters, and ZZT would play the split lines differently." + kNothing);
    }

    // Where every line goes: lines are added below a split one, a line left empty goes.
    // (The check of durations below reads these places too.)
    std::map<int, int> newFirst; // old code-list row -> new row
    // How far rows have moved so far. A line split in three adds 2, one left empty takes away 1:
    // with row 1 split in three, old row 2 becomes row 4.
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
            // The last piece stays the current line and the ones before it join the code list.
            // With three pieces and appendedAt 10, pieces 0 and 1 become rows 10 and 11.
            const std::size_t last = written.at(kCurrentLine).pieces.size() - 1;
            if (piece == last) return {kCurrentLine, static_cast<int>(index)};
            return {appendedAt + static_cast<int>(piece), static_cast<int>(index)};
        }
        return {newFirst.at(line) + static_cast<int>(piece), static_cast<int>(index)};
    };
    // Takes a reference from before the edit to its place after it. On an untouched line only the
    // row can change; on a touched one the sound is found by its old index, and a deleted sound
    // gives nothing.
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
    // The followed note, if it is still there, replaces the picked ones as the selection.
    if (follow)
        if (auto r = remap(*follow)) out.selection = {*r};

    // Every duration the edit writes, as the engine then plays it.
    std::vector<std::pair<NoteRef, Duration>> asked;
    // Only new sounds and changed durations are asked about, so a duration that already played
    // oddly does not block an unrelated edit such as a transposition. Rests are not checked.
    for (const auto &[line, t] : touched)
        for (std::size_t i = 0; i < t.items.size(); ++i) {
            const Item &item = t.items[i];
            const bool changed = item.from < 0 || item.sound.duration !=
                                                      t.statement.sounds[static_cast<std::size_t>(item.from)].duration;
            if (!changed || item.sound.kind == Sound::Kind::Rest) continue;
            const auto [piece, index] = written.at(line).placeOf[i];
            asked.emplace_back(placeOfRef(line, piece, index), item.sound.duration);
        }
    if (!asked.empty()) {
        // The split form, because placeOfRef() counts rows by its pieces. The last line is taken
        // off, as buildRoll() wants the current line apart from the code list.
        std::vector<std::string> program = programOf(true);
        const std::string current = program.back();
        program.pop_back();
        if (auto refusal = unplayable(buildRoll(program, current, context.start), asked))
            return {*refusal + kNothing, {}, {}};
    }

    // The edit itself: what each touched line becomes, put in place from the bottom up, so
    // rows still to come do not move.
    struct Put {
        int line;
        bool drop;
        std::vector<std::string> pieces;
    };
    // The pieces of the code lines are moved out of `written` here, so programOf() must not be
    // called from this point on. Those of the current line are left in place and copied below.
    std::vector<Put> puts;
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        if (it->first != kCurrentLine)
            puts.push_back({it->first, touched.at(it->first).items.empty(), std::move(it->second.pieces)});
    std::optional<Put> current;
    // Stays 3 when the last piece holds no note, matching the octave a piece starts in. Otherwise
    // the last note in that piece decides; notes in earlier pieces do not count, as those become
    // lines of their own.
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
    // The change keeps a pointer to the editor and row numbers taken now. The editor must outlive
    // the outcome, and the change must run before anything else alters the song.
    const Editor *composer = &editor;
    out.change = [puts = std::move(puts), current = std::move(current), octave, composer](SongWriter &w) {
        for (const Put &p : puts) {
            if (p.drop) {
                w.remove(p.line);
                continue;
            }
            w.replace(p.line, p.pieces.front());
            // The first piece takes the line's row and the others go in right below, in order:
            // three pieces at row 4 fill rows 4, 5 and 6.
            for (std::size_t k = 1; k < p.pieces.size(); ++k) w.insert(p.line + static_cast<int>(k), p.pieces[k]);
        }
        if (!current) return;
        // Runs after the code list is done, so these rows land at the end, where appendedAt placed
        // them.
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

// A set, so a line with several chosen notes is parsed and written once, with all its changes
// together.
std::set<int> linesOf(const std::vector<NoteRef> &notes) {
    std::set<int> lines;
    for (const NoteRef &r : notes) lines.insert(r.line);
    return lines;
}

// Goes by the index before the edit, which is why callers pass Item::from and not the item's place
// in the list.
bool chosen(const std::vector<NoteRef> &notes, int line, int from) {
    return std::find(notes.begin(), notes.end(), NoteRef{line, from}) != notes.end();
}

// The rests right after a note: the tempo rests the line builder writes with it.
std::size_t restsAfter(const std::vector<Item> &items, std::size_t i) {
    // Counts up to the next note or drum or the end of the line; for C x x D, 2 from C and 0 from
    // D.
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
                // A chosen rest is passed over here; it changes along with the note it follows.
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
                // Chosen drums and rests have no pitch to move, but they stay selected.
                if (s.kind != Sound::Kind::Note) continue;
                const int moved = s.pitch() + semitones;
                // Whole-number division would turn -1 / 12 into 0, hence the separate case below
                // zero. Upwards, pitch 59 (octave 4, tone 11) plus 1 is 60: octave 5, tone 0. One
                // note out of range refuses the shift for all of them.
                const int octave = moved < 0 ? -1 : moved / 12;
                if (octave < kLowestOctave || octave > kHighestOctave)
                    return "The note " + noteName(s.pitch()) + std::to_string(s.pitch() / 12) + " would go to octave " +
                           std::to_string(octave) + ", outside ZZT's octaves 1 to 6.";
                s.octave = octave;
                s.tone = moved % 12;
                // The spelling comes from the table, so a moved note loses the way it was written
                // before.
                s.spelling = music::kToneNames[s.tone];
            }
        return std::nullopt;
    });
}

EditOutcome setDuration(const Editor &editor, const std::vector<NoteRef> &notes, char letter, EditContext context) {
    // Marks are cleared too: a dotted Q set to H becomes a plain H.
    return changeDurations(editor, notes, context, [letter](Duration &d) { d = Duration{letter, {}}; });
}

EditOutcome toggleDot(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context) {
    return changeDurations(editor, notes, context, [](Duration &d) {
        // Taking the dot off removes every dot; putting it on adds one after the marks already
        // there, so a triplet stays a triplet.
        if (d.dotted())
            std::erase(d.marks, '.');
        else
            d.marks += '.';
    });
}

EditOutcome toggleTriplet(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context) {
    return changeDurations(editor, notes, context, [](Duration &d) {
        // Works apart from the dot: a dotted Q becomes a dotted triplet Q, and toggled again a
        // dotted Q.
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
                    // A note goes with its tempo rests, which would otherwise be left as a gap. A
                    // rest chosen by itself is kept.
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
            // Used when no sound has the index asked for, as with endOfSong(), which names the one
            // past the last.
            std::size_t at = items.size();
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].from == where.ref.sound) {
                    // After a note means after its tempo rests too: with a note at 2 and rests at
                    // 3 and 4, the sounds go in at 5. After the rest at 3 they go in at 4, between
                    // the rests.
                    at =
                        where.after ? i + 1 + (items[i].sound.kind == Sound::Kind::Rest ? 0 : restsAfter(items, i)) : i;
                    break;
                }
            std::vector<Item> added;
            // The index -1 marks them as new, so their durations are checked; the rests among them
            // are not selected.
            for (const Sound &s : sounds) added.push_back({s, -1, s.kind != Sound::Kind::Rest});
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
            return std::nullopt;
        });
}

namespace {
// A count of 0 stands for 256 ticks, the length it wraps to when played.
int ticksOf(const Duration &d) {
    const int t = d.ticks();
    return t == 0 ? 256 : t;
}

// Runs the chords of the chosen notes: `change` gets each run (notes with their rests) and
// gives what stands in its place, or nothing to leave it. With no run changed the edit is
// refused with `nothing`.
EditOutcome reshapeRuns(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context,
                        const char *nothing,
                        const std::function<std::optional<std::vector<Item>>(const std::vector<Item> &)> &change) {
    return rewrite(editor, linesOf(notes), context, [&](std::map<int, Touched> &touched) -> std::optional<std::string> {
        bool any = false;
        for (auto &[line, t] : touched) {
            std::vector<Item> result, run;
            // Ends the run gathered so far and puts its replacement, or the run itself when
            // `change` gives nothing, into the result. An empty run is not offered to `change`.
            auto flush = [&] {
                if (run.empty()) return;
                std::optional<std::vector<Item>> changed = change(run);
                any = any || changed.has_value();
                const std::vector<Item> &put = changed ? *changed : run;
                result.insert(result.end(), put.begin(), put.end());
                run.clear();
            };
            for (std::size_t i = 0; i < t.items.size(); ++i) {
                // Drums and sounds that were not chosen break a run, as does the end of a line, so
                // a chord never reaches across them.
                if (t.items[i].sound.kind == Sound::Kind::Note && chosen(notes, line, t.items[i].from)) {
                    const std::size_t rests = restsAfter(t.items, i);
                    for (std::size_t k = 0; k <= rests; ++k) run.push_back(t.items[i + k]);
                    i += rests;
                    continue;
                }
                flush();
                result.push_back(t.items[i]);
            }
            // A run that lasts to the end of the line has nothing after it to close it.
            flush();
            t.items = std::move(result);
        }
        // One run changed is enough for the edit to go ahead; the others stay as they were.
        if (!any) return std::string(nothing);
        return std::nullopt;
    });
}

// A run's chord: the first sound of each pitch, lowest first; its time but for the last
// note's tempo rests, and those rests.
struct Chord {
    std::vector<Sound> pitches;
    int ticks = 0;
    std::vector<Item> after;
};
Chord chordOf(const std::vector<Item> &run) {
    Chord c;
    // One past the last sounding note. Rests before it count as the chord's time, those from it on
    // are kept as rests: for two S notes each followed by an S rest, the time is 2 + 2 + 2 = 6
    // ticks and one rest is left over.
    std::size_t tail = run.size();
    while (tail > 0 && run[tail - 1].sound.kind == Sound::Kind::Rest) --tail;
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (i >= tail) {
            c.after.push_back(run[i]);
            continue;
        }
        c.ticks += ticksOf(run[i].sound.duration);
        const Sound &s = run[i].sound;
        if (s.kind == Sound::Kind::Note &&
            std::none_of(c.pitches.begin(), c.pitches.end(), [&](const Sound &p) { return p.pitch() == s.pitch(); }))
            c.pitches.push_back(s);
    }
    std::sort(c.pitches.begin(), c.pitches.end(), [](const Sound &a, const Sound &b) { return a.pitch() < b.pitch(); });
    return c;
}

// The chord's time as one-tick notes going through `cycle`, its rests after.
std::vector<Item> oneTickNotes(const Chord &c, const std::vector<Sound> &cycle) {
    std::vector<Item> out;
    // `cycle` must not be empty, as its size divides here; both callers make sure of two pitches
    // first. The cycle may stop part-way: 7 ticks over C E G end on C.
    for (int k = 0; k < c.ticks; ++k) {
        Sound s = cycle[static_cast<std::size_t>(k) % cycle.size()];
        s.duration = Duration{'T', {}};
        out.push_back({s, -1, true});
    }
    out.insert(out.end(), c.after.begin(), c.after.end());
    return out;
}
} // namespace

EditOutcome makeArpeggio(const Editor &editor, const std::vector<NoteRef> &notes, ArpeggioOrder order,
                         EditContext context) {
    return reshapeRuns(editor, notes, context, "Make arpeggio needs notes of two pitches or more, one after another.",
                       [order](const std::vector<Item> &run) -> std::optional<std::vector<Item>> {
                           const Chord c = chordOf(run);
                           if (c.pitches.size() < 2) return std::nullopt;
                           std::vector<Sound> cycle = c.pitches;
                           if (order == ArpeggioOrder::Down) std::reverse(cycle.begin(), cycle.end());
                           // Back down without repeating either end, since the cycle itself starts
                           // over at the lowest: C E G becomes C E G E. With two pitches nothing
                           // is added.
                           if (order == ArpeggioOrder::UpDown)
                               cycle.insert(cycle.end(), c.pitches.rbegin() + 1, c.pitches.rend() - 1);
                           return oneTickNotes(c, cycle);
                       });
}

EditOutcome alternateNotes(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context) {
    return reshapeRuns(editor, notes, context, "Alternate needs notes of two pitches or more, one after another.",
                       [](const std::vector<Item> &run) -> std::optional<std::vector<Item>> {
                           const Chord c = chordOf(run);
                           if (c.pitches.size() < 2) return std::nullopt;
                           // The highest first, then the lowest; pitches between are left out but
                           // their time still counts. C E G lasting 4 ticks becomes G C G C.
                           return oneTickNotes(c, {c.pitches.back(), c.pitches.front()});
                       });
}

EditOutcome holdAsOneNote(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context) {
    return reshapeRuns(
        editor, notes, context, "The chosen notes hold no arpeggio or repeated note to hold as one note.",
        [](const std::vector<Item> &run) -> std::optional<std::vector<Item>> {
            // The run's notes, each with the rests after it.
            struct Unit {
                std::size_t at, count;
                int pitch, ticks;
            };
            std::vector<Unit> units;
            // A run always starts with a note, since reshapeRuns() puts rests in only behind one,
            // so each unit begins at a note and its pitch can be read.
            for (std::size_t i = 0; i < run.size(); ++i) {
                const std::size_t rests = restsAfter(run, i);
                int ticks = 0;
                for (std::size_t k = 0; k <= rests; ++k) ticks += ticksOf(run[i + k].sound.duration);
                units.push_back({i, rests + 1, run[i].sound.pitch(), ticks});
                i += rests;
            }
            constexpr std::size_t kLongestCycle = 12;
            std::vector<Item> out;
            bool held = false;
            for (std::size_t u = 0; u < units.size();) {
                // The cycle from here that goes on the longest: pitches all different, then
                // the same again, over and over.
                std::size_t bestLength = 1;
                for (std::size_t period = 1; period <= kLongestCycle && u + period <= units.size(); ++period) {
                    bool different = true;
                    for (std::size_t a = 0; a < period && different; ++a)
                        for (std::size_t b = a + 1; b < period; ++b)
                            if (units[u + a].pitch == units[u + b].pitch) different = false;
                    // Longer periods from here would hold the same two equal pitches, so they need
                    // no trying.
                    if (!different) break;
                    std::size_t length = period;
                    // Compares each further note with its place in the first round: C E G C E G C
                    // has period 3 and goes on for 7 notes. C C C is the case of period 1.
                    while (u + length < units.size() && units[u + length].pitch == units[u + length % period].pitch)
                        ++length;
                    // At least one note must come round again, or any row of different pitches
                    // would count as an arpeggio. On a tie the shorter period stands.
                    if (length > period && length > bestLength) bestLength = length;
                }
                if (bestLength == 1) {
                    const Unit &one = units[u];
                    out.insert(out.end(), run.begin() + static_cast<std::ptrdiff_t>(one.at),
                               run.begin() + static_cast<std::ptrdiff_t>(one.at + one.count));
                    ++u;
                    continue;
                }
                held = true;
                // The first note held for the whole time, the last one's rests after it.
                const Unit &last = units[u + bestLength - 1];
                // The whole stretch less the last note's rests, which are written again behind it.
                // Three S notes, each with an S rest, make 12 - 2 = 10 ticks.
                int ticks = 0;
                for (std::size_t k = u; k < u + bestLength; ++k) ticks += units[k].ticks;
                std::vector<Item> rests(run.begin() + static_cast<std::ptrdiff_t>(last.at + 1),
                                        run.begin() + static_cast<std::ptrdiff_t>(last.at + last.count));
                for (const Item &r : rests) ticks -= ticksOf(r.sound.duration);
                Sound first = run[units[u].at].sound;
                // The time may need several durations, each then a note of its own at the same
                // pitch. The first character is the letter, the others its marks.
                for (const auto &[text, length] : durationsFor(ticks)) {
                    (void)length;
                    first.duration = Duration{text[0], text.substr(1)};
                    out.push_back({first, -1, true});
                }
                out.insert(out.end(), rests.begin(), rests.end());
                u += bestLength;
            }
            // Tells reshapeRuns() that this run is unchanged, so the edit is refused if no other
            // run held anything.
            if (!held) return std::nullopt;
            return out;
        });
}

std::vector<Sound> copySounds(const Editor &editor, const std::vector<NoteRef> &notes) {
    std::vector<Sound> out;
    std::vector<NoteRef> sorted = notes;
    // In the song's order of lines: the code list, then the current line.
    std::sort(sorted.begin(), sorted.end(), [](const NoteRef &a, const NoteRef &b) {
        // The current line sorts last whatever the value of kCurrentLine.
        auto key = [](const NoteRef &r) { return std::pair(r.line == kCurrentLine ? INT32_MAX : r.line, r.sound); };
        return key(a) < key(b);
    });
    for (const NoteRef &r : sorted) {
        // References that no longer fit the song are skipped here, not refused as in rewrite().
        if (!validLine(editor, r.line)) continue;
        const auto st = readStatement(lineText(editor, r.line));
        if (!st || r.sound < 0 || static_cast<std::size_t>(r.sound) >= st->sounds.size()) continue;
        const auto &sounds = st->sounds;
        std::size_t i = static_cast<std::size_t>(r.sound);
        // A chosen rest adds nothing by itself; the rests after a chosen note are copied with it,
        // so choosing both does not double them.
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
    // Without a #PLAY statement the loop does not run and the default duration is returned.
    for (std::size_t i = st ? st->argumentAt : line.size(); i < line.size(); ++i) {
        const char c = static_cast<char>(line[i] >= 'a' && line[i] <= 'z' ? line[i] - 32 : line[i]);
        // A letter starts over and drops the marks before it; marks pile up until the next letter,
        // even past notes. "I.CQD" ends in a plain Q, "Q.C3" in a Q with both marks.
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
    // A pitch out of range keeps its tone and moves to the nearest octave allowed: 90 is octave 7,
    // tone 6, and becomes tone 6 of octave 6.
    s.octave = std::clamp(pitch / 12, kLowestOctave, kHighestOctave);
    // The remainder of a negative number is negative, so it is brought back into 0 to 11 before it
    // indexes the table: -1 gives 11.
    s.tone = ((pitch % 12) + 12) % 12;
    s.spelling = music::kToneNames[s.tone];
    return withRests(editor, s);
}

std::vector<Sound> drumNote(const Editor &editor, int drum) {
    Sound s;
    s.kind = Sound::Kind::Drum;
    // The result must be a single digit, because soundText() writes a drum as one character.
    s.drum = drum == 3 ? 2 : std::clamp(drum, 0, 9); // '3' is the triplet, no drum
    return withRests(editor, s);
}

InsertPlace endOfSong(const Editor &editor) {
    const auto st = readStatement(editor.currentLine());
    // An index one past the last sound, which insertSounds() takes as the end. On a current line
    // without a #PLAY statement the index is 0, and the insertion is then refused.
    return {{kCurrentLine, st ? static_cast<int>(st->sounds.size()) : 0}, true};
}

} // namespace cbx::roll

namespace cbx::roll {

// Returns false without touching the document for a refused or empty outcome, otherwise what the
// document's edit returns. The selection in the outcome is left for the caller to set.
bool apply(Editor &editor, const EditOutcome &outcome, std::string_view name) {
    if (outcome.refusal || !outcome.change) return false;
    return editor.document().edit(name, outcome.change);
}

} // namespace cbx::roll
