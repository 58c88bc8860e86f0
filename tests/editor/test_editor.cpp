/*
 * Drives an Editor through key presses, durations, commits, list edits and loads, and compares the
 * text it leaves with exact strings. A pressed key plays its sound, then adds octave shifts, the
 * note and its rests to the current #PLAY line; a commit moves that line into the song's list,
 * usually with an idle line of /i after it, and starts a fresh line in octave 3. The line, its
 * octave, the list and the selection sit in the editor's document, while tempo, duration and
 * switches sit in its state, so cases sharing one editor must reset what earlier ones changed.
 */
#include "songedits.h"
#include "editor/editor.h"
#include "files/songfile.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace cbx;

namespace {
// GoogleTest builds a new fixture for each test, so state carries over only between the cases
// looped over inside one test.
struct Fixture : ::testing::Test {
    test::FakeSound player;
    std::vector<std::string> lineWhilePlaying; // the current line while each sound played
    // The editor is built with the fake player, and members are constructed in declaration order,
    // so player has to stay declared above it.
    Editor editor{player, AppPaths("/app")};
    void SetUp() override {
        // The callback runs while pressKey is still at work, which lets a test see the line as it
        // stood at the moment of the sound.
        player.onPlay = [this](const std::string &) { lineWhilePlaying.push_back(editor.currentLine()); };
        // Puts the "@Music" line in the list, which is why counts here start at 1 and a commit
        // with its idle line brings them to 3.
        editor.appendNameLine();
    }
    // Looks the key up by note and octave and presses it the way the user would. An unknown key is
    // a fatal failure, but FAIL only leaves this helper, so the calling test still runs on.
    void key(const char *note, int octave) {
        for (const Key &k : keyTable())
            if (k.octave == octave && std::string(k.note) == note) return editor.pressKey(k);
        FAIL() << "no key " << note << octave;
    }
    std::vector<std::string> list() const { return editor.document().lines(); }
};
using EditorTest = Fixture;
} // namespace

// Covers shifts, rests, a duration and the automatic commit in one song. A row with a null note is
// a duration press. The line is 32 characters long after the third G, so the fourth "Gxxx" makes
// 36 and commits it.
TEST_F(EditorTest, WorkedExampleStepByStep) {
    struct Step {
        const char *note;
        int octave;
        char duration;
        const char *line;
        int lineOctave;
    };
    const Step steps[] = {
        {"C", 4, 0, "#PLAY +Cxxx", 4},
        {"D#", 2, 0, "#PLAY +Cxxx--D#xxx", 2},
        {nullptr, 0, 'Q', "#PLAY +Cxxx--D#xxxQ", 2},
        {"G", 3, 0, "#PLAY +Cxxx--D#xxxQ+Gxxx", 3},
        {"G", 3, 0, "#PLAY +Cxxx--D#xxxQ+GxxxGxxx", 3},
        {"G", 3, 0, "#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxx", 3},
        {"G", 3, 0, "#PLAY Q", 3}, // the next line goes on in quarters
    };
    for (const Step &s : steps) {
        if (s.note)
            key(s.note, s.octave);
        else
            editor.duration(s.duration);
        EXPECT_EQ(editor.currentLine(), s.line);
        EXPECT_EQ(editor.document().lineOctave(), s.lineOctave);
    }
    EXPECT_EQ(list(), (std::vector<std::string>{"@Music", "#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxxGxxx", "/i/i/i/i"}));
    EXPECT_EQ(player.played.front(), AppPaths("/app").soundFile("do4").string());
}

