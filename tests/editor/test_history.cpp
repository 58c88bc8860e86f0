/*
 * Drives an Editor without a window and checks that steps recorded around its changes can be
 * played back in both directions. Each change runs inside recordStep, which returns an EditStep;
 * the document's undo and redo then apply that step, and the result is compared with lines or
 * snapshots kept from before. Steps are undone from the last to the first and redone from the
 * first to the last, because each one starts from the state its neighbour leaves. Later tests
 * cover nested recording, values changed between steps, and the name line after a rename.
 */
#include "songedits.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/transpose.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cbx;

namespace {
// Everything of the editor a user can see or save.
struct Whole {
    std::vector<std::string> lines;
    EditorMarks marks;
    std::int16_t tempo, recording;
    // The defaulted comparison takes in each member, so a field added to this struct is compared
    // without more code, but it must also be filled in whole().
    bool operator==(const Whole &) const = default;
};
// The braces fill the members in the order they are declared, so the two must be kept in step. The
// lines are held by value, so a snapshot does not move when the editor goes on.
Whole whole(const Editor &e) { return {e.document().lines(), EditorMarks::of(e), e.state.tempo, e.state.recording}; }

// GoogleTest finds this operator through the argument's namespace and uses it to print both sides
// when an EXPECT_EQ on two snapshots fails.
std::ostream &operator<<(std::ostream &os, const Whole &w) {
    os << "[" << w.marks.currentLine << "] sel " << w.marks.selected << " oct " << w.marks.lineOctave << "/"
       << w.marks.spareOctave << " idles " << w.marks.idlesText << " " << w.marks.songTitle << "/" << w.marks.songAuthor
       << "/" << w.marks.currentFileName << "/" << w.marks.musicLoop << ":";
    for (const auto &l : w.lines) os << " {" << l << "}";
    return os;
}
} // namespace

TEST(History, EveryKindOfStepUndoesToTheStateBeforeAndRedoesToTheStateAfter) {
    SilentSoundPlayer silent;
    test::NoDialogs dialogs;
    Editor editor(silent, AppPaths("/app"));
    editor.appendNameLine();
    // Looks the key up by name and octave and stops at the first match. A pair that is not in the
    // table presses nothing, which would show up below as an empty step.
    auto key = [&](const char *note, int octave) {
        for (const Key &k : keyTable())
            if (k.octave == octave && std::string(k.note) == note) return editor.pressKey(k);
    };
    struct Step {
        const char *name;
        std::function<void()> change;
    };
    // The entries run in this order on one editor and lean on each other: selecting row 1, for
    // example, needs the line that "click commit" has put under the name line.
    const std::vector<Step> script = {
        {"note", [&] { key("C", 4); }},
        {"note", [&] { key("D#", 2); }},
        {"duration", [&] { editor.duration('Q'); }},
        {"rest", [&] { editor.rest(); }},
        {"DEL", [&] { editor.discard(); }},
        {"note", [&] { key("G", 5); }},
        {"click commit", [&] { editor.manualCommit(); }},
        {"select", [&] { test::change(editor, [&](SongWriter &w) { w.select(1); }); }},
        {"insert",
         [&] {
             // The note and the insertion happen inside one change, so they make one step and are
             // undone together.
             key("A", 1);
             editor.finsert();
         }},
        {"commit by length",
         [&] {
             // Nine notes of four characters after "#PLAY " come to at least 42 characters, past
             // the 36 at which the worked example in the computer key test is committed.
             for (int i = 0; i < 9; ++i) key("B", 3);
         }},
        {"commit by X, idles corrected",
         [&] {
             // The text is not a number. The idles text is part of the snapshot, so whatever
             // becomes of it during the rest has to be undone as well. The line set next has 6 +
             // 29 = 35 characters, and the rest adds the x that makes 36.
             editor.setIdlesText("a");
             test::change(editor, [&](SongWriter &w) { w.setCurrentLine("#PLAY " + std::string(29, 'x')); });
             editor.rest();
         }},
        {"select", [&] { test::change(editor, [&](SongWriter &w) { w.select(2); }); }},
        {"delete", [&] { editor.fsuprime(); }},
        {"manual editor",
         [&] {
             test::change(editor,
                          [&](SongWriter &w) { w.replace(0, "'Other"); }); // a name line would show the object name
             test::change(editor, [&](SongWriter &w) { w.append("#PLAY abc"); });
             test::change(editor, [&](SongWriter &w) { w.remove(1); });
         }},
        {"generator", [&] { test::change(editor, [&](SongWriter &w) { w.append("#PLAY qcdefgab"); }); }},
        {"transpose", [&] { ASSERT_TRUE(transpose(editor, TransposeScope::Song, 5).ok()); }},
        {"new", [&] { editor.Fnew(dialogs, true, [] { return true; }); }},
        {"load",
         [&] {
             // Clears the song and then sets lines, current line, both octaves, title, author,
             // loop, file name and selection one by one, so a single step has to carry them
             // together.
             editor.Fnew(dialogs, true, [] { return true; });
             for (const char *l : {"#PLAY cde", "/i", "#PLAY fga"})
                 test::change(editor, [&](SongWriter &w) { w.append(l); });
             test::change(editor, [&](SongWriter &w) { w.setCurrentLine("#PLAY +C"); });
             test::change(editor, [&](SongWriter &w) { w.setLineOctave(4); });
             test::change(editor, [&](SongWriter &w) { w.setSpareOctave(2); });
             test::change(editor, [&](SongWriter &w) { w.setTitle("Loaded"); });
             test::change(editor, [&](SongWriter &w) { w.setAuthor("Someone"); });
             test::change(editor, [&](SongWriter &w) { w.setMusicLoop(kTrue); });
             test::change(editor, [&](SongWriter &w) { w.setFileName("/songs/loaded.cbx"); });
             test::change(editor, [&](SongWriter &w) { w.select(2); });
         }},
    };
    std::vector<Whole> before, after;
    std::vector<EditStep> steps;
    for (const Step &s : script) {
        before.push_back(whole(editor));
        steps.push_back(recordStep(editor, s.change));
        after.push_back(whole(editor));
        // A change that did nothing would leave before and after equal and pass both loops below,
        // so emptiness is checked here.
        EXPECT_FALSE(steps.back().empty()) << s.name;
    }
    // The index is unsigned, so it is tested before it is lowered: with 18 steps the body sees 17
    // down to 0 and never wraps.
    for (std::size_t i = steps.size(); i-- > 0;) {
        editor.document().undo(steps[i]);
        EXPECT_EQ(whole(editor), before[i]) << "undo " << script[i].name << " (" << i << ")";
    }
    // Starts from the state before the first step, where the undo loop has just arrived.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        editor.document().redo(steps[i]);
        EXPECT_EQ(whole(editor), after[i]) << "redo " << script[i].name << " (" << i << ")";
    }
}

