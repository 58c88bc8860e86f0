/*
 * Records editor changes as EditStep objects and checks that undo and redo lead back to the right
 * state. recordStep runs a change and returns the differences it made to the list and to the
 * editor's marks, so steps have to be undone newest first and redone oldest first. The tests cover
 * a long script of mixed changes, changes that make no step, nested recording, values altered
 * between steps, and the name line, which follows the present object name whatever a step
 * recorded.
 */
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
    // The marks carry what is not in the list: current line, selection, octaves, idles text,
    // titles, file name and loop.
    EditorMarks marks;
    // Compared as well, although they are no part of the marks: undo and redo must leave them as
    // they are.
    std::int16_t tempo, recording;
    bool operator==(const Whole &) const = default;
};
Whole whole(const Editor &e) { return {e.codeList.lines(), EditorMarks::of(e), e.state.tempo, e.state.recording}; }

// Lets a failed EXPECT_EQ print both snapshots as text. It has to stand in the namespace of Whole,
// where googletest finds it by argument-dependent lookup.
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
    auto key = [&](const char *note, int octave) {
        for (const Key &k : keyTable())
            if (k.octave == octave && std::string(k.note) == note) return editor.pressKey(k);
    };
    struct Step {
        const char *name;
        std::function<void()> change;
    };
    // The entries run in order on one editor, and later ones rely on earlier ones: select(1) needs
    // the lines that the click commit added. A new entry must change something, or the check for
    // an empty step fails.
    const std::vector<Step> script = {
        {"note", [&] { key("C", 4); }},
        {"note", [&] { key("D#", 2); }},
        {"duration", [&] { editor.duration('Q'); }},
        {"rest", [&] { editor.rest(); }},
        {"DEL", [&] { editor.discard(); }},
        {"note", [&] { key("G", 5); }},
        {"click commit", [&] { editor.manualCommit(); }},
        {"select", [&] { editor.codeList.select(1); }},
        {"insert",
         [&] {
             key("A", 1);
             editor.finsert();
         }},
        {"commit by length",
         [&] {
             // The fresh line is "#PLAY Q", 7 characters, and each B adds 4. The eighth reaches 39
             // and commits, and the ninth starts the next line, so a single step holds a commit
             // and a new note.
             for (int i = 0; i < 9; ++i) key("B", 3);
         }},
        {"commit by X, idles corrected",
         [&] {
             // The box goes from "4" to "a" and is corrected to "0" by the commit, all within one
             // step. Undo must return to "4", not to the "a" in between.
             editor.setIdlesText("a");
             editor.setCurrentLine("#PLAY " + std::string(29, 'x'));
             editor.rest();
         }},
        {"select", [&] { editor.codeList.select(2); }},
        {"delete", [&] { editor.fsuprime(); }},
        {"manual editor",
         [&] {
             editor.codeList.replace(0, "'Other"); // a name line would show the object name
             editor.codeList.append("#PLAY abc");
             editor.codeList.remove(1);
         }},
        {"generator", [&] { editor.codeList.append("#PLAY qcdefgab"); }},
        {"transpose", [&] { ASSERT_TRUE(transpose(editor, TransposeScope::Song, 5).ok()); }},
        {"new", [&] { editor.Fnew(dialogs); }},
        {"load",
         [&] {
             editor.Fnew(dialogs);
             for (const char *l : {"#PLAY cde", "/i", "#PLAY fga"}) editor.codeList.append(l);
             editor.setCurrentLine("#PLAY +C");
             editor.state.lineOctave = 4;
             editor.state.spareOctave = 2;
             editor.state.songTitle = "Loaded";
             editor.state.songAuthor = "Someone";
             editor.state.musicLoop = kTrue;
             editor.state.currentFileName = "/songs/loaded.cbx";
             editor.codeList.select(2);
         }},
    };
    std::vector<Whole> before, after;
    std::vector<EditStep> steps;
    for (const Step &s : script) {
        before.push_back(whole(editor));
        steps.push_back(recordStep(editor, s.change));
        after.push_back(whole(editor));
        EXPECT_FALSE(steps.back().empty()) << s.name;
    }
    // Counts down with an unsigned index: the test runs before the decrement, so the body sees the
    // last index down to 0 and the loop ends without wrapping.
    for (std::size_t i = steps.size(); i-- > 0;) {
        steps[i].undo(editor);
        EXPECT_EQ(whole(editor), before[i]) << "undo " << script[i].name << " (" << i << ")";
    }
    // All steps are undone by now, so redoing from the first meets the very state each one was
    // recorded on.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].redo(editor);
        EXPECT_EQ(whole(editor), after[i]) << "redo " << script[i].name << " (" << i << ")";
    }
}

