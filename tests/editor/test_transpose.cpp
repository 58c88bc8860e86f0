/*
 * Checks transposition from two sides: by sound, running the text before and after through
 * analyzeSong and comparing the note events, and by the exact text written. transposeLines is
 * tested on plain lists of lines, while transpose is tested on an Editor, where it works on a
 * selection, the current line or the whole song and may refuse. The last test pins down
 * findPlayStatement, which the sound test also uses to tell which lines must stay untouched.
 */
#include "songedits.h"
#include "editor/editor.h"
#include "editor/transpose.h"
#include "zzt/music/analysis.h"
#include "zzt/music/pitch.h"

#include <gtest/gtest.h>

using namespace cbx;
using Lines = std::vector<std::string>;

namespace {
// The high four bits hold the octave and the low four the semitone. 0x2B gives 35 and 0x30 gives
// 36, so neighbours across an octave border differ by one.
int pitchOf(std::uint8_t note) { return (note >> 4) * 12 + (note & 15); }

// The engine hears the transposed song as the original moved by n semitones, tick for tick.
void expectMovedBy(const Lines &before, const Lines &after, int n) {
    const music::SongAnalysis a = music::analyzeSong(before), b = music::analyzeSong(after);
    // Both checks come before the loop: unequal counts would index past the end of b, and a song
    // without notes would pass with nothing compared.
    ASSERT_EQ(a.notes.size(), b.notes.size());
    ASSERT_FALSE(a.notes.empty());
    for (std::size_t i = 0; i < a.notes.size(); ++i) {
        const music::NoteEvent &x = a.notes[i], &y = b.notes[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(x.tick, y.tick);
        EXPECT_EQ(x.ticks, y.ticks);
        // Rests and drums have no pitch to move and must stay the same byte. A note whose table
        // frequency is 0 is silent and has to stay silent; the remaining notes move by exactly n.
        if (x.note == music::kRestByte || music::isDrum(x.note))
            EXPECT_EQ(x.note, y.note);
        else if (music::tableFrequency(x.note) == 0)
            EXPECT_EQ(music::tableFrequency(y.note), 0);
        else
            EXPECT_EQ(pitchOf(y.note), pitchOf(x.note) + n);
    }
    EXPECT_EQ(a.drops.size(), b.drops.size());
    EXPECT_EQ(a.gaps.size(), b.gaps.size());
    EXPECT_EQ(a.endTick, b.endTick);
}

// One source line may come back as several when it had to be split, so the parts are joined into a
// flat list and rows can shift.
Lines transposed(const Lines &lines, int n) {
    const TransposeResult r = transposeLines(lines, n, kLineRoom);
    EXPECT_FALSE(r.problem);
    Lines out;
    for (const TransposedLine &t : r.lines) out.insert(out.end(), t.lines.begin(), t.lines.end());
    return out;
}

// Has 6 + 42 = 48 characters and no octave signs. A semitone up turns each BC into +C-C#, 5
// characters for 2, so the line outgrows its room.
const std::string kZigzag = "#PLAY " + [] {
    std::string s;
    for (int i = 0; i < 21; ++i) s += "BC";
    return s;
}();
} // namespace

TEST(Transpose, TheEngineHearsEveryNoteMovedAndEveryTickKept) {
    const Lines songs[] = {
        {"@Music", "#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxxGxxx", "/i/i/i/i", "#PLAY ++Cxxx-Bxxx", "/i"},
        // Dots, triplets, drums, flats, lower case, silent C! and B#, lines that are no #PLAY.
        {"@m", "#play q.c3d-e!f#g xx 1 2 +a+bc C!B#", "/i", ":loop", "'#play cde", "some text", "#PLAY i.c#d#e",
         "/i#play s+c-c", "#end"},
        {"@m", kZigzag, "/i/i"},
    };
    for (const Lines &song : songs)
        for (int n : {-13, -1, 1, 2, 7, 12}) {
            SCOPED_TRACE(song[1] + " by " + std::to_string(n));
            const Lines after = transposed(song, n);
            expectMovedBy(song, after, n);
            for (const std::string &l : after) EXPECT_LE(l.size(), kLineRoom) << l;
            // Lines that are no #PLAY statement stay as they were.
            for (const std::string &l : song)
                if (!findPlayStatement(l)) {
                    // Looked up by content and not by row, since a split further up moves the
                    // lines below it.
                    EXPECT_NE(std::find(after.begin(), after.end(), l), after.end()) << l;
                }
        }
}

TEST(Transpose, OctaveSignsAreWrittenAfreshAndLongLinesSplit) {
    // The signs are relative to the note before, so an octave up changes just the first of them.
    EXPECT_EQ(transposed({"#PLAY +Cxxx--D#xxxQ+Gxxx"}, 12), Lines{"#PLAY ++Cxxx--D#xxxQ+Gxxx"});
    // The d! is D flat, the same key as C sharp, so a semitone lower is c. It needs a plus because
    // the b before it fell into the octave below.
    EXPECT_EQ(transposed({"#play q.c3d!"}, -1), Lines{"#play q.-b3+c"});
    // The three signs, two before the W and one after it, put C in octave 6. Two octaves down
    // leaves one sign, written next to the note.
    EXPECT_EQ(transposed({"#PLAY ++W+C"}, -24), Lines{"#PLAY W+C"});
    // B C zigzag: every note up a semitone crosses the octave: the line splits, the new line
    // starting with its duration letter and its own octave signs.
    const Lines split = transposed({kZigzag}, 1);
    ASSERT_GE(split.size(), 2u);
    EXPECT_EQ(split[0].substr(0, 12), "#PLAY +C-C#+");
    EXPECT_EQ(split[1].substr(0, 7), "#PLAY T");
    EXPECT_GT(split[0].size(), 44u); // split as late as the room allows
    const Lines dotted = transposed({"#PLAY Q." + kZigzag.substr(6)}, 1);
    EXPECT_EQ(dotted[1].substr(0, 8), "#PLAY Q.");
    // When two parts are enough, a #PLAY without notes fills the third place and adds nothing to
    // hear.
    expectMovedBy({"@m", kZigzag}, {"@m", split[0], split[1], split.size() > 2 ? split[2] : "#PLAY "}, 1);
}

TEST(Transpose, ARefusalNamesTheLineAndTheNoteAndChangesNothing) {
    SilentSoundPlayer silent;
    Editor editor(silent, AppPaths("/app"));
    test::change(editor, [&](SongWriter &w) {
        // The play statement sits behind an #if, so this line cannot be split. Its 18 BC pairs
        // grow to 90 characters a semitone up, and with the 12 in front that makes 102.
        w.assign({"@Music", "#PLAY Cxxx", "/i", "#PLAY ++++C", "#if x #play " + kZigzag.substr(6, 36)});
    });
    test::change(editor, [&](SongWriter &w) { w.setCurrentLine("#PLAY --Cxxx"); });
    test::change(editor, [&](SongWriter &w) { w.setLineOctave(1); });
    const Lines lines = editor.document().lines();
    struct Case {
        TransposeScope scope;
        int selected;
        int n;
        const char *message;
    };
    const Case cases[] = {
        {TransposeScope::Song, -1, 12,
         "Line 4: the note C6 would go to octave 7, outside ZZT's octaves 1 to 6. Nothing was transposed."},
        {TransposeScope::Song, -1, -1, // the first problem from the top
         "Line 5 would grow to 101 characters, more than a song file keeps, and cannot be split into "
         "two #PLAY lines. Nothing was transposed."},
        {TransposeScope::CurrentLine, -1, -1,
         "The current line: the note C1 would go to octave 0, outside ZZT's octaves 1 to 6. Nothing was transposed."},
        {TransposeScope::Selection, 4, 1,
         "Line 5 would grow to 102 characters, more than a song file keeps, and cannot be split into "
         "two #PLAY lines. Nothing was transposed."},
    };
    for (const Case &c : cases) {
        test::change(editor, [&](SongWriter &w) { w.select(c.selected); });
        const Status refusal = transpose(editor, c.scope, c.n);
        ASSERT_FALSE(refusal.ok());
        EXPECT_EQ(refusal.message(), c.message);
        EXPECT_EQ(editor.document().lines(), lines);
        EXPECT_EQ(editor.currentLine(), "#PLAY --Cxxx");
        EXPECT_EQ(editor.document().lineOctave(), 1);
    }
}

TEST(Transpose, SelectionCurrentLineOrSongAndTheLineOctaveFollows) {
    SilentSoundPlayer silent;
    Editor editor(silent, AppPaths("/app"));
    test::change(editor, [&](SongWriter &w) { w.assign({"@Music", "#PLAY C", "/i", "#PLAY D"}); });
    test::change(editor, [&](SongWriter &w) { w.setCurrentLine("#PLAY +Cxxx"); });
    test::change(editor, [&](SongWriter &w) { w.setLineOctave(4); });

    test::change(editor, [&](SongWriter &w) { w.select(3); });
    EXPECT_TRUE(transpose(editor, TransposeScope::Selection, 2).ok());
    EXPECT_EQ(editor.document().lines(), (Lines{"@Music", "#PLAY C", "/i", "#PLAY E"}));
    EXPECT_EQ(editor.document().selected(), 3);
    EXPECT_EQ(editor.currentLine(), "#PLAY +Cxxx");

    // The line octave goes from 4 to 3 with the last note, while row 3 of the list keeps its E.
    EXPECT_TRUE(transpose(editor, TransposeScope::CurrentLine, -12).ok());
    EXPECT_EQ(editor.currentLine(), "#PLAY Cxxx");
    EXPECT_EQ(editor.document().lineOctave(), 3);
    EXPECT_EQ(editor.document().line(3), "#PLAY E");

    // Song takes in the current line as well as the list, so C3 becomes C5 there and the line
    // octave goes from 3 to 5.
    EXPECT_TRUE(transpose(editor, TransposeScope::Song, 24).ok());
    EXPECT_EQ(editor.document().lines(), (Lines{"@Music", "#PLAY ++C", "/i", "#PLAY ++E"}));
    EXPECT_EQ(editor.currentLine(), "#PLAY ++Cxxx");
    EXPECT_EQ(editor.document().lineOctave(), 5);

    // A current line that must split leaves its first part in the code list.
    test::change(editor, [&](SongWriter &w) { w.setCurrentLine(kZigzag); });
    EXPECT_TRUE(transpose(editor, TransposeScope::CurrentLine, 1).ok());
    EXPECT_GT(editor.document().count(), 4);
    EXPECT_EQ(editor.document().line(4).substr(0, 8), "#PLAY +C");
    EXPECT_LE(editor.currentLine().size(), kLineRoom);
    EXPECT_EQ(editor.document().lineOctave(), 3); // the last note is C#3
}

TEST(Transpose, FindsThePlayStatementAsTheInterpreterDoes) {
    struct Case {
        const char *line;
        bool found;
        std::size_t at;
        bool plain;
    };
    // The position is the index just after the word play: "/i/n#play c" has 4 + 5 characters up to
    // there, so 9. A statement behind #if is found but is not plain, whereas one behind #then is.
    const Case cases[] = {
        {"#PLAY abc", true, 5, true},     {"#play abc", true, 5, true},      {"/i/n#play c", true, 9, true},
        {"#then play c", true, 10, true}, {"#if x play c", true, 10, false}, {"#if x #play c", true, 11, false},
        {"#playc", false, 0, false},      {":play", false, 0, false},        {"'#play c", false, 0, false},
        {"play c", false, 0, false},      {"#send play", false, 0, false},   {"", false, 0, false},
    };
    for (const Case &c : cases) {
        const auto s = findPlayStatement(c.line);
        EXPECT_EQ(s.has_value(), c.found) << c.line;
        if (s && c.found) {
            EXPECT_EQ(s->argumentAt, c.at) << c.line;
            EXPECT_EQ(s->plain, c.plain) << c.line;
        }
    }
}
