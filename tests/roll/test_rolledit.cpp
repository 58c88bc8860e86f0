// Edits made in the piano roll: the text they write, what ZZT then plays, and an undo that
// gives the text back byte for byte.
#include "songedits.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "fakes.h"
#include "roll/rolledit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cbx;
using namespace cbx::roll;

namespace {
// Runs the roll's edit on the editor, as the roll does.
EditOutcome applied(Editor &e, EditOutcome out) {
    // A refused outcome goes through apply as well, so the tests also show that applying one
    // changes nothing. The outcome is handed back for its refusal and selection.
    roll::apply(e, out, "Roll edit");
    return out;
}

using Lines = std::vector<std::string>;
// Lets a NoteRef point into the line still being written: {C, 0} is its first sound.
const int C = kCurrentLine;

// What ZZT plays, as "C#3 D3 drum 4", rests left out.
std::string heard(const Editor &e) {
    // The current line is played as the program's last line, after the document's own.
    Lines program = e.document().lines();
    program.push_back(e.currentLine());
    std::string out;
    // For a pitch the high four bits are the octave and the low four the semitone: 0x42 gives 4 *
    // 12 + 2 = 50, written D4. Drum bytes are sorted out before that sum. Lengths are not shown,
    // so an edit of durations alone leaves this text as it was.
    for (const auto &n : music::analyzeSong(program).notes) {
        if (n.note == music::kRestByte) continue;
        if (!out.empty()) out += ' ';
        if (music::isDrum(n.note))
            out += "drum " + std::to_string(n.note - music::kDrumByte);
        else
            out += noteName((n.note >> 4) * 12 + (n.note & 15)) + std::to_string(n.note >> 4);
    }
    return out;
}

// One row of the table: the song and current line before the edit, the edit itself, and what must
// be there afterwards.
struct EditCase {
    const char *name;
    Lines lines;
    std::string current;
    std::function<EditOutcome(Editor &)> edit;
    Lines wantLines; // empty: the edit is refused and nothing changes
    std::string wantCurrent;
    // Checked for refused edits too, where it is what the untouched song plays.
    std::string wantHeard;
    // Numbered in the text after the edit, so a note can have another line or index than it had
    // before. Not compared when the edit is refused.
    std::vector<NoteRef> wantSelection;
};

// The notes are captured by value because the edit runs later, from the loop over the table. The
// step is in semitones, and the notes after a moved one must keep their octave: BC with its B
// raised by 1 becomes +C-C.
std::function<EditOutcome(Editor &)> pitch(std::vector<NoteRef> n, int by) {
    return [=](Editor &e) { return applied(e, shiftPitch(e, n, by)); };
}
// A duration holds until the next one in the text, so the note after the chosen ones gets its old
// letter back: CxxxD with C set to Q becomes QCxxxTD.
std::function<EditOutcome(Editor &)> length(std::vector<NoteRef> n, char letter) {
    return [=](Editor &e) { return applied(e, setDuration(e, n, letter)); };
}

// Six notes that need many octave signs and durations: 51 characters, longer than a line's
// room already (as an import can write them).
const std::string kWide = "#PLAY Q--C#I+++++D#Q-----C#I+++++D#Q-----C#I+++++D#";
} // namespace