TEST(History, NothingChangedIsNoStepAndAnInnerRecorderLeavesItAllToTheOuterOne) {
    SilentSoundPlayer silent;
    Editor editor(silent, AppPaths("/app"));
    editor.appendNameLine();
    // With recording off a key press writes nothing to the line. The last key and the tempo do
    // change, but neither counts as something to undo.
    editor.toggleRecord();
    EXPECT_TRUE(recordStep(editor, [&] {
                    editor.pressKey(keyTable()[30]);
                    editor.tempoUp();
                }).empty());
    editor.toggleRecord();

    EditStep inner;
    // Both appends happen while the outer recorder is at work. The inner one returns an empty
    // step, so undoing the outer step removes "one" and "two" together and nothing is undone
    // twice.
    const EditStep outer = recordStep(editor, [&] {
        editor.codeList.append("one");
        inner = recordStep(editor, [&] { editor.codeList.append("two"); });
    });
    EXPECT_TRUE(inner.empty());
    outer.undo(editor);
    EXPECT_EQ(editor.codeList.lines(), std::vector<std::string>{"@Music"});
    // The list's journal is set only while a step is being recorded.
    EXPECT_EQ(editor.codeList.journal(), nullptr);
}

TEST(History, UndoLeavesAloneWhatTheStepDidNotChange) {
    SilentSoundPlayer silent;
    Editor editor(silent, AppPaths("/app"));
    editor.appendNameLine();
    const EditStep step = recordStep(editor, [&] { editor.codeList.append("#PLAY c"); });
    // Changed between steps: Preferences, the idles box, Save as.
    editor.state.songTitle = "Renamed";
    editor.setIdlesText("2");
    editor.state.currentFileName = "/x.cbx";
    step.undo(editor);
    // The step holds only what its own change touched, here one appended line. Restoring a full
    // snapshot would set title, idles and file name back too.
    EXPECT_EQ(editor.state.songTitle, "Renamed");
    EXPECT_EQ(editor.idlesText(), "2");
    EXPECT_EQ(editor.state.currentFileName, "/x.cbx");
    // A step has to stay small, as its size should follow the change and not the length of the
    // song.
    EXPECT_LT(step.memoryBytes(), 1024u);
}

// No undo or redo brings an old object name back into the name line: the exports write the
// present name, so the list shows it.
TEST(History, TheNameLineShowsThePresentObjectNameThroughUndoAndRedo) {
    SilentSoundPlayer silent;
    test::NoDialogs dialogs;
    Editor editor(silent, AppPaths("/app"));
    editor.appendNameLine();
    const EditStep note = recordStep(editor, [&] { editor.codeList.append("#PLAY c"); });
    const EditStep cleared = recordStep(editor, [&] { editor.clearProject(); });
    const EditStep loaded = recordStep(editor, [&] {
        Song song = editor.song();
        song.lines = {"@Music", "#PLAY d"}; // a read song's line 0 is the name line it was given
        editor.applySong(song);
    });

    editor.setObjectName("Tune");
    EXPECT_EQ(editor.codeList.lines(), (std::vector<std::string>{"@Tune", "#PLAY d"}));

    struct Turn {
        const char *what;
        std::function<void()> run;
        std::vector<std::string> lines;
    };
    // The three undos run against the order of recording and the redos along it. The recorded
    // lines say "@Music", yet "@Tune" has to show after every turn.
    const Turn turns[] = {
        {"undo load", [&] { loaded.undo(editor); }, {"@Tune"}},
        {"undo new", [&] { cleared.undo(editor); }, {"@Tune", "#PLAY c"}},
        {"undo note", [&] { note.undo(editor); }, {"@Tune"}},
        {"redo note", [&] { note.redo(editor); }, {"@Tune", "#PLAY c"}},
        {"redo new", [&] { cleared.redo(editor); }, {"@Tune"}},
        {"redo load", [&] { loaded.redo(editor); }, {"@Tune", "#PLAY d"}},
    };
    for (const Turn &t : turns) {
        SCOPED_TRACE(t.what);
        t.run();
        EXPECT_EQ(editor.codeList.lines(), t.lines);
    }

    // A line 0 that is not a name line (the name line was deleted) is left as it is.
    editor.codeList.remove(0);
    editor.setObjectName("Other");
    EXPECT_EQ(editor.codeList.lines(), (std::vector<std::string>{"#PLAY d"}));
    EXPECT_EQ(editor.state.objectName, "Other");
}