// Each octave of difference costs one sign, plus for up and minus for down. From 5 to 1 the second
// key adds "----E"; from 2 to 2 it adds just "E".
TEST_F(EditorTest, ShiftsBetweenEveryPairOfOctaves) {
    for (int from = 1; from <= 5; ++from)
        for (int to = 1; to <= 5; ++to) {
            // Clears the line and puts its octave back to 3, so the shift in front of the first C
            // depends on this round alone and the line stays far too short to commit.
            editor.discard();
            // Without rests the text after the first key is exactly the signs and the letter,
            // which keeps the expected string simple.
            editor.state.autoRests = kFalse;
            key("C", from);
            const std::string before = editor.currentLine();
            key("E", to);
            const int d = to - from;
            const std::string expected =
                before + std::string(static_cast<std::size_t>(d < 0 ? -d : d), d < 0 ? '-' : '+') + "E";
            EXPECT_EQ(editor.currentLine(), expected) << from << "->" << to;
            EXPECT_EQ(editor.document().lineOctave(), to);
        }
}

TEST_F(EditorTest, SoundPlaysBeforeTheNoteIsWritten) {
    key("A", 3);
    key("B", 3);
    ASSERT_EQ(lineWhilePlaying.size(), 2u);
    // The first sound finds the line still empty and the second finds only the A: each note is
    // added after its own sound.
    EXPECT_EQ(lineWhilePlaying[0], "#PLAY ");
    EXPECT_EQ(lineWhilePlaying[1], "#PLAY Axxx");
}

TEST_F(EditorTest, RecordingOffOnlyPlaysAndRemembersTheKey) {
    editor.toggleRecord();
    EXPECT_EQ(editor.state.recording, kFalse);
    key("G#", 5);
    EXPECT_EQ(editor.currentLine(), "#PLAY ");
    // The line octave stays at 3 although a key in octave 5 was pressed, because nothing was
    // written; keyOctave in the state follows the key instead. Mixing the two would put wrong
    // shifts before the next recorded note.
    EXPECT_EQ(editor.document().lineOctave(), 3);
    EXPECT_EQ(editor.state.noteLetter, "G#");
    EXPECT_EQ(editor.state.keyOctave, 5);
    EXPECT_EQ(player.played.size(), 1u);
    editor.toggleRecord();
    EXPECT_EQ(editor.state.recording, kTrue);
    editor.state.recording = 1; // only -1 and 0 toggle
    editor.toggleRecord();
    EXPECT_EQ(editor.state.recording, 1);
}

// The tempo is the number of x rests after a note, so 0 adds none. The autoRests switch comes
// first: with it off, a tempo of 5 adds none either.
TEST_F(EditorTest, NoRestsWithTempoZeroOrAutoRestsOff) {
    editor.state.tempo = 0;
    key("C#", 3);
    EXPECT_EQ(editor.currentLine(), "#PLAY C#");
    editor.state.tempo = 5;
    editor.state.autoRests = 0;
    key("D", 3);
    EXPECT_EQ(editor.currentLine(), "#PLAY C#D");
    editor.state.autoRests = 1; // not -1: off
    key("E", 3);
    EXPECT_EQ(editor.currentLine(), "#PLAY C#DE");
}

// Notes and rests commit once the line reaches 36 characters. Durations follow another limit: they
// are accepted up to 39 characters and leave the line where it is.
TEST_F(EditorTest, CommitRuleAtTheBoundary) {
    struct Case {
        std::size_t before;
        const char *action;
        bool commits;
    };
    // Length before the action; a note adds "C" plus 3 rests.
    const Case cases[] = {
        {31, "key", false},                     // 35 stays
        {32, "key", true},                      // 36 commits
        {35, "X", true},                        // X on 35 makes 36
        {34, "X", false},   {38, "dur", false}, // duration on 38 gives 39, never commits
        {39, "dur", false},                     // on 39 ignored
    };
    for (const Case &c : cases) {
        editor.discard();
        test::change(editor, [&](SongWriter &w) { w.assign({"@Music"}); });
        // "#PLAY " takes 6 of the wanted characters and x fills the others: 31 gives 25 x, and
        // "Cxxx" then brings the line to 35.
        test::change(editor, [&](SongWriter &w) { w.setCurrentLine("#PLAY " + std::string(c.before - 6, 'x')); });
        const std::string action = c.action;
        if (action == "key")
            key("C", 3);
        else if (action == "X")
            editor.rest();
        else
            editor.duration('W');
        SCOPED_TRACE(std::to_string(c.before) + " " + action);
        if (c.commits) {
            // A bare "#PLAY " is expected because the duration rows stand last in the table. With
            // W already in force, a fresh line would begin "#PLAY W", so a committing row placed
            // after them would need another expectation.
            EXPECT_EQ(editor.currentLine(), "#PLAY ");
            ASSERT_EQ(editor.document().count(), 3);
            EXPECT_EQ(editor.document().line(1).size(), c.before + (action == "key" ? 4 : 1));
        } else {
            EXPECT_EQ(editor.document().count(), 1);
            // A note adds 4, a rest 1, and a duration 1 below 39 characters or nothing from there
            // on.
            const std::size_t grows = action == "key" ? 4 : action == "X" ? 1 : (c.before < 39 ? 1 : 0);
            EXPECT_EQ(editor.currentLine().size(), c.before + grows);
        }
    }
}

