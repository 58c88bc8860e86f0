// The recovery copy: every part of the song under work comes back exactly, texts too long
// for a song file included, and a damaged copy is refused without harm.

#include "songedits.h"
#include "editor/editor.h"
#include "files/recovery.h"
#include "fakes.h"

#include <gtest/gtest.h>

using namespace cbx;

namespace {
// The tests change one part of this copy at a time. The spare octave, line octave and tempo hold
// 4, 5 and 6, so two of them swapped on the way through the bytes would break the comparison.
RecoveryCopy sample() {
    RecoveryCopy c;
    c.song.title = "Rondo";
    c.song.author = "Composer";
    c.song.lines = {"@Tune", "#PLAY +cxxx-dxxx", "/i/i/i/i", "'a comment"};
    c.song.currentLine = "#PLAY exx";
    c.song.spareOctave = 4;
    c.song.lineOctave = 5;
    c.song.musicLoop = -1;
    c.tempo = 6;
    c.recording = 0;
    c.keyOctave = 2;
    c.selected = 2;
    c.noteLetter = "e";
    c.idlesText = "7";
    c.currentFileName = "/home/user/rondo.cbx";
    return c;
}
} // namespace

TEST(Recovery, EveryPartComesBack) {
    struct Case {
        const char *name;
        RecoveryCopy copy;
    };
    std::vector<Case> cases = {{"a song", sample()}};
    RecoveryCopy longTexts = sample();
    // Past the 30 characters a song file's title holds.
    longTexts.song.title = std::string(47, 'T');
    longTexts.song.author = std::string(60, 'A');
    longTexts.song.lines[1] = "#PLAY " + std::string(70, 'c');
    longTexts.song.lines[3] = std::string(49, '\'');
    longTexts.song.currentLine = "#PLAY " + std::string(300, 'd');
    cases.push_back({"texts past a song file's room", longTexts});
    RecoveryCopy empty = sample();
    empty.song.lines.clear();
    // With no lines left, the sample's selection of 2 would point at nothing.
    empty.selected = -1;
    cases.push_back({"an empty code list", empty});
    RecoveryCopy nameOnly = sample();
    nameOnly.song.lines = {"@edited name line, longer than a slot holds at all"};
    nameOnly.selected = 0;
    cases.push_back({"the name line alone", nameOnly});
    RecoveryCopy odd = sample();
    odd.song.musicLoop = 7;
    odd.noteLetter = "";
    odd.idlesText = "";
    odd.song.title = "caf\xe9, \"quoted\"";
    cases.push_back({"odd values", odd});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = encodeRecovery(c.copy);
        const auto back = decodeRecovery(bytes);
        // ASSERT leaves the test here, so a refused copy is not dereferenced below.
        ASSERT_TRUE(back) << back.message();
        EXPECT_EQ(*back, c.copy);
        // The copy begins as a song file: Load reads it as one.
        const SongReadResult song = decodeSong(bytes, "@Music");
        EXPECT_TRUE(song.complete());
        // The song part holds the shortened title: of 47 letters T the first 30 are read. The full
        // text is for decodeRecovery alone to give back.
        EXPECT_EQ(song.song.title, c.copy.song.title.substr(0, 30));
    }
}

TEST(Recovery, FromTheEditorAndBack) {
    SilentSoundPlayer sound;
    Editor ed(sound, AppPaths("/nonexistent"));
    ed.appendNameLine();
    test::change(ed, [&](SongWriter &w) { w.append("#PLAY c"); });
    test::change(ed, [&](SongWriter &w) { w.append("/i/i"); });
    test::change(ed, [&](SongWriter &w) { w.select(1); });
    test::change(ed, [&](SongWriter &w) { w.setCurrentLine("#PLAY +d"); });
    ed.setIdlesText("2");
    ed.state.tempo = 1;
    ed.state.recording = 0;
    test::change(ed, [&](SongWriter &w) { w.setTitle("Mine"); });
    const RecoveryCopy copy = recoveryOf(ed);

    Editor other(sound, AppPaths("/nonexistent"));
    other.appendNameLine();
    // The second editor already holds a line of its own, so restoring has to replace the code
    // list, not add to it.
    test::change(other, [&](SongWriter &w) { w.append("something else"); });
    restoreRecovery(other, copy);
    EXPECT_EQ(other.document().lines(), ed.document().lines());
    EXPECT_EQ(other.document().selected(), 1);
    EXPECT_EQ(other.currentLine(), "#PLAY +d");
    EXPECT_EQ(other.idlesText(), "2");
    EXPECT_EQ(other.state.tempo, 1);
    EXPECT_EQ(other.state.recording, 0);
    EXPECT_EQ(other.document().title(), "Mine");
    // Comparing whole copies also covers the parts not checked one by one above, such as the key
    // octave and the note letter.
    EXPECT_EQ(recoveryOf(other), copy);
}

TEST(Recovery, DamagedCopiesAreRefused) {
    const Bytes whole = encodeRecovery(sample());
    // The full length is left out, as that copy is valid; the cuts run from no bytes to all but
    // the last.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const auto r = decodeRecovery(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(r) << cut;
        EXPECT_FALSE(r.message().empty());
    }
    Bytes longer = whole;
    longer.push_back(0);
    const auto longerRead = decodeRecovery(longer);
    EXPECT_FALSE(longerRead);
    EXPECT_EQ(longerRead.message(), "it holds bytes after its end");
    // A plain song file is no recovery copy.
    Bytes song;
    // A recovery copy begins as a song file, so these bytes can be told apart only by what is
    // missing after the song.
    encodeSong(sample().song, song);
    const auto songRead = decodeRecovery(song);
    EXPECT_FALSE(songRead);
    EXPECT_EQ(songRead.message(), "it is no recovery copy of this version");
    // Every byte spoilt in turn: refused or read, never more.
    for (std::size_t at = 0; at < whole.size(); ++at) {
        Bytes spoilt = whole;
        // XOR with a value other than zero changes the byte whatever it was: 0x00 becomes 0xA5.
        // The result is not checked, because a changed letter in a text may still make a readable
        // copy.
        spoilt[at] ^= 0xA5;
        (void)decodeRecovery(spoilt);
    }
}