TEST(RollEdit, TableOfEdits) {
    const EditCase cases[] = {
        {"semitone up",
         {"@Music", "#PLAY CDE", "/i"},
         "#PLAY ",
         pitch({{1, 0}}, 1),
         {"@Music", "#PLAY C#DE", "/i"},
         "#PLAY ",
         "C#3 D3 E3",
         {{1, 0}}},
        {"up across the octave",
         {"@Music", "#PLAY BC"},
         "#PLAY ",
         pitch({{1, 0}}, 1),
         {"@Music", "#PLAY +C-C"},
         "#PLAY ",
         "C4 C3",
         {{1, 0}}},
        {"down across the octave",
         {"@Music", "#PLAY c+d"},
         "#PLAY ",
         pitch({{1, 0}}, -1),
         {"@Music", "#PLAY -B++d"},
         "#PLAY ",
         "B2 D4",
         {{1, 0}}},
        {"an octave up, two notes",
         {"@Music", "#PLAY CDxE"},
         "#PLAY ",
         pitch({{1, 1}, {1, 3}}, 12),
         {"@Music", "#PLAY C+DxE"},
         "#PLAY ",
         "C3 D4 E4",
         {{1, 1}, {1, 3}}},
        {"above ZZT's range", {"@Music", "#PLAY +++B"}, "#PLAY ", pitch({{1, 0}}, 1), {}, "", "B6", {}},
        {"below ZZT's range", {"@Music", "#PLAY --C"}, "#PLAY ", pitch({{1, 0}}, -1), {}, "", "C1", {}},
        {"a drum keeps its pitch",
         {"@Music", "#PLAY 4C"},
         "#PLAY ",
         pitch({{1, 0}, {1, 1}}, 2),
         {"@Music", "#PLAY 4D"},
         "#PLAY ",
         "drum 4 D3",
         {{1, 0}, {1, 1}}},
        {"duration with the tempo rests",
         {"@Music", "#PLAY CxxxD"},
         "#PLAY ",
         length({{1, 0}}, 'Q'),
         {"@Music", "#PLAY QCxxxTD"},
         "#PLAY ",
         "C3 D3",
         {{1, 0}}},
        {"dot",
         {"@Music", "#PLAY QCD"},
         "#PLAY ",
         [](Editor &e) {
             // The dot would carry on to D, so D gets a Q of its own to stay a plain quarter.
             return applied(e, toggleDot(e, {{1, 0}}));
         },
         {"@Music", "#PLAY Q.CQD"},
         "#PLAY ",
         "C3 D3",
         {{1, 0}}},
        {"dot off",
         {"@Music", "#PLAY Q.CD"},
         "#PLAY ",
         [](Editor &e) {
             // D has its dot only from the text before C. Taking it off therefore writes a fresh Q
             // before D and leaves C dotted.
             return applied(e, toggleDot(e, {{1, 1}}));
         },
         {"@Music", "#PLAY Q.CQD"},
         "#PLAY ",
         "C3 D3",
         {{1, 1}}},
        {"triplet",
         {"@Music", "#PLAY ICD"},
         "#PLAY ",
         [](Editor &e) {
             return applied(e, toggleTriplet(e, {{1, 1}}));
         },
         {"@Music", "#PLAY ICI3D"},
         "#PLAY ",
         "C3 D3",
         {{1, 1}}},
        {"delete the first of a statement",
         {"@Music", "#PLAY CxxDxxE"},
         "#PLAY ",
         [](Editor &e) {
             // C goes together with the two rests behind it. The last argument is the sound to
             // select afterwards: D was {1, 3} and is {1, 0} once three sounds before it are gone.
             return applied(e, deleteNotes(e, {{1, 0}}, NoteRef{1, 3}));
         },
         {"@Music", "#PLAY DxxE"},
         "#PLAY ",
         "D3 E3",
         {{1, 0}}},
        {"delete the last of a statement",
         {"@Music", "#PLAY CxxDxxE", "#PLAY F"},
         "#PLAY ",
         [](Editor &e) {
             // The rests before E belong to D and stay. No line goes, so the next selection keeps
             // its reference.
             return applied(e, deleteNotes(e, {{1, 6}}, NoteRef{2, 0}));
         },
         {"@Music", "#PLAY CxxDxx", "#PLAY F"},
         "#PLAY ",
         "C3 D3 F3",
         {{2, 0}}},
        {"delete the only note of a line",
         {"@Music", "#PLAY Cxx", "/i", "#PLAY D"},
         "#PLAY ",
         [](Editor &e) {
             return applied(e, deleteNotes(e, {{1, 0}}, NoteRef{3, 0}));
         },
         {"@Music", "/i", "#PLAY D"},
         "#PLAY ",
         "D3",
         {{2, 0}}},
        {"delete the only note of the current line",
         {"@Music", "#PLAY D"},
         "#PLAY +C",
         [](Editor &e) {
             // The current line cannot be taken out like a document line. It goes back to a bare
             // #PLAY, and the + goes with the note it was written for.
             return applied(e, deleteNotes(e, {{C, 0}}, NoteRef{1, 0}));
         },
         {"@Music", "#PLAY D"},
         "#PLAY ",
         "D3",
         {{1, 0}}},
        {"insert after a note and its rests",
         {"@Music", "#PLAY CxxxE"},
         "#PLAY ",
         [](Editor &e) {
             // With true the key goes behind C and its three rests, as sound 4. It is D4 (4 * 12 +
             // 2) and brings three rests of its own; the minus after them puts E back in octave 3.
             return applied(e, insertSounds(e, {{1, 0}, true}, keyNote(e, 4 * 12 + 2)));
         },
         {"@Music", "#PLAY Cxxx+Dxxx-E"},
         "#PLAY ",
         "C3 D4 E3",
         {{1, 4}}},
        {"insert before a note",
         {"@Music", "#PLAY IE"},
         "#PLAY Q",
         [](Editor &e) {
             return applied(e, insertSounds(e, {{1, 0}, false}, keyNote(e, 36)));
         },
         {"@Music", "#PLAY QCxxxIE"},
         "#PLAY Q",
         "C3 E3",
         {{1, 0}}},
        {"paste across lines",
         {"@Music", "#PLAY ICxx", "/i", "#PLAY Q+D"},
         "#PLAY E",
         [](Editor &e) {
             return applied(e, insertSounds(e, {{C, 0}, true}, copySounds(e, {{3, 0}, {1, 0}})));
         },
         {"@Music", "#PLAY ICxx", "/i", "#PLAY Q+D"},
         "#PLAY EICxxQ+D",
         "C3 D4 E3 C3 D4",
         {{C, 1}, {C, 4}}},
        // Past the room a line may have, the statement goes on in a #PLAY line of its own.
        {"a line at the room limit",
         {"@Music", "#PLAY " + std::string(42, 'C'), "/i"},
         "#PLAY ",
         [](Editor &e) {
             // The line has 6 + 42 = 48 characters. The pasted C becomes sound 1 and stays
             // selected there, while the last of the 43 notes moves to the new line.
             return applied(e, insertSounds(e, {{1, 0}, true}, copySounds(e, {{1, 1}})));
         },
         {"@Music", "#PLAY " + std::string(42, 'C'), "#PLAY C", "/i"},
         "#PLAY ",
         "C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 "
         "C3 C3 C3 C3 C3 C3 C3 C3 C3",
         {{1, 1}}},
        {"a #PLAY behind #if", {"@Music", "#if not alligned #play C"}, "#PLAY ", pitch({{1, 0}}, 1), {}, "", "C3", {}},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeSound sound;
        Editor e(sound, AppPaths("/app"));
        // The starting song is set up outside the recorded step, so undoing that step comes back
        // to this state and not to an empty editor.
        test::change(e, [&](SongWriter &w) { w.assign(c.lines); });
        test::change(e, [&](SongWriter &w) { w.setCurrentLine(c.current); });
        const std::string before = heard(e);
        EditOutcome out;
        // Everything the edit writes is gathered into one step, so a single undo takes it all
        // back, even where lines were added or removed.
        const EditStep step = recordStep(e, [&] { out = c.edit(e); });
        // A refusal must leave no step behind, or the user would have an undo that does nothing.
        if (c.wantLines.empty()) {
            EXPECT_TRUE(out.refusal);
            EXPECT_TRUE(step.empty());
            EXPECT_EQ(e.document().lines(), c.lines);
            EXPECT_EQ(e.currentLine(), c.current);
            EXPECT_EQ(heard(e), c.wantHeard);
            continue;
        }
        ASSERT_FALSE(out.refusal) << *out.refusal;
        EXPECT_EQ(e.document().lines(), c.wantLines);
        EXPECT_EQ(e.currentLine(), c.wantCurrent);
        EXPECT_EQ(heard(e), c.wantHeard) << "was " << before;
        EXPECT_EQ(out.selection, c.wantSelection);
        for (const std::string &l : e.document().lines()) EXPECT_LE(l.size(), kLineRoom);
        // Undo has to come before redo: the step is taken back from the edited text, then put on
        // again from the restored one.
        e.document().undo(step);
        EXPECT_EQ(e.document().lines(), c.lines);
        EXPECT_EQ(e.currentLine(), c.current);
        e.document().redo(step);
        EXPECT_EQ(e.document().lines(), c.wantLines);
    }
}

