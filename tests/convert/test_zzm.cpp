// ZZM collections: every variant of the format read, the songs as the engine plays them
// once imported, and what we write read back song for song.

#include "songedits.h"
#include "convert/zzm.h"
#include "convert/zzmimport.h"
#include "editor/editor.h"
#include "files/songfile.h"
#include "convert/conversion.h"
#include "convert/songimport.h"
#include "zzt/music/analysis.h"
#include "zzt/music/playparser.h"
#include "zzt/music/playsplit.h"
#include "fakes.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace cbx;
using cbx::songfile::kCountLimit;
using Lines = std::vector<std::string>;

namespace {
// What one song of a collection must read back as. The reader's songs are compared with it field
// by field, and the lines are bare notes, without the "#PLAY" that the editor's songs carry.
struct WantSong {
    int number;
    const char *title;
    Lines lines;
};

// Puts a CR before each LF and copies the rest as it is: "c\nd" becomes "c\r\nd". The input must
// hold bare LFs, since "\r\n" would come out as "\r\r\n".
std::string crlf(std::string text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}
} // namespace

// Each row is a whole file as text, read from memory. An empty version or title means the file
// gives none, and song lines are expected trimmed, with blank ones left out.
TEST(Zzm, EveryVariantReads) {
    struct Case {
        const char *name;
        std::string text;
        const char *version, *title;
        std::vector<WantSong> songs;
        // The sum of two counters of the reader. In "ycdy3e" and "Y.c" three marks become t or T
        // and one 3 is dropped, which makes 4. In the #play row one y is in "y.e" and the other in
        // "#playing", which is no #play statement and so turns into "#plating": 2.
        int shortened; // 64th notes and triplet marks changed
    };
    const Case cases[] = {
        {"no header (older files)",
         "; $TITLE Old~One\n; $SONG 1\ncde\n; $SONG ENDS\n; $SONG 2\nq+c\n; $SONG ENDS\n; $EOF\n",
         "",
         "Old One",
         {{1, "", {"cde"}}, {2, "", {"q+c"}}},
         0},
        {"v1.0 with CR LF",
         crlf("; ZZT Music File v1.0\n; $TITLE My~Songs\n; $GENDATE 01-02-1997\n; $GENTIME 10:11:12\n"
              "; $SONGS BEGIN\n; $SONG TITLE 1 First~tune\n; $SONG 1\nicdefg\n\n  iab+c  \n; $SONG ENDS\n"
              "; $SONGS END\n; $EOF\n"),
         "1.0",
         "My Songs",
         {{1, "First tune", {"icdefg", "iab+c"}}},
         0},
        {"v1.1 turns 64th notes into t, and drops their triplet mark",
         "; ZZT Music File v1.1\n; $SONG 1\nycdy3e\nY.c\n; $SONG ENDS\n",
         "1.1",
         "",
         {{1, "", {"tcdte", "T.c"}}},
         4},
        {"y in an older version is left to ZZT",
         "; ZZT Music File v1.0\n; $SONG 1\nyc\n; $SONG ENDS\n",
         "1.0",
         "",
         {{1, "", {"yc"}}},
         0},
        {"titles after EOF, and before their song",
         "; $SONG TITLE 2 Early\n; $SONG 1\nc\n; $SONG ENDS\n; $SONG 2\nd\n; $SONG ENDS\n; $EOF\ne\n"
         "; $SONG TITLE 1 Late~one\n",
         "",
         "",
         {{1, "Late one", {"c"}}, {2, "Early", {"d"}}},
         0},
        {"a song without SONG ENDS ends at the next",
         "; $SONGS BEGIN\n; $SONG 1\nc\n; $SONG 2\nd\n; a comment\n; $SONGS END\nstray\n",
         "",
         "",
         {{1, "", {"c"}}, {2, "", {"d"}}},
         0},
        {"an empty song",
         "; $SONG 1\n; $SONG ENDS\n; $SONG 2\ng\n; $SONG ENDS\n",
         "",
         "",
         {{1, "", {}}, {2, "", {"g"}}},
         0},
        {"repeated and missing numbers are numbered on",
         "; $SONG 4\nc\n; $SONG 4\nd\n; $SONG x\ne\n",
         "",
         "",
         {{4, "", {"c"}}, {5, "", {"d"}}, {6, "", {"e"}}},
         0},
        {"a line written as a #play statement is read as the notes it plays",
         "; ZZT Music File v1.1\n; $SONG 1\n#play qcde\n#PLAY\n  #Play\ty.e\n#playing c\n; $SONG ENDS\n",
         "1.1",
         "",
         {{1, "", {"qcde", "t.e", "#plating c"}}},
         2},
        {"bare CR line ends and lower-case commands",
         "; $song 1\rc\rd\r; $song ends\r",
         "",
         "",
         {{1, "", {"c", "d"}}},
         0},
    };
    for (const Case &c : cases) {
        const Result<zzm::Collection> read = zzm::readCollection(c.text);
        ASSERT_TRUE(read) << c.name << ": " << read.message();
        EXPECT_EQ(read->version, c.version) << c.name;
        EXPECT_EQ(read->title, c.title) << c.name;
        // This has to stop the test when the counts differ, because the loop below indexes both
        // lists by the same number.
        ASSERT_EQ(read->songs.size(), c.songs.size()) << c.name;
        for (std::size_t i = 0; i < c.songs.size(); ++i) {
            EXPECT_EQ(read->songs[i].number, c.songs[i].number) << c.name << " song " << i;
            EXPECT_EQ(read->songs[i].title, c.songs[i].title) << c.name << " song " << i;
            EXPECT_EQ(read->songs[i].lines, c.songs[i].lines) << c.name << " song " << i;
        }
        EXPECT_EQ(read->shortened + read->tripletsDropped, c.shortened) << c.name;
        // A file whose notes were changed must say so in its first note. Rows with 0 are not
        // checked for notes here, so a reader that adds other remarks to them still passes.
        if (c.shortened > 0) {
            ASSERT_FALSE(read->notes.empty()) << c.name;
            EXPECT_NE(read->notes[0].find("became \"t\""), std::string::npos) << c.name;
        }
    }
}