// The number in the box is the count of /i in the idle line. A 0 still adds a line, an empty one,
// whereas text that is no number adds no line and makes the box read 0.
TEST_F(EditorTest, IdlesBoxDecidesTheIdleLine) {
    struct Case {
        const char *box;
        bool idleLineAdded;
        const char *idleLine;
        const char *boxAfter;
    };
    const Case cases[] = {{"4", true, "/i/i/i/i", "4"},
                          {"1", true, "/i", "1"},
                          {"0", true, "", "0"},
                          {"", false, "", "0"},
                          {"a", false, "", "0"}};
    for (const Case &c : cases) {
        test::change(editor, [&](SongWriter &w) { w.assign({"@Music"}); });
        editor.setIdlesText(c.box);
        // 6 + 29 = 35 characters, so the single rest below is enough to trigger the commit.
        test::change(editor, [&](SongWriter &w) { w.setCurrentLine("#PLAY " + std::string(29, 'x')); });
        // An octave other than 3 makes the reset after the commit visible in the last check.
        test::change(editor, [&](SongWriter &w) { w.setLineOctave(5); });
        editor.rest();
        SCOPED_TRACE(c.box);
        EXPECT_EQ(editor.document().count(), c.idleLineAdded ? 3 : 2);
        if (c.idleLineAdded) {
            EXPECT_EQ(editor.document().line(2), c.idleLine);
        }
        EXPECT_EQ(editor.idlesText(), c.boxAfter);
        EXPECT_EQ(editor.currentLine(), "#PLAY ");
        EXPECT_EQ(editor.document().lineOctave(), 3);
    }
}

// A manual commit works at any length: "#PLAY Cxxx" has only 10 characters and still goes into the
// list with its idle line.
TEST_F(EditorTest, ManualCommitDiscardAndTempo) {
    editor.manualCommit(); // an empty #PLAY stays where it is
    EXPECT_EQ(list(), (std::vector<std::string>{"@Music"}));
    key("C", 3);
    editor.manualCommit();
    EXPECT_EQ(list(), (std::vector<std::string>{"@Music", "#PLAY Cxxx", "/i/i/i/i"}));
    EXPECT_EQ(editor.document().spareOctave(), 3);

    key("C", 5);
    editor.discard();
    EXPECT_EQ(editor.document().count(), 3);
    key("C", 5);
    // The two plus signs show that discard also reset the octave. Had it stayed at 5 from the
    // thrown-away note, the second C5 would have been written without a shift.
    EXPECT_EQ(editor.currentLine(), "#PLAY ++Cxxx");

    editor.state.tempo = 0;
    editor.tempoDown();
    EXPECT_EQ(editor.state.tempo, 0);
    // Eight steps up from 0 end at 6, the upper limit; the step down before them shows that 0 is
    // the lower one.
    for (int i = 0; i < 8; ++i) editor.tempoUp();
    EXPECT_EQ(editor.state.tempo, 6);
}