TEST(RollEdit, SplitThatWouldChangeTheMusicIsRefused) {
    // The queue holds 242 bytes when the wide line comes in the same turn: whole, its 20
    // bytes do not fit and it is dropped; split, its first part would sound.
    test::FakeSound sound;
    Editor e(sound, AppPaths("/app"));
    // The 121 notes take two bytes each, which makes the 242. The wide line has 6 notes, 12 bytes,
    // and the key adds a note and three rests, 8 more: 242 + 20 = 262, over the 254 that can wait.
    const Lines lines = {"@Music", "#PLAY T" + std::string(121, 'C'), kWide, "/i"};
    test::change(e, [&](SongWriter &w) { w.assign(lines); });
    EditOutcome out = applied(e, insertSounds(e, {{2, 0}, true}, keyNote(e, 5 * 12 + 4)));
    ASSERT_TRUE(out.refusal);
    EXPECT_NE(out.refusal->find("Line 2"), std::string::npos);
    EXPECT_EQ(e.document().lines(), lines);
    // Without the full queue the same split is exact and goes through.
    test::change(e, [&](SongWriter &w) { w.assign({"@Music", kWide, "/i"}); });
    // On its own the wide line finds an empty queue, so its two parts sound just as the whole
    // would.
    out = applied(e, insertSounds(e, {{1, 0}, true}, keyNote(e, 5 * 12 + 4)));
    ASSERT_FALSE(out.refusal) << *out.refusal;
    EXPECT_EQ(e.document().count(), 4);
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // second part is a #PLAY line of its own.
    EXPECT_EQ(e.document().line(2).rfind("#PLAY ", 0), 0u);
}