TEST(History, NothingChangedIsNoStepAndAnInnerRecorderLeavesItAllToTheOuterOne) {
    SilentSoundPlayer silent;
    Editor editor(silent, AppPaths("/app"));
    editor.appendNameLine();
    editor.toggleRecord();
    // With recording switched off the key press writes nothing, and a change of tempo is no part
    // of a step, so together they leave it empty.
    EXPECT_TRUE(recordStep(editor, [&] {
                    editor.pressKey(keyTable()[30]);
                    editor.tempoUp();
                }).empty());
    editor.toggleRecord();

    EditStep inner;
    const EditStep outer = recordStep(editor, [&] {
        test::change(editor, [&](SongWriter &w) { w.append("one"); });
        inner = recordStep(editor, [&] { test::change(editor, [&](SongWriter &w) { w.append("two"); }); });
    });
    // The inner call returns nothing although "two" was added while it ran. The outer step holds
    // both lines, so one undo goes back to the name line alone.
    EXPECT_TRUE(inner.empty());
    editor.document().undo(outer);
    EXPECT_EQ(editor.document().lines(), std::vector<std::string>{"@Music"});
}

TEST(History, UndoLeavesAloneWhatTheStepDidNotChange) {
    SilentSoundPlayer silent;
    Editor editor(silent, AppPaths("/app"));
    editor.appendNameLine();
    const EditStep step =
        recordStep(editor, [&] { test::change(editor, [&](SongWriter &w) { w.append("#PLAY c"); }); });
    // Changed between steps: Preferences, the idles box, Save as.
    test::change(editor, [&](SongWriter &w) { w.setTitle("Renamed"); });
    editor.setIdlesText("2");
    test::change(editor, [&](SongWriter &w) { w.setFileName("/x.cbx"); });
    editor.document().undo(step);
    EXPECT_EQ(editor.document().title(), "Renamed");
    EXPECT_EQ(editor.idlesText(), "2");
    EXPECT_EQ(editor.document().fileName(), "/x.cbx");
    // Keeps the cost of a step in proportion to its change: adding one short line must take less
    // than a kilobyte.
    EXPECT_LT(step.memoryBytes(), 1024u);
}

// No undo or redo brings an old object name back into the name line: the exports write the
// present name, so the list shows it.
TEST(History, TheNameLineShowsThePresentObjectNameThroughUndoAndRedo) {
    SilentSoundPlayer silent;
    test::NoDialogs dialogs;
    Editor editor(silent, AppPaths("/app"));
    editor.appendNameLine();
    const EditStep note =
        recordStep(editor, [&] { test::change(editor, [&](SongWriter &w) { w.append("#PLAY c"); }); });
    const EditStep cleared = recordStep(editor, [&] { editor.clearProject(); });
    const EditStep loaded = recordStep(editor, [&] {
        Song song = editor.song();
        song.lines = {"@Music", "#PLAY d"}; // a read song's line 0 is the name line it was given
        editor.applySong(song);
    });

    // The rename happens outside any step, so undoing or redoing those recorded earlier must not
    // reverse it.
    editor.setObjectName("Tune");
    EXPECT_EQ(editor.document().lines(), (std::vector<std::string>{"@Tune", "#PLAY d"}));

    struct Turn {
        const char *what;
        std::function<void()> run;
        std::vector<std::string> lines;
    };
    const Turn turns[] = {
        {"undo load", [&] { editor.document().undo(loaded); }, {"@Tune"}},
        {"undo new", [&] { editor.document().undo(cleared); }, {"@Tune", "#PLAY c"}},
        {"undo note", [&] { editor.document().undo(note); }, {"@Tune"}},
        {"redo note", [&] { editor.document().redo(note); }, {"@Tune", "#PLAY c"}},
        {"redo new", [&] { editor.document().redo(cleared); }, {"@Tune"}},
        {"redo load", [&] { editor.document().redo(loaded); }, {"@Tune", "#PLAY d"}},
    };
    for (const Turn &t : turns) {
        SCOPED_TRACE(t.what);
        t.run();
        EXPECT_EQ(editor.document().lines(), t.lines);
    }

    // A line 0 that is not a name line (the name line was deleted) is left as it is.
    test::change(editor, [&](SongWriter &w) { w.remove(0); });
    editor.setObjectName("Other");
    EXPECT_EQ(editor.document().lines(), (std::vector<std::string>{"#PLAY d"}));
    // The object name itself still changes, even where no line is there to show it.
    EXPECT_EQ(editor.state.objectName, "Other");
}