TEST(Zzm, DamagedFilesAreRefused) {
    // The length is given because the text holds a NUL: 10 characters for the first line, then c,
    // NUL, d and LF make 14. Without it the string would end after "c", and that is a readable
    // song.
    const std::string nul("; $SONG 1\nc\0d\n", 14);
    // The last of the four has proper ZZM commands but no song between them, so commands alone do
    // not make a collection.
    for (const std::string &text : {nul, std::string("just some text\n"), std::string(""),
                                    std::string("; $SONGS BEGIN\n; $SONGS END\n; $EOF\n")}) {
        const Result<zzm::Collection> read = zzm::readCollection(text);
        EXPECT_FALSE(read) << text;
        // EXPECT_FALSE lets the test go on after a failure, so the message is looked at only where
        // there was a refusal.
        if (!read) {
            EXPECT_NE(read.message().find("is no ZZM file"), std::string::npos);
        }
    }
}

// Imported, every song plays as its lines do one statement at a time, whole: the fitter's
// idles drop nothing and leave no gap, and long lines are cut without changing a note.
TEST(Zzm, ImportedSongPlaysItsLines) {
    zzm::Song song;
    song.number = 3;
    song.title = "Fast one";
    // Lines picked to strain the import: many short notes, one of 92 characters that has to be
    // cut, a triplet, drums and a rest, and octave signs piled up far beyond a few steps.
    song.lines = {"icdefgab+cdefgab+c-c#d#f#g#a#", "t" + std::string(90, 'c') + "d", "q.c3e", "s9x1+c",
                  "h-c-----c+++++++++c"};
    const ZzmImport imported = songFromZzm(song);
    ASSERT_TRUE(imported.song.title.has_value());
    EXPECT_EQ(*imported.song.title, "Fast one");
    EXPECT_EQ(imported.song.musicLoop, kFalse);
    for (const std::string &l : imported.song.lines) EXPECT_LE(l.size(), kLineRoom) << l;

    // The expected notes come straight from the source lines through the splitter and the parser,
    // not through the importer, so a fault in the import cannot hide in both sides of the
    // comparison.
    std::vector<music::PlayPair> want;
    for (const std::string &l : song.lines)
        for (const std::string &piece : music::splitPlayBySounds("#PLAY " + l, 100))
            for (const music::PlayPair &p : music::parsePlay(*music::playArgument(piece)).pairs) want.push_back(p);
    const music::SongAnalysis played = music::analyzeSong(playedLines(imported.song.lines, kFalse));
    EXPECT_TRUE(played.drops.empty());
    EXPECT_TRUE(played.gaps.empty());
    // Equal counts come first: a lost note would otherwise shift the later comparisons, or index
    // past the end of the shorter list.
    ASSERT_EQ(played.notes.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(played.notes[i].note, want[i].note) << i;
        EXPECT_EQ(played.notes[i].ticks, music::ticksOf(want[i].duration)) << i;
        if (i > 0) {
            // Each note starts on the tick where the one before it ends. A note at tick 10 lasting
            // 4 ticks must be followed by one at tick 14.
            EXPECT_EQ(played.notes[i].tick, played.notes[i - 1].tick + played.notes[i - 1].ticks) << i;
        }
    }
    // The length reported for the collection's song is held against the same parsed notes, so it
    // has to agree with what is played after the import.
    long long ticks = 0;
    for (const auto &p : want) ticks += music::ticksOf(p.duration);
    EXPECT_EQ(zzm::songTicks(song), ticks);
}