TEST(RollEdit, CurrentLineKeepsTheBuildersOctave) {
    test::FakeSound sound;
    Editor e(sound, AppPaths("/app"));
    test::change(e, [&](SongWriter &w) { w.setCurrentLine("#PLAY C"); });
    applied(e, shiftPitch(e, {{C, 0}}, 12));
    EXPECT_EQ(e.currentLine(), "#PLAY +C");
    // The + stays in force behind the C. Were the octave still taken as 3, the next key in octave
    // 4 would get another + and sound an octave too high.
    EXPECT_EQ(e.document().lineOctave(), 4);
    // The next key is written from there.
    EXPECT_EQ(currentDuration(e), Duration{});
}

namespace {
// What ZZT plays, tick by tick: "C3 E3 x", a drum at its first tick.
std::vector<std::string> ticksHeard(const Editor &e, int *drops = nullptr) {
    Lines program = e.document().lines();
    program.push_back(e.currentLine());
    const music::SongAnalysis a = music::analyzeSong(program);
    // Gaps are counted along with the drops. The ticks below are gathered from the notes alone, so
    // this count is what shows a silence between statements.
    if (drops) *drops = static_cast<int>(a.drops.size() + a.gaps.size());
    std::vector<std::string> out;
    // Each note is spread over one entry per tick, so the size of the result is the song's length:
    // SC lasts 2 ticks and gives C3 C3.
    for (const auto &n : a.notes)
        for (int t = 0; t < n.ticks; ++t)
            out.push_back(n.note == music::kRestByte ? "x"
                          : music::isDrum(n.note)
                              ? (t == 0 ? "d" + std::to_string(n.note - music::kDrumByte) : "x")
                              : noteName((n.note >> 4) * 12 + (n.note & 15)) + std::to_string(n.note >> 4));
    return out;
}
// Stops at the song's end, so asking for more ticks than there are gives a shorter text.
std::string joinedTicks(const std::vector<std::string> &t, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < from + count && i < t.size(); ++i) out += (out.empty() ? "" : " ") + t[i];
    return out;
}
// Takes the sounds from 0 on without a break, rests included: all(1, 3) is {1, 0}, {1, 1}, {1, 2}.
// Rows that pass over a sound list their references instead.
std::vector<NoteRef> all(int line, int count) {
    std::vector<NoteRef> out;
    for (int i = 0; i < count; ++i) out.push_back({line, i});
    return out;
}
} // namespace