TEST_F(EditorTest, InsertAboveTheSelectedLine) {
    test::change(editor, [&](SongWriter &w) { w.assign({"@Music", "#PLAY a", "/i"}); });
    editor.finsert(); // nothing selected: nothing happens
    EXPECT_EQ(editor.document().count(), 3);

    key("C", 5); // line ends in octave 5
    test::change(editor, [&](SongWriter &w) { w.select(0); });
    editor.finsert();
    EXPECT_EQ(list(), (std::vector<std::string>{"#PLAY ++Cxxx", "/i/i/i/i", "@Music", "#PLAY a", "/i"}));
    // The line and its idle line went in at index 0, so the selection moves from 0 to 2 and still
    // marks "@Music". Repeated inserts therefore land in the order they were made, each just above
    // the same line.
    EXPECT_EQ(editor.document().selected(), 2);
    EXPECT_EQ(editor.currentLine(), "#PLAY ");
    // The shift is written in full again, since the insert started a line in octave 3 although the
    // one before ended in 5.
    key("C", 5);
    EXPECT_EQ(editor.currentLine(), "#PLAY ++Cxxx");

    test::change(editor, [&](SongWriter &w) { w.setCurrentLine("#PLAY second"); });
    editor.finsert();
    EXPECT_EQ(list(), (std::vector<std::string>{"#PLAY ++Cxxx", "/i/i/i/i", "#PLAY second", "/i/i/i/i", "@Music",
                                                "#PLAY a", "/i"}));
    EXPECT_EQ(editor.document().selected(), 4);
    editor.finsert(); // a fresh line still goes in
    EXPECT_EQ(editor.document().line(4), "#PLAY ");
}

// Without a selection the delete does nothing. After a delete the selection is -1, so a second
// press can't remove the neighbouring line by accident.
TEST_F(EditorTest, DeleteTheSelectedLine) {
    test::change(editor, [&](SongWriter &w) { w.assign({"@Music", "#PLAY a"}); });
    editor.fsuprime();
    EXPECT_EQ(editor.document().count(), 2);
    test::change(editor, [&](SongWriter &w) { w.select(0); });
    editor.fsuprime();
    EXPECT_EQ(list(), (std::vector<std::string>{"#PLAY a"}));
    EXPECT_EQ(editor.document().selected(), -1);
}

// Any outcome but a completed save or a deliberate choice to go on must leave the list, the
// current line and its octave alone.
TEST_F(EditorTest, NewAsksEveryTimeAndKeepsTheAnswer) {
    test::NoDialogs dialogs;
    test::change(editor, [&](SongWriter &w) { w.assign({"@Music", "#PLAY a", "/i"}); });
    test::change(editor, [&](SongWriter &w) { w.setCurrentLine("#PLAY +C"); });
    test::change(editor, [&](SongWriter &w) { w.setLineOctave(4); });
    editor.state.tempo = 5;

    // Cancel, and a Save that does not save, keep the song.
    bool saves = false;
    int saved = 0;
    const auto save = [&] {
        ++saved;
        return saves;
    };
    for (int answer : {2, 1}) {
        dialogs.answer = answer; // the last button, Cancel; the first, Save
        editor.Fnew(dialogs, true, save);
        EXPECT_EQ(dialogs.asked.back(), "New project|Save changes to untitled.cbx before starting a new song?");
        // Both rounds expect 2: a Save whose callback returns false is recorded as Cancel, so the
        // song is kept.
        EXPECT_EQ(editor.state.newProjectAnswer, 2);
        EXPECT_EQ(editor.document().count(), 3);
        EXPECT_EQ(editor.currentLine(), "#PLAY +C");
        EXPECT_EQ(editor.document().lineOctave(), 4);
    }
    // Of the two rounds only the Save answer calls the callback; Cancel must not write a file.
    EXPECT_EQ(saved, 1);

    saves = true;
    editor.state.objectName = "Song";
    // The answer is still 1 from the loop, but now the save succeeds. The new name line is built
    // from objectName, giving "@Song", while the tempo of 5 survives.
    editor.Fnew(dialogs, true, save);
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(editor.state.newProjectAnswer, 1);
    EXPECT_EQ(list(), (std::vector<std::string>{"@Song"}));
    EXPECT_EQ(editor.currentLine(), "#PLAY ");
    EXPECT_EQ(editor.document().lineOctave(), 3);
    EXPECT_EQ(editor.document().spareOctave(), 3);
    EXPECT_EQ(editor.state.tempo, 5);
    editor.Fnew(dialogs, true, save); // a list of the name line alone is asked again
    EXPECT_EQ(dialogs.asked.size(), 4u);
}