// A song whose lines cut into more code lines than a song holds is refused before the
// fitter works on it (16 MiB of notes would be over a million lines), and says why.
TEST(Zzm, ASongLongerThanASongHoldsIsRefused) {
    zzm::Song song;
    song.number = 2;
    // One source line with 42 notes for each code line a song may hold. With the limit of 32767
    // named in the message that is 1,376,214 notes, too many for the lines they are cut into.
    song.lines = {"i" + std::string(kCountLimit * 42, 'c')};
    const ZzmImport imported = songFromZzm(song);
    ASSERT_TRUE(imported.refusal);
    // The blank after the number is part of the search, so that "Song 20" would not pass for song
    // 2. The number is the song's own, not its place in the collection.
    EXPECT_NE(imported.refusal->find("Song 2 "), std::string::npos) << *imported.refusal;
    EXPECT_NE(imported.refusal->find("at most 32767"), std::string::npos) << *imported.refusal;
    // A refused import hands back no lines at all, so a caller cannot take the first part of the
    // song for the whole.
    EXPECT_TRUE(imported.song.lines.empty());
    // One that fits is no refusal.
    song.lines = {"i" + std::string(1000, 'c')};
    EXPECT_FALSE(songFromZzm(song).refusal);
}

TEST(Zzm, WrittenFilesReadBackSongForSong) {
    zzm::Collection c;
    c.title = "A collection";
    // The numbers jump from 2 to 7 and must stay so. The second song has neither title nor lines,
    // the third has a tilde in its title and a line that starts like a comment.
    c.songs = {{1, "One song", {"icdef", "q+c-x"}}, {2, "", {}}, {7, "Tilde~kept apart", {"; bad start", "w.c"}}};
    ::setenv("SOURCE_DATE_EPOCH", "946782245", 1); // 2000-01-02 03:04:05 UTC
    // The time is taken while SOURCE_DATE_EPOCH is set, which fixes the date and time checked
    // below. The variable is removed right after, so that later tests in this process do not
    // inherit it.
    const std::string text = zzm::writeCollection(c, zzm::stampTime());
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(text.substr(0, 23), "; ZZT Music File v1.0\r\n");
    // The date is written month first: the second of January is 01-02-2000.
    EXPECT_NE(text.find("; $GENDATE 01-02-2000\r\n; $GENTIME 03:04:05\r\n"), std::string::npos);
    EXPECT_NE(text.find("; $SONG TITLE 1 One~song\r\n; $SONG 1\r\nicdef\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), "; $EOF\r\n");
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ASSERT_EQ(text[i - 1], '\r') << i;
        }

    const Result<zzm::Collection> back = zzm::readCollection(text);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back->version, "1.0");
    EXPECT_EQ(back->title, c.title);
    ASSERT_EQ(back->songs.size(), 3u);
    EXPECT_EQ(back->songs[0].lines, c.songs[0].lines);
    EXPECT_EQ(back->songs[0].title, "One song");
    EXPECT_TRUE(back->songs[1].lines.empty());
    EXPECT_EQ(back->songs[2].number, 7);
    EXPECT_EQ(back->songs[2].title, "Tilde kept apart"); // "~" is a space in titles
    // The writer has to take the leading "; " off this line, since the reader skips lines that
    // begin so as comments and the notes would be lost.
    EXPECT_EQ(back->songs[2].lines, (Lines{"bad start", "w.c"}));
    EXPECT_TRUE(back->notes.empty());
}

// The editor's song out as a collection and in again: the same notes.
TEST(Zzm, SongRoundTripThroughTheEditor) {
    test::FakeSound sound;
    test::TempDir dir;
    AppPaths paths(dir.path());
    Editor editor(sound, paths);
    // The idle lines stand between and after the notes. They belong to the timing of a ZZT program
    // and must not turn up among the lines of the collection.
    test::change(editor, [&](SongWriter &w) { w.assign({"@Music", "#PLAY icdef", "/i/i", "#PLAY q+c-x", "/i"}); });
    test::change(editor, [](SongWriter &w) { w.setTitle("Round trip"); });
    const zzm::Collection c = collectionOf(editor.song(), editor.state.objectName);
    ASSERT_EQ(c.songs.size(), 1u);
    EXPECT_EQ(c.songs[0].lines, (Lines{"icdef", "q+c-x"}));
    const auto back = zzm::readCollection(zzm::writeCollection(c, {0, true}));
    ASSERT_TRUE(back);
    const ZzmImport imported = songFromZzm(back->songs[0]);
    EXPECT_EQ(*imported.song.title, "Round trip");
    // Reduces a program to pairs of note and ticks. Start times are left out on purpose of the
    // comparison: the imported song may have other idles than the one written here, and still has
    // to play the same notes for the same lengths.
    const auto notesOf = [](const Lines &program) {
        std::vector<std::pair<int, int>> out;
        for (const auto &n : music::analyzeSong(program).notes) out.emplace_back(n.note, n.ticks);
        return out;
    };
    EXPECT_EQ(notesOf(playedLines(imported.song.lines, kFalse)),
              notesOf(playedLines({"#PLAY icdef", "/i/i", "#PLAY q+c-x", "/i"}, kFalse)));
}