// Chords made into arpeggios and held again, judged by what the engine plays: every tick of
// the chord's time is one of its notes in turn, the song keeps its length, ZZT drops
// nothing, and undo gives the text back.
TEST(RollEdit, ChordsAsZztPlaysThem) {
    using Edit = std::function<EditOutcome(const Editor &, const std::vector<NoteRef> &)>;
    // These edits get a const Editor and only work out an outcome; the loop below writes it with
    // applied.
    const Edit up = [](const Editor &e, const std::vector<NoteRef> &n) { return makeArpeggio(e, n); };
    const Edit down = [](const Editor &e, const std::vector<NoteRef> &n) {
        return makeArpeggio(e, n, ArpeggioOrder::Down);
    };
    // The top and bottom notes are not doubled at the turn: C E G runs C E G E in 4 ticks and
    // starts over.
    const Edit upDown = [](const Editor &e, const std::vector<NoteRef> &n) {
        return makeArpeggio(e, n, ArpeggioOrder::UpDown);
    };
    // Of a chord of three only the outer notes take part: C E G gives G C G C, without the E.
    const Edit alternate = [](const Editor &e, const std::vector<NoteRef> &n) { return alternateNotes(e, n); };
    // In the rows below the pitch held is the one the pattern starts with: C for CEGCEG, G for
    // GCGCG.
    const Edit hold = [](const Editor &e, const std::vector<NoteRef> &n) { return holdAsOneNote(e, n); };
    struct Case {
        const char *name;
        std::string line;
        std::vector<NoteRef> chosen;
        Edit edit;
        const char *first; // the first ticks heard after; empty: refused
        std::size_t ticks; // the song's length, as before
    };
    // T lasts 1 tick, S 2, I 4, Q 8 and W 32, so QCEG is 3 * 8 = 24 ticks and becomes as many
    // notes of one tick. In ICxEx the C, the rest and the E give 12 ticks of arpeggio, and the
    // last rest stays as 4 ticks of silence.
    const Case cases[] = {
        {"three quarters, up", "#PLAY QCEG", all(1, 3), up, "C3 E3 G3 C3 E3 G3 C3", 24},
        {"down", "#PLAY SCEG", all(1, 3), down, "G3 E3 C3 G3 E3 C3", 6},
        {"up and down", "#PLAY QCEG", all(1, 3), upDown, "C3 E3 G3 E3 C3 E3 G3 E3", 24},
        {"alternate: highest first", "#PLAY QCEG", all(1, 3), alternate, "G3 C3 G3 C3 G3", 24},
        // The tempo rests inside the chord are played through, the last note's stay after it.
        {"with tempo rests", "#PLAY ICxEx", {{1, 0}, {1, 2}}, up, "C3 E3 C3 E3 C3 E3 C3 E3 C3 E3 C3 E3 x x x x", 16},
        {"a note not chosen stays", "#PLAY ICDEG", {{1, 0}, {1, 2}, {1, 3}}, up, "C3 C3 C3 C3 D3 D3 D3 D3 E3 G3", 16},
        {"across octaves", "#PLAY S-G+C+C", all(1, 3), up, "G2 C3 C4 G2 C3 C4", 6},
        {"a whole note's chord: split lines, played seamlessly", "#PLAY WCEG", all(1, 3), up, "C3 E3 G3 C3", 96},
        {"hold an arpeggio", "#PLAY TCEGCEGCEG", all(1, 9), hold, "C3 C3 C3 C3 C3 C3 C3 C3 C3", 9},
        {"hold two arpeggios", "#PLAY TCEGCEGFACFAC", all(1, 12), hold, "C3 C3 C3 C3 C3 C3 F3 F3 F3 F3 F3 F3", 12},
        {"hold an alternation with its rests", "#PLAY TGCGCGxx", all(1, 5), hold, "G3 G3 G3 G3 G3 x x", 7},
        {"hold keeps a tune as it is", "#PLAY TCDEEEE", all(1, 7), hold, "C3 D3 E3 E3 E3 E3", 6},
        {"one pitch: no arpeggio", "#PLAY QCC", all(1, 2), up, "", 16},
        {"a tune: nothing to hold", "#PLAY QCDE", all(1, 3), hold, "", 24},
        {"a drum is no pitch", "#PLAY Q4C", all(1, 2), alternate, "", 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeSound sound;
        Editor e(sound, AppPaths("/app"));
        const Lines lines{"@Music", c.line, "/i"};
        test::change(e, [&](SongWriter &w) { w.assign(lines); });
        // Measured before the edit, so that the same number checked afterwards shows that the
        // length was kept.
        EXPECT_EQ(ticksHeard(e).size(), c.ticks);
        EditOutcome out;
        const EditStep step = recordStep(e, [&] { out = applied(e, c.edit(e, c.chosen)); });
        // An empty text marks a row whose edit must be refused.
        if (!*c.first) {
            EXPECT_TRUE(out.refusal);
            EXPECT_TRUE(step.empty());
            EXPECT_EQ(e.document().lines(), lines);
            continue;
        }
        ASSERT_FALSE(out.refusal) << *out.refusal;
        int drops = 0;
        const std::vector<std::string> after = ticksHeard(e, &drops);
        const std::string first = c.first;
        // One more than the spaces is the number of ticks the row spells out, so only that much of
        // the start is compared: C3 E3 G3 has two spaces and takes 3 ticks.
        EXPECT_EQ(joinedTicks(after, 0, static_cast<std::size_t>(std::count(first.begin(), first.end(), ' ') + 1)),
                  first);
        EXPECT_EQ(after.size(), c.ticks);
        // A chord's time in one-tick notes can need several #PLAY lines, and none of them may be
        // lost or come late.
        EXPECT_EQ(drops, 0);
        EXPECT_FALSE(out.selection.empty());
        for (const std::string &l : e.document().lines()) EXPECT_LE(l.size(), kLineRoom);
        e.document().undo(step);
        EXPECT_EQ(e.document().lines(), lines);
    }
}

// The way back: an arpeggio made of a chord, held again, is one note for the chord's time.
TEST(RollEdit, HoldUndoesMakeArpeggio) {
    test::FakeSound sound;
    Editor e(sound, AppPaths("/app"));
    test::change(e, [&](SongWriter &w) { w.assign({"@Music", "#PLAY IEGC", "/i"}); });
    const EditOutcome made = applied(e, makeArpeggio(e, all(1, 3)));
    ASSERT_FALSE(made.refusal);
    // Three eighths are 3 * 4 = 12 ticks, with one note for each. The selection names the new
    // notes, so it can be passed straight to the next edit.
    EXPECT_EQ(made.selection.size(), 12u);
    const EditOutcome held = applied(e, holdAsOneNote(e, made.selection));
    ASSERT_FALSE(held.refusal) << *held.refusal;
    // Asks for 13 ticks and expects 12, so a song that had grown longer would show here.
    EXPECT_EQ(joinedTicks(ticksHeard(e), 0, 13), "C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3 C3");
    // The chord's own text does not come back, only its time: 12 ticks are a quarter and its half,
    // 8 + 4.
    EXPECT_EQ(e.document().line(1), "#PLAY Q.C");
}

// ZZT's whole-number durations: a 32nd or a sixteenth triplet wraps to 256 ticks, a dotted
// 32nd plays as a plain one. Such an edit is refused, checked by what the engine plays.
TEST(RollEdit, DurationsZztCannotPlayAreRefused) {
    struct Case {
        const char *name;
        std::string line;
        std::function<EditOutcome(Editor &)> edit;
        bool refused;
    };
    const Case cases[] = {
        {"triplet on a 32nd", "#PLAY TCxxD",
         [](Editor &e) {
             // A third of 1 tick is 0 in whole numbers, which is what wraps to 256. The sixteenth
             // in the next row fails the same way, with 2 / 3 = 0.
             return toggleTriplet(e, {{1, 0}});
         },
         true},
        {"triplet on a sixteenth", "#PLAY SC",
         [](Editor &e) {
             return toggleTriplet(e, {{1, 0}});
         },
         true},
        {"dot on a 32nd", "#PLAY TC",
         [](Editor &e) {
             // Half of 1 tick is 0, so the dot would add nothing: 1 + 0 = 1.
             return toggleDot(e, {{1, 0}});
         },
         true},
        {"a triplet 32nd by its letter", "#PLAY I3C",
         [](Editor &e) {
             // The letter T sets the duration afresh to 1 tick, and the 3 written before it no
             // longer counts.
             return setDuration(e, {{1, 0}}, 'T');
         },
         false},
        {"triplet on an eighth", "#PLAY IC",
         [](Editor &e) {
             // 4 / 3 gives 1 tick, rounded down but playable.
             return toggleTriplet(e, {{1, 0}});
         },
         false},
        {"dot on a sixteenth", "#PLAY SC",
         [](Editor &e) {
             // 2 + 1 = 3 ticks, a length ZZT can play exactly.
             return toggleDot(e, {{1, 0}});
         },
         false},
        {"a dotted sixteenth made a triplet", "#PLAY S.C",
         [](Editor &e) {
             return toggleTriplet(e, {{1, 0}});
         },
         false}, // S.3 is 1 tick, as asked
        {"a key written with a triplet 32nd in force", "#PLAY TC",
         [](Editor &e) {
             // The key takes its duration from the current line, so T3 is put there first. The
             // edit's text would then hold a note of 1 / 3 = 0 ticks.
             test::change(e, [](SongWriter &w) { w.setCurrentLine("#PLAY T3"); });
             return insertSounds(e, {{1, 0}, true}, keyNote(e, 40));
         },
         true},
        // A note ZZT already plays long keeps what it has: only what the edit asks is checked.
        {"a pitch change on a note that was long already", "#PLAY T3C",
         [](Editor &e) {
             return shiftPitch(e, {{1, 0}}, 1);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeSound sound;
        Editor e(sound, AppPaths("/app"));
        test::change(e, [&](SongWriter &w) { w.assign({"@Music", c.line}); });
        const EditOutcome out = applied(e, c.edit(e));
        EXPECT_EQ(out.refusal.has_value(), c.refused) << out.refusal.value_or("");
        // For an edit that goes through, only the lack of a refusal is checked; the rest is about
        // the text a refusal leaves alone.
        if (!c.refused) continue;
        EXPECT_EQ(e.document().lines(), Lines({"@Music", c.line}));
        for (const auto &n : music::analyzeSong(e.document().lines()).notes) EXPECT_LT(n.ticks, 256);
        // The message has to name ZZT, which tells this refusal from one made for another reason.
        EXPECT_NE(out.refusal->find("ZZT"), std::string::npos) << *out.refusal;
    }
}