// The table runs upwards in semitones, twelve to an octave from octave 1. Entry 13 is thus C# in
// octave 2 with the sound "dod2", and the position alone settles note, octave and sound name.
TEST(KeyTable, FollowsTheNamingRule) {
    const char *syllables[] = {"do", "dod", "re", "red", "mi", "fa", "fad", "sol", "sold", "la", "lad", "si"};
    const char *notes[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    int i = 0;
    for (const Key &k : keyTable()) {
        EXPECT_EQ(k.octave, i / 12 + 1);
        EXPECT_STREQ(k.note, notes[i % 12]);
        EXPECT_EQ(std::string(k.sound), std::string(syllables[i % 12]) + std::to_string(k.octave));
        // Sharps are the only note names of two characters, so the length of the name tells a
        // black key.
        EXPECT_EQ(k.black, std::string(k.note).size() == 2);
        if (!k.black) {
            // White keys lie on an even grid of 240 units starting at 120: 120, 360, 600 and so
            // on. Black keys are exempt.
            EXPECT_EQ((k.left - 120) % 240, 0) << k.control;
        }
        ++i;
    }
    EXPECT_STREQ(keyTable().front().control, "Command7");
    EXPECT_STREQ(keyTable().back().control, "Command37");
    EXPECT_STREQ(findKey("diese4")->note, "G#");
    EXPECT_EQ(accessibleKeyName(*findKey("Command35")), "F#4");
}

// The octave number goes up at C, as in scientific pitch notation: B3 needs no shift on a fresh
// line, and the C right above it already belongs to octave 4 and gets a plus.
TEST_F(EditorTest, OctaveChangesBetweenBAndC) {
    editor.pressKey(*findKey("Touche7"));
    editor.pressKey(*findKey("Command31"));
    EXPECT_EQ(editor.currentLine(), "#PLAY Bxxx+Cxxx");
}

// What a load applies for each point where reading stopped: the parts read whole, every
// line read, and the file name only for a song read to its end.
TEST_F(EditorTest, ApplySongTakesThePartsReadWhole) {
    SongReadResult read;
    read.song.title = "Rondo";
    read.song.author = "Composer";
    read.song.spareOctave = 5;
    read.song.musicLoop = kTrue;
    read.song.currentLine = "#PLAY exx";
    read.song.lineOctave = 4;
    struct Case {
        SongPart restored;
        const char *title, *author;
        std::int16_t spareOctave, loop;
        std::vector<std::string> lines;
        const char *currentLine;
        std::int16_t lineOctave;
        const char *fileName;
    };
    const EditorState before;
    const std::vector<std::string> two = {"@Music", "#PLAY c", "/i"}, cut = {"@Music", "#PLAY c"};
    // The rows run from least read to most, and a title, author, spare octave or loop value
    // applied in one row is also what the next expects. Keep that order, as the loop makes no call
    // to set those four back.
    const Case cases[] = {
        {SongPart::Nothing, "(Untitled)", "Unknown", 0, kFalse, {"@Music"}, "#PLAY ", 3, "untitled.cbx"},
        {SongPart::Title, "Rondo", "Unknown", 0, kFalse, {"@Music"}, "#PLAY ", 3, "untitled.cbx"},
        {SongPart::Author, "Rondo", "Composer", 0, kFalse, {"@Music"}, "#PLAY ", 3, "untitled.cbx"},
        {SongPart::Fields, "Rondo", "Composer", 5, kTrue, cut, "#PLAY ", 3, "untitled.cbx"},
        {SongPart::Lines, "Rondo", "Composer", 5, kTrue, two, "#PLAY ", 3, "untitled.cbx"},
        {SongPart::CurrentLine, "Rondo", "Composer", 5, kTrue, two, "#PLAY exx", 4, "/songs/rondo.cbx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.restored));
        editor.state = before;
        // A name from a former song has to be gone afterwards, even when the load broke off: a
        // later save under it would overwrite that song with a partial one.
        test::change(editor, [&](SongWriter &w) { w.setFileName("/songs/before.cbx"); });
        editor.resetCurrentLine();
        test::change(editor, [&](SongWriter &w) { w.clear(); });
        editor.appendNameLine();
        read.restored = c.restored;
        // Every line read comes along, also from a list cut off by the damage.
        read.song.lines = c.lines;
        // Selects a line so that the final check for -1 proves that applying a song drops the
        // selection.
        test::change(editor, [&](SongWriter &w) { w.select(0); });
        // The parts read whole are laid over the editor's present song, so whatever was not
        // reached keeps the present value.
        editor.applySong(read.over(editor.song()));
        test::change(editor, [&](SongWriter &w) { w.setFileName(read.saveName("/songs/rondo.cbx")); });
        EXPECT_EQ(editor.document().title(), c.title);
        EXPECT_EQ(editor.document().author(), c.author);
        EXPECT_EQ(editor.document().spareOctave(), c.spareOctave);
        EXPECT_EQ(editor.document().musicLoop(), c.loop);
        EXPECT_EQ(list(), c.lines);
        EXPECT_EQ(editor.currentLine(), c.currentLine);
        EXPECT_EQ(editor.document().lineOctave(), c.lineOctave);
        EXPECT_EQ(editor.document().fileName(), c.fileName);
        EXPECT_EQ(editor.document().selected(), -1);
    }
}

// A song comes into the list in one change, whatever its length: a view that followed it
// line by line took seconds for a long song.
TEST_F(EditorTest, ASongIsListedInOneChange) {
    SongReadResult read;
    read.restored = SongPart::CurrentLine;
    read.song.lines = {"@Music"};
    for (int i = 0; i < 5000; ++i) read.song.lines.push_back("#play c");
    test::change(editor, [&](SongWriter &w) { w.clear(); });
    editor.appendNameLine();
    int changes = 0;
    // The observer is added after the name line is in place, so it counts only what applySong
    // reports. One entry for 5000 added lines means the list was changed as a block.
    editor.document().observe([&changes](const SongChange &c) { changes += int(c.lines.size()); });
    editor.applySong(read.over(editor.song()));
    EXPECT_EQ(editor.document().count(), 5001);
    EXPECT_EQ(changes, 1);
}

// Save writes the editor's own values, nothing of a former song.
TEST_F(EditorTest, SongOfTheEditorIsWhatSaveWrites) {
    struct Case {
        const char *title, *author;
        std::int16_t spare, lineOctave, loop;
        std::vector<std::string> extra;
        const char *current;
    };
    // The last row holds values no normal session would give, such as empty texts, a spare octave
    // of -2 and a loop value of 7. They must come out unaltered, since song() is not the place to
    // tidy them.
    const Case cases[] = {
        {"(Untitled)", "Unknown", 0, 3, kFalse, {}, "#PLAY "},
        {"Rondo", "Composer", 4, 5, kTrue, {"#PLAY +c", "/i/i/i/i"}, "#PLAY exx"},
        {"", "", -2, 1, 7, {""}, ""},
    };
    for (const Case &c : cases) {
        test::change(editor, [&](SongWriter &w) { w.clear(); });
        editor.appendNameLine();
        for (const auto &l : c.extra) test::change(editor, [&](SongWriter &w) { w.append(l); });
        test::change(editor, [&](SongWriter &w) { w.setTitle(c.title); });
        test::change(editor, [&](SongWriter &w) { w.setAuthor(c.author); });
        test::change(editor, [&](SongWriter &w) { w.setSpareOctave(c.spare); });
        test::change(editor, [&](SongWriter &w) { w.setLineOctave(c.lineOctave); });
        test::change(editor, [&](SongWriter &w) { w.setMusicLoop(c.loop); });
        test::change(editor, [&](SongWriter &w) { w.setCurrentLine(c.current); });
        const Song song = editor.song();
        EXPECT_EQ(song.title, c.title);
        EXPECT_EQ(song.author, c.author);
        EXPECT_EQ(song.spareOctave, c.spare);
        EXPECT_EQ(song.lineOctave, c.lineOctave);
        EXPECT_EQ(song.musicLoop, c.loop);
        EXPECT_EQ(song.lines, list());
        EXPECT_EQ(song.currentLine, c.current);
    }
}

TEST_F(EditorTest, ANoteThatWouldPassTheSongFilesRoomGoesOnAFreshLine) {
    // Key C1, "Whole" until 39 characters, then A#5: four "+", "A#" and the tempo's rests.
    struct Case {
        int tempo;
        std::size_t wouldBe;
        bool commitsFirst;
    };
    // With 39 characters on the line, the key adds 4 signs, 2 for "A#" and the rests: 45 + 3 = 48
    // fits, 45 + 4 = 49 does not.
    const Case cases[] = {{3, 48, false}, {4, 49, true}, {6, 51, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tempo);
        test::change(editor, [&](SongWriter &w) { w.assign({"@Music"}); });
        editor.discard();
        editor.state.tempo = static_cast<std::int16_t>(c.tempo);
        // Puts the line in octave 1, which gives A#5 the longest shift there is. Counted from a
        // fresh line it takes two signs instead of four.
        key("C", 1);
        while (editor.currentLine().size() < 39) editor.duration('W');
        ASSERT_EQ(editor.currentLine().size(), 39u);
        const std::string before = editor.currentLine();
        key("A#", 5);
        const std::string rests(static_cast<std::size_t>(c.tempo), 'x');
        if (c.commitsFirst) {
            // The 39 characters are committed with their idle line; the note starts afresh
            // from octave 3.
            EXPECT_EQ(list(), (std::vector<std::string>{"@Music", before, "/i/i/i/i"}));
            // The shift is worked out again after the commit, from 3 to 5. Keeping the four signs
            // computed for the old line would put the note two octaves too high.
            EXPECT_EQ(editor.currentLine(), "#PLAY W++A#" + rests);
        } else {
            // Exactly 48 fits: the ordinary commit takes it.
            EXPECT_EQ(list(), (std::vector<std::string>{"@Music", before + "++++A#" + rests, "/i/i/i/i"}));
            EXPECT_EQ(list()[1].size(), c.wouldBe);
            EXPECT_EQ(editor.currentLine(), "#PLAY W");
        }
        EXPECT_EQ(editor.document().lineOctave(), c.commitsFirst ? 5 : 3);
        for (const std::string &l : list()) EXPECT_LE(l.size(), kLineRoom);
    }
}

// ZZT starts every #PLAY at 32nd notes: a line that leaves out the duration chosen on the
// line before plays too fast. Every fresh line starts with the duration in force.
TEST_F(EditorTest, TheDurationInForceStartsEveryFreshLine) {
    test::NoDialogs dialogs;
    struct Case {
        const char *name;
        std::function<void()> lineBreak;
    };
    // The breaks are stored as functions so that each one can be run against the same prepared
    // line.
    const Case cases[] = {
        {"automatic commit",
         [&] {
             while (editor.document().count() == 1) key("C", 3);
         }},
        {"manual commit", [&] { editor.manualCommit(); }},
        {"Enter", [&] { editor.enterCommit(); }},
        {"DEL", [&] { editor.discard(); }},
        {"New", [&] { editor.Fnew(dialogs, true, [] { return true; }); }},
        {"line-room commit",
         [&] {
             while (editor.currentLine().size() < 39) editor.duration(editor.state.duration);
             key("A#", 5); // 39 + "++A#xxx" would pass what a song file keeps
             ASSERT_EQ(editor.document().count(), 3);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // T stands for the 32nd notes a #PLAY begins with anyway, so it adds no letter to the
        // fresh line; Q has to be written out.
        for (const auto &[letter, fresh] : {std::pair<char, const char *>{'Q', "#PLAY Q"}, {'T', "#PLAY "}}) {
            test::change(editor, [&](SongWriter &w) { w.assign({"@Music"}); });
            editor.discard();
            key("E", 2);
            // W comes first so that the letter chosen last must win, and the key in octave 2 makes
            // the return to octave 3 visible.
            editor.duration('W');
            editor.duration(letter);
            EXPECT_EQ(editor.state.duration, letter);
            c.lineBreak();
            EXPECT_EQ(editor.currentLine(), fresh);
            EXPECT_EQ(editor.document().lineOctave(), 3);
        }
    }
    // A duration that does not fit on the line is not in force.
    test::change(editor, [&](SongWriter &w) { w.setCurrentLine("#PLAY " + std::string(33, 'x')); });
    // 6 + 33 = 39 characters, where durations are refused. T is still in force from the last round
    // of the loop, so the discard below must give a line without a letter.
    editor.duration('H');
    EXPECT_EQ(editor.state.duration, 'T');
    editor.discard();
    EXPECT_EQ(editor.currentLine(), "#PLAY ");
}

// A song file keeps no duration: after Load it is the current line's last duration letter.
TEST_F(EditorTest, LoadTakesTheDurationFromTheCurrentLine) {
    struct Case {
        const char *currentLine;
        char duration;
        const char *fresh;
    };
    // In the first row q, h and s follow one another and the s counts. The lower-case #play shows
    // that case is ignored, and the result is stored in upper case.
    const Case cases[] = {
        {"#PLAY qcdeh.g3sa", 'S', "#PLAY S"}, {"#play Icde", 'I', "#PLAY I"},
        {"#PLAY cde", 'T', "#PLAY "},                                                 // none written: ZZT's own
        {"#PLAY sctc", 'T', "#PLAY "},        {"'a comment with a w", 'T', "#PLAY "}, // no #PLAY line: nothing to read
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.currentLine);
        // H occurs as the result of no row, so a load that left the old duration standing would be
        // noticed.
        editor.state.duration = 'H';
        SongReadResult read;
        read.restored = SongPart::CurrentLine;
        read.song.lines = {"@Music"};
        read.song.currentLine = c.currentLine;
        editor.applySong(read.over(editor.song()));
        EXPECT_EQ(editor.state.duration, c.duration);
        // Starting a fresh line shows that the duration found is really in force and not just
        // stored.
        editor.manualCommit();
        EXPECT_EQ(editor.currentLine(), c.fresh);
    }
}

// Enter on a line that queues nothing adds no empty statement and no idle line.
TEST_F(EditorTest, EnterOnAnEmptyCurrentLineDoesNothing) {
    struct Case {
        const char *line;
        bool commits;
    };
    // Octave signs, durations, the dot and the 3 only set up later notes, so a line made of them
    // alone stays put. One rest, note or drum digit is enough to commit, and so is any statement
    // that isn't a #PLAY.
    const Case cases[] = {
        {"#PLAY ", false}, {"#PLAY Q", false},  {"#PLAY ++i.3", false}, {"#play", false},
        {"#PLAY x", true}, {"#PLAY Q+C", true}, {"#PLAY 5", true},      {"#cycle 1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        test::change(editor, [&](SongWriter &w) { w.assign({"@Music"}); });
        test::change(editor, [&](SongWriter &w) { w.setCurrentLine(c.line); });
        editor.enterCommit();
        if (c.commits) {
            EXPECT_EQ(list(), (std::vector<std::string>{"@Music", c.line, "/i/i/i/i"}));
        } else {
            EXPECT_EQ(list(), std::vector<std::string>{"@Music"});
            // The line must also keep its text, so that octave signs or a duration typed ahead are
            // not lost by pressing Enter.
            EXPECT_EQ(editor.currentLine(), c.line);
        }
    }
}
