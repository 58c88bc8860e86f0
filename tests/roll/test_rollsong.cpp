// The roll's bars, drops, gaps and marks against the engine's own events, and what the
// layout makes of them.
#include "roll/rolllayout.h"
#include "roll/rollselection.h"
#include "roll/rollsong.h"
#include "editor/songdocument.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace cbx;
using namespace cbx::roll;

namespace {
std::string many(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The code lines and the line still being typed are kept apart, as buildRoll takes them; the
// analysis wants one program, so the test appends the current line to it.
struct SongCase {
    const char *name;
    std::vector<std::string> lines;
    std::string current;
};

// The order matters: the end of the test below picks "drop" and "gap" by their indexes, 3 and 4.
const SongCase kSongs[] = {
    {"notes", {"@Music", "#PLAY C+C-D#xE", "/i"}, "#PLAY "},
    {"drums and notes", {"@Music", "#PLAY Q0x1C2", "/i"}, "#PLAY "},
    {"current line", {"@Music", "#PLAY CD", "/i/i"}, "#PLAY IEF"},
    // The third statement comes in the same turn and would pass the queue's 254 bytes.
    {"drop", {"@Music", "#PLAY " + many('C', 50), "#PLAY " + many('D', 50), "#PLAY " + many('E', 50), "/i"}, "#PLAY "},
    // The object idles longer than its note lasts: the music stops before the next line.
    {"gap", {"@Music", "#PLAY C", "/i/i/i/i/i/i/i/i", "#PLAY D"}, "#PLAY "},
    {"loop", {"@Music", "#PLAY IC", "/i", "#PLAY ID", "#restart"}, "#PLAY "},
};
} // namespace

// Every sound ZZT plays is a bar at its tick, for its length, on its row; every dropped
// statement's sounds are ghosts from the drop on; gaps and line marks are the engine's.
TEST(RollSong, BarsAreTheEnginesEvents) {
    for (const SongCase &c : kSongs) {
        SCOPED_TRACE(c.name);
        for (int start : {1, 37}) {
            std::vector<std::string> program = c.lines;
            program.push_back(c.current);
            music::SimOptions o;
            o.start = start;
            const music::SongAnalysis a = music::analyzeSong(program, o);
            const RollSong r = buildRoll(c.lines, c.current, start);
            // In the program the current line is simply the last, at index lines.size(), while the
            // roll calls it kCurrentLine. The checks on drops and marks translate between the two.
            const int current = static_cast<int>(c.lines.size());

            std::vector<std::tuple<std::int64_t, int, int, bool>> heard, drawn;
            for (const auto &n : a.notes) {
                if (n.note == music::kRestByte) continue;
                const bool drum = music::isDrum(n.note);
                // A note byte holds the octave in its high four bits and the semitone in the low
                // four, so 0x33 becomes row 3 * 12 + 3 = 39. A drum's row is its number, counted
                // from kDrumByte.
                heard.emplace_back(n.tick, n.ticks,
                                   drum ? n.note - music::kDrumByte : (n.note >> 4) * 12 + (n.note & 15), drum);
            }
            std::size_t ghosts = 0;
            for (const Bar &b : r.bars) {
                if (b.ghost) {
                    ++ghosts;
                    continue;
                }
                drawn.emplace_back(b.tick, b.ticks, b.row, b.drum);
                // A bar holds no text of its own, only a reference, which has to lead back to a
                // sound in the song that is not a rest.
                const Sound *s = r.sound(b.ref);
                ASSERT_NE(s, nullptr);
                EXPECT_NE(s->kind, Sound::Kind::Rest);
            }
            // Compared as sequences, so the bars must also come in the order in which the engine
            // plays the notes.
            EXPECT_EQ(drawn, heard);

            std::size_t dropped = 0;
            // A dropped statement is dropped whole: each of its sounds counts towards the ghosts,
            // and the first ghost of its line stands at the tick of the drop.
            for (const auto &d : a.drops) {
                const auto st = readStatement(program[static_cast<std::size_t>(d.line)]);
                dropped += st->sounds.size();
                const int line = d.line == current ? kCurrentLine : d.line;
                const auto first = std::find_if(r.bars.begin(), r.bars.end(),
                                                [&](const Bar &b) { return b.ghost && b.ref.line == line; });
                ASSERT_NE(first, r.bars.end());
                EXPECT_EQ(first->tick, d.tick);
            }
            EXPECT_EQ(ghosts, dropped);
            ASSERT_EQ(r.gaps.size(), a.gaps.size());
            for (std::size_t i = 0; i < a.gaps.size(); ++i) {
                EXPECT_EQ(r.gaps[i].tick, a.gaps[i].tick);
                EXPECT_EQ(r.gaps[i].ticks, a.gaps[i].ticks);
            }
            for (const LineMark &m : r.marks) {
                const int line = m.line == kCurrentLine ? current : m.line;
                const auto it =
                    std::find_if(a.notes.begin(), a.notes.end(), [&](const auto &n) { return n.line == line; });
                const auto drop =
                    std::find_if(a.drops.begin(), a.drops.end(), [&](const auto &d) { return d.line == line; });
                // The line's first note decides, and a rest counts here because the engine's notes
                // are not filtered. Only a line with no notes at all is marked at its drop.
                const std::int64_t want = it != a.notes.end() ? it->tick : drop->tick;
                EXPECT_EQ(m.tick, want) << "line " << m.line;
            }
        }
    }
    const RollSong drop = buildRoll(kSongs[3].lines, kSongs[3].current, 1);
    EXPECT_TRUE(
        std::any_of(drop.bars.begin(), drop.bars.end(), [](const Bar &b) { return b.ghost && b.ref.line == 3; }));
    EXPECT_FALSE(buildRoll(kSongs[4].lines, kSongs[4].current, 1).gaps.empty());
}

namespace {
// The roll as text: every bar, the notes' order and their text, the lines' marks, gaps and
// the end.
std::string rollText(const RollSong &r) {
    std::string t = "end " + std::to_string(r.endTick) + " widest " + std::to_string(r.maxBarTicks) + " rows " +
                    std::to_string(r.lowRow) + "-" + std::to_string(r.highRow) + "\n";
    for (const Bar &b : r.bars)
        t += std::to_string(b.tick) + " " + std::to_string(b.ticks) + " " + std::to_string(b.ref.line) + ":" +
             std::to_string(b.ref.sound) + (b.ghost ? " ghost" : "") + (b.drum ? " drum " : " row ") +
             std::to_string(b.row) + "\n";
    // A reference that leads to no sound is written as "?", so it shows up as a difference in the
    // text instead of crashing the test.
    for (const NoteRef &n : r.order)
        t += std::to_string(n.line) + ":" + std::to_string(n.sound) + "=" + (r.sound(n) ? r.sound(n)->spelling : "?") +
             " ";
    for (const LineMark &m : r.marks) t += "\n@" + std::to_string(m.tick) + " " + std::to_string(m.line);
    for (const Gap &g : r.gaps) t += "\ngap " + std::to_string(g.tick) + " " + std::to_string(g.ticks);
    return t;
}
} // namespace

// A roll brought up to date from the first changed line on (the analysis resumed there) is
// the roll of the changed song made afresh, and says which of its bars changed first.
TEST(RollSong, AnUpdateFromTheChangedLineIsTheRollMadeAfresh) {
    std::vector<std::string> cutOff = {"@Music"};
    for (int i = 0; cutOff.size() < 400; ++i) cutOff.push_back(i % 3 == 2 ? "/i/i/i/i" : "#PLAY +Cxxx--D#xxxQ+GxxxGG");
    std::vector<std::string> heard = {"@Music"};
    for (int i = 0; i < 40; ++i) heard.insert(heard.end(), {"#play icdefg", "/i/i/i"});
    // Here control jumps about, so a changed line can matter to lines far from it. The new label
    // goes in at 0.4 of 18 lines, index 7, ahead of the song's own ":again", which moves from 12
    // to 13.
    const std::vector<std::string> jumps = {
        "@Music",   "#play qcde",  "/i/i", "#send part", "#play e",  ":part",    "#play ggg", "/i", "#if x #play a",
        "#play hc", "#send again", "/i/i", ":again",     "#play wc", "/i/i/i/i", "#play qd",  "/i", "#restart"};
    const std::vector<std::string> drops = {
        "@Music", "#PLAY " + many('C', 50), "#PLAY " + many('D', 50), "#PLAY " + many('E', 50), "/i", "#PLAY 0x1C2",
        "/i/i",   "#PLAY " + many('F', 50)};
    using K = SongChange::Line::Kind;
    // One edit, placed by a share of the song's length so that the same list serves songs from 8
    // to 400 lines long.
    struct Change {
        const char *name;
        K kind;       // Replaced, Inserted, Removed; Reset: the current line alone
        double where; // of the code lines
        std::string text;
    };
    const Change changes[] = {
        {"the current line", K::Reset, 0, "#PLAY IEF"},
        {"a note near the top", K::Replaced, 0.1, "#PLAY SC+D-E"},
        {"a note halfway", K::Replaced, 0.5, "#play qa"},
        {"a line inserted", K::Inserted, 0.3, "#PLAY H0C"},
        {"a line removed", K::Removed, 0.6, ""},
        {"a new label", K::Inserted, 0.4, ":again"},
        {"a committed line", K::Inserted, 1.0, "#PLAY TCDEFG"},
    };
    const std::vector<const std::vector<std::string> *> songs = {&cutOff, &heard, &jumps, &drops};
    for (const std::vector<std::string> *song : songs) {
        for (const Change &c : changes) {
            SCOPED_TRACE(std::to_string(song->size()) + " lines, " + c.name);
            std::vector<std::string> program = *song;
            program.push_back("#PLAY CD");
            music::ResumableAnalysis analysis;
            analysis.run(program);
            RollCache cache;
            RollSong roll;
            updateRoll(roll, program, analysis.analysis(), 0, cache);
            // A copy, because updateRoll changes the roll in place and the first changed bar is
            // worked out against the old bars.
            const RollSong earlier = roll;
            const std::string before = rollText(roll);

            SongChange change;
            const int lines = static_cast<int>(song->size());
            const int at = std::clamp(static_cast<int>(c.where * lines), 1, lines - (c.kind == K::Inserted ? 0 : 1));
            if (c.kind == K::Reset) {
                change.fields = SongChange::CurrentLine;
                program.back() = c.text;
            } else {
                change.fields = SongChange::Lines;
                change.lines.push_back({c.kind, at, c.text});
                change.firstLine = at;
                if (c.kind == K::Inserted) program.insert(program.begin() + at, c.text);
                if (c.kind == K::Removed) program.erase(program.begin() + at);
                if (c.kind == K::Replaced) program[static_cast<std::size_t>(at)] = c.text;
            }
            // followLines is given the change but not the new program, and comes before
            // updateRoll, which then works on a roll and cache that have already been told of the
            // edit.
            followLines(roll, cache, change);
            // The analysis resumes at the edited line, or at index lines when only the current
            // line changed. The tick it returns is handed to updateRoll, which got 0 for the
            // first, whole roll.
            const std::int64_t from = analysis.rerun(program, c.kind == K::Reset ? lines : at);
            const auto changed = updateRoll(roll, program, analysis.analysis(), from, cache);

            const std::vector<std::string> code(program.begin(), program.end() - 1);
            const RollSong fresh = buildRoll(code, program.back(), music::kDefaultStart);
            EXPECT_EQ(rollText(roll), rollText(fresh));
            // Only what places a bar is compared. References are left out, since an inserted line
            // renumbers later bars without moving them. Bars missing at the end do not count: if
            // three of five are left and unchanged, the answer is empty.
            std::optional<std::size_t> differs;
            for (std::size_t i = 0; i < fresh.bars.size() && !differs; ++i)
                if (i >= earlier.bars.size() || earlier.bars[i].tick != fresh.bars[i].tick ||
                    earlier.bars[i].ticks != fresh.bars[i].ticks || earlier.bars[i].row != fresh.bars[i].row ||
                    earlier.bars[i].ghost != fresh.bars[i].ghost)
                    differs = i;
            EXPECT_EQ(changed, differs);
            // And back: the same roll as before the change.
            SongChange back = change;
            if (c.kind == K::Reset) {
                program.back() = "#PLAY CD";
            } else {
                // The opposite edit at the same index. Putting a line back or replacing it needs
                // the old text, taken from the untouched song; a removal carries none.
                const K undo = c.kind == K::Inserted ? K::Removed : c.kind == K::Removed ? K::Inserted : K::Replaced;
                const std::string was = undo == K::Removed ? "" : (*song)[static_cast<std::size_t>(at)];
                back.lines.assign(1, SongChange::Line{undo, at, was});
                program = *song;
                program.push_back("#PLAY CD");
            }
            followLines(roll, cache, back);
            updateRoll(roll, program, analysis.analysis(), analysis.rerun(program, c.kind == K::Reset ? lines : at),
                       cache);
            EXPECT_EQ(rollText(roll), before);
        }
    }
}

TEST(RollSong, NotesOfTheSongAreTiedToTheirText) {
    const RollSong r = buildRoll({"@Music", "#PLAY C+C-D#xE", "/i", "#play i.c3D"}, "#PLAY 9", 1);
    // Rows, and which sound of which line each bar is.
    ASSERT_GE(r.order.size(), 7u);
    // The second number counts the sounds of a line, rests included, while the order leaves rests
    // out. In "C+C-D#xE" the x is sound 3, so E is 4. Octave signs and the triplet's 3 in "i.c3D"
    // are not sounds.
    const std::vector<NoteRef> order = {{1, 0}, {1, 1}, {1, 2}, {1, 4}, {3, 0}, {3, 1}, {kCurrentLine, 0}};
    EXPECT_EQ(r.order, order);
    EXPECT_EQ(r.sound({1, 2})->pitch(), 3 * 12 + 3);
    EXPECT_EQ(r.sound({1, 1})->pitch(), 4 * 12);
    const std::pair<NoteRef, const char *> described[] = {
        {{1, 2}, "D# octave 3, 32nd, line 1"},
        {{3, 0}, "C octave 3, dotted eighth, line 3"},
        {{3, 1}, "D octave 3, dotted eighth triplet, line 3"},
        {{kCurrentLine, 0}, "drum 9, 32nd, current line"},
    };
    for (const auto &[ref, text] : described) EXPECT_EQ(describe(*r.sound(ref), ref.line), text);
    // The text of each sound, for the edits.
    EXPECT_EQ(r.sound({1, 2})->begin, 10u);
    // Offsets count from the start of the whole line, "#PLAY " included, and the end is one past
    // the last character: D is at 10 and its sharp at 11.
    EXPECT_EQ(r.sound({1, 2})->end, 12u);
}

TEST(RollLayout, BoxesFollowTicksAndRows) {
    const RollSong r = buildRoll({"@Music", "#PLAY IC+C", "/i", "#PLAY Q4"}, "#PLAY ", 1);
    RollLayout l;
    // The layout is fitted to the song first; zoom and scroll are set afterwards, so that the
    // boxes are checked against these values.
    l.fit(r);
    l.zoom = 3;
    l.scrollX = 30;
    l.scrollY = 14;
    for (const Bar &b : r.bars) {
        const Box box = l.barBox(b);
        EXPECT_DOUBLE_EQ(box.x, l.keysWidth + static_cast<double>(b.tick) * 3 - 30);
        EXPECT_DOUBLE_EQ(box.w, b.ticks * 3.0);
        // Drum rows count downwards from the top of their lane, pitches upwards from the bottom,
        // so a higher note has a smaller y. Both scroll by the same 14 pixels.
        if (b.drum) {
            EXPECT_EQ(box.y, l.rulerHeight + l.laneTop() + b.row * l.drumRowHeight - 14);
        } else {
            EXPECT_EQ(box.y, l.rulerHeight + (l.highRow - b.row) * l.rowHeight - 14);
            EXPECT_EQ(l.pitchAt(box.y + 1), b.row);
        }
        // A click in its middle finds it; a rectangle around it takes it.
        const auto hit = l.barAt(r, box.x + box.w / 2, box.y + box.h / 2);
        ASSERT_TRUE(hit);
        EXPECT_EQ(r.bars[*hit].ref, b.ref);
        // The rectangle reaches one pixel into the neighbours' time, but those bars lie on other
        // rows and must not be taken.
        EXPECT_EQ(l.barsIn(r, {box.x - 1, box.y - 1, box.w + 2, box.h + 2}).size(), 1u);
    }
    // Just above the first row is the ruler, which has no pitch.
    EXPECT_FALSE(l.pitchAt(l.rulerHeight - 1));
    EXPECT_EQ(l.drumAt(l.yOfDrum(4) + 1), 4);
}

TEST(RollSelection, KeyboardWalkAndDescription) {
    const RollSong r = buildRoll({"@Music", "#PLAY QC#D", "/i"}, "#PLAY S4", 1);
    RollSelection s;
    EXPECT_EQ(s.description(r), "no note selected");
    // With nothing selected, next starts at the first note. The walk passes from the code lines
    // into the current line, and stays put at either end.
    s.next(r);
    EXPECT_EQ(s.description(r), "C# octave 3, quarter, line 1");
    s.next(r);
    s.next(r);
    EXPECT_EQ(s.description(r), "drum 4, sixteenth, current line");
    s.next(r); // stays on the last
    EXPECT_EQ(s.focus(), (NoteRef{kCurrentLine, 0}));
    s.first(r);
    EXPECT_EQ(s.focus(), (NoteRef{1, 0}));
    s.previous(r);
    EXPECT_EQ(s.focus(), (NoteRef{1, 0}));
    s.all(r);
    EXPECT_EQ(s.notes().size(), 3u);
    s.toggle({1, 1});
    EXPECT_EQ(s.notes().size(), 2u);
    // Notes gone from the song are let go.
    s.keepTo(buildRoll({"@Music", "#PLAY QC#D", "/i"}, "#PLAY ", 1));
    // The toggle took D out and the drum went with the current line's text, so C# alone is left.
    EXPECT_EQ(s.notes(), (std::vector<NoteRef>{{1, 0}}));
}
