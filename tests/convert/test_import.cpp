// Import of ZZT programs (worlds, boards, text) as songs: the rules of the program's first
// and last lines, long lines, and the engine's events before and after a round trip.

#include "editor/editor.h"
#include "files/objectprogram.h"
#include "convert/conversion.h"
#include "convert/songimport.h"
#include "tools/worlddump.h"
#include "convert/zztimport.h"
#include "zzt/music/analysis.h"
#include "zzt/music/oopline.h"
#include "zzt/music/pitch.h"
#include "zzt/music/playparser.h"
#include "zzt/music/playsplit.h"
#include "zzt/world.h"
#include "damagedworlds.h"
#include "fakes.h"
#include "fixtures.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include <atomic>

using namespace cbx;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {
using cbx::test::fixture;
using cbx::test::testWorld;

// The sounds of an analysis with their ticks and lengths, without the line numbers.
std::vector<std::tuple<std::int64_t, int, int>> sounds(const Lines &program) {
    std::vector<std::tuple<std::int64_t, int, int>> out;
    // A split line renumbers the lines after it, so two programs can sound alike and still differ
    // in line numbers. With those left out, equality means the same ticks, lengths and note bytes
    // in the same order.
    for (const auto &n : music::analyzeSong(program).notes) out.emplace_back(n.tick, n.ticks, n.note);
    return out;
}
} // namespace

TEST(SongImport, FirstAndLastLines) {
    // The program goes in and the other fields are what must come out. A first line with @ is
    // taken off, and so is a last #end or #restart, in capitals or with spaces after it too;
    // #restart sets the loop. The two comments after the name become title and author when the
    // second starts with By, and a bare #PLAY just before the last line goes as well.
    struct Case {
        const char *name;
        Lines program;
        Lines lines;
        std::int16_t loop;
        const char *title, *author; // nullptr: not given
    };
    // An #end or #restart in the middle has to stay: with that #end gone, the lines after it would
    // play although the program stops there.
    const Case cases[] = {
        {"final #end dropped", {"@tune", "#play c", "#end"}, {"#play c"}, kFalse, nullptr, nullptr},
        {"final #restart loops", {"@tune", "#play c", "#RESTART  "}, {"#play c"}, kTrue, nullptr, nullptr},
        {"only the final line",
         {"#end", "#play c", "#restart", "#play d"},
         {"#end", "#play c", "#restart", "#play d"},
         kFalse,
         nullptr,
         nullptr},
        {"no name line", {"#play c", "/i"}, {"#play c", "/i"}, kFalse, nullptr, nullptr},
        {"our text export",
         {"@Music", "'Song", "'By Me", "#PLAY C", "/i", "#end"},
         {"#PLAY C", "/i"},
         kFalse,
         "Song",
         "Me"},
        {"comments without By are lines",
         {"@x", "'one", "'two", "#play c"},
         {"'one", "'two", "#play c"},
         kFalse,
         nullptr,
         nullptr},
        {"@ later is a line", {"#play c", "@x"}, {"#play c", "@x"}, kFalse, nullptr, nullptr},
        {"#end alone", {"@x", "#end"}, {}, kFalse, nullptr, nullptr},
        {"our board export's fresh current line",
         {"@Music", "'Song", "'By Me", "#PLAY C", "#PLAY ", "#restart"},
         {"#PLAY C"},
         kTrue,
         "Song",
         "Me"},
        {"a current line with notes stays",
         {"@x", "#play c", "#PLAY d", "#end"},
         {"#play c", "#PLAY d"},
         kFalse,
         nullptr,
         nullptr},
    };
    for (const Case &c : cases) {
        const ImportedSong s = songFromProgram(c.program);
        EXPECT_EQ(s.lines, c.lines) << c.name;
        EXPECT_EQ(s.musicLoop, c.loop) << c.name;
        // A title that was not given is an empty optional, not an empty string, so presence is
        // compared first and the text is read just where one is expected.
        EXPECT_EQ(s.title.has_value(), c.title != nullptr) << c.name;
        if (c.title) {
            EXPECT_EQ(*s.title, c.title) << c.name;
        }
        if (c.author) {
            EXPECT_EQ(*s.author, c.author) << c.name;
        }
    }
}

TEST(SongImport, TextLineEnds) {
    // \r\n has to count as one line end; taken as two, it would put an empty line between a and b.
    EXPECT_EQ(textLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    // Two line ends in a row keep the empty line between them, but the line end after b opens no
    // fourth line.
    EXPECT_EQ(textLines("a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(textLines(""), Lines{});
}

TEST(SongImport, LongLinesSplitWhenTheMusicStays) {
    // 60 characters of notes in one statement, with octave, duration and dot state.
    const std::string longPlay = "#play q.+c-d+e" + std::string(23, 'g') + "h3abc#defgab++cdefgabx0";
    ASSERT_GT(longPlay.size(), 48u);
    const ImportedSong s = songFromProgram({"@x", longPlay, "#end"});
    EXPECT_EQ(s.splitLines, 1);
    EXPECT_TRUE(s.longLines.empty());
    for (const auto &l : s.lines) EXPECT_LE(l.size(), 48u) << l;
    EXPECT_EQ(sounds(playedLines(s.lines, kFalse)), sounds({"@", longPlay, "#end"}));

    // A text line cannot be split: it is kept and named.
    const std::string text(60, 'z');
    const ImportedSong t = songFromProgram({"@x", text, "#play c"});
    EXPECT_EQ(t.lines, (Lines{text, "#play c"}));
    EXPECT_EQ(t.longLines, std::vector<int>{0});
    ASSERT_EQ(t.notes().size(), 1u);
    EXPECT_NE(t.notes()[0].find("Line 2 has 60 characters"), std::string::npos);
    EXPECT_NE(t.notes()[0].find("only #PLAY and idle lines can be split"), std::string::npos) << t.notes()[0];
}

// A wait longer than a line goes on over several idle lines, as the fitter writes it; the
// case as written is kept.
TEST(SongImport, LongIdleLinesSplitIntoIdleLines) {
    std::string idles;
    for (int i = 0; i < 61; ++i) idles += i % 3 ? "/i" : "/I";
    const Lines program{"@x", "#play q" + std::string(30, 'c'), idles, "#play d", "#end"};
    const ImportedSong s = songFromProgram(program);
    EXPECT_EQ(s.splitLines, 1);
    EXPECT_TRUE(s.longLines.empty());
    ASSERT_EQ(s.lines.size(), 5u);
    std::string joined;
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_LE(s.lines[i].size(), 48u) << s.lines[i];
        EXPECT_TRUE(music::isIdleLine(s.lines[i])) << s.lines[i];
        joined += s.lines[i];
    }
    EXPECT_EQ(joined, idles);
    EXPECT_EQ(sounds(playedLines(s.lines, kFalse)), sounds({"@", program[1], idles, program[3], "#end"}));
}

// A text file as long as a song's lines may be is read, well past what one board holds.
TEST(SongImport, TextAsLongAsASongIsRead) {
    cbx::test::TempDir dir;
    std::string text = "@Music\r\n";
    while (text.size() < 300'000) text += "#PLAY icdefgabcdefgabcdefgabcdefg\r\n/i/i/i/i/i/i/i/i/i/i/i/i\r\n";
    { std::ofstream(dir / "big.txt", std::ios::binary) << text; }
    const Result<ImportedSong> read = readTextProgram(dir / "big.txt");
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(read->lines.size(), textLines(text).size() - 1);
    // Far past anything a song holds, it is refused with a reason.
    { std::ofstream(dir / "huge.txt", std::ios::binary) << std::string(kMaxTextBytes + 1, 'x'); }
    const Result<ImportedSong> huge = readTextProgram(dir / "huge.txt");
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.message().find("larger"), std::string::npos) << huge.message();
}

TEST(SongImport, SplitThatWouldChangeTheMusicIsRefused) {
    // The queue is nearly full when the long line comes: as one statement it is dropped
    // whole, split its first piece would fit, so it is kept.
    const std::string fill = "#play " + std::string(40, 'c'); // three of them: 240 bytes
    // 48 notes make a line of 54 characters, which is over the limit. At two bytes a note, as in
    // the fill lines, they need 96 bytes on top of the 240 already queued.
    const std::string longPlay = "#play " + std::string(3, 'd') + std::string(45, 'e');
    const Lines program{"@x", fill, fill, fill, longPlay, "#end"};
    const ImportedSong s = songFromProgram(program);
    EXPECT_EQ(s.splitLines, 0);
    // A long line that is kept has to be reported here, since splitLines stays 0 and says nothing
    // about it.
    EXPECT_FALSE(s.longLines.empty());
    EXPECT_EQ(sounds(playedLines(s.lines, kFalse)), sounds(program));
}

TEST(PlaySplit, PiecesStartWhereTheCutWas) {
    // A #play statement starts from the default octave and duration, so each piece repeats ++q.
    // before its note. That prefix takes 10 of the 11 characters allowed, which leaves room for
    // one note a piece.
    EXPECT_EQ(music::splitPlayLine("#play ++q.cdefg", 11),
              (Lines{"#play ++q.c", "#play ++q.d", "#play ++q.e", "#play ++q.f", "#play ++q.g"}));
    // Here the limit counts sounds, not characters. A sharp or flat belongs to the note before it,
    // so C# and D! are the two sounds of the first piece.
    EXPECT_EQ(music::splitPlayBySounds("#PLAY -ic#d!e", 2), (Lines{"#PLAY -ic#d!", "#PLAY -ie"}));
    // No pieces means the line is not one that can be split: here there is no space after #play,
    // and below there is no statement at all.
    EXPECT_TRUE(music::splitPlayLine("#playcde", 4).empty());
    EXPECT_TRUE(music::splitPlayLine("hello there", 4).empty());
}

// Lines of every sign ZZT reads, cut short or by sounds: each piece as long as asked, and
// the pieces one after another play the line's notes.
TEST(PlaySplit, PiecesPlayTheLineWhateverItHolds) {
    std::mt19937 rng(11);
    const std::string signs = "abcdefgxtsiqhw.3+-#!0129 ";
    auto pairsOf = [](const Lines &pieces) {
        std::vector<music::PlayPair> all;
        for (const std::string &p : pieces) {
            const auto parsed = music::parsePlay(*music::playArgument(p));
            all.insert(all.end(), parsed.pairs.begin(), parsed.pairs.end());
        }
        return all;
    };
    for (int k = 0; k < 3000; ++k) {
        std::string line = k % 2 ? "#PLAY " : "#play";
        if (k % 2 == 0) line += signs[rng() % signs.size()];
        for (std::size_t n = rng() % 200; n > 0; --n) line += signs[rng() % signs.size()];
        const auto argument = music::playArgument(line);
        if (!argument) {
            EXPECT_TRUE(music::splitPlayLine(line, 12).empty()) << line;
            continue;
        }
        const auto whole = music::parsePlay(*argument);
        for (std::size_t room : {std::size_t{12}, std::size_t{48}}) {
            const Lines pieces = music::splitPlayLine(line, room);
            for (const std::string &p : pieces) {
                EXPECT_LE(p.size(), room) << line;
            }
            if (!pieces.empty() && !whole.cut) {
                EXPECT_EQ(pairsOf(pieces), whole.pairs) << line;
            }
        }
        if (!whole.cut) {
            EXPECT_EQ(pairsOf(music::splitPlayBySounds(line, 20)), whole.pairs) << line;
        }
    }
}

// Every music program of HARBOUR, imported and exported again as a text file, plays as the
// original program does.
TEST(ZztImport, HarbourRoundTripKeepsTheEvents) {
    const Result<ProgramListing> read = listWorldMusic(testWorld("HARBOUR.ZZT"));
    ASSERT_TRUE(read.ok()) << read.message();
    const ProgramListing &listing = *read;
    ASSERT_EQ(listing.programs.size(), 21u);
    test::FakeSound sound;
    for (const MusicProgram &p : listing.programs) {
        SCOPED_TRACE("program " + std::to_string(p.number) + " @" + p.name);
        Editor editor(sound, AppPaths("/nonexistent"));
        Song song = editor.newSong();
        applyImport(song, songFromProgram(p.lines));
        const std::string text = objectProgram(song, editor.state.objectName, ProgramForm::Text);
        const Lines exported = textLines(text);
        EXPECT_EQ(sounds(exported), sounds(p.lines));
        EXPECT_EQ(music::analyzeSong(exported).drops.size(), static_cast<std::size_t>(p.dropped));
    }
}

TEST(ZztImport, ListingOfTheTestWorlds) {
    struct Case {
        const char *file;
        std::size_t programs; // with a line beginning "#play" (fixtureworlds.h)
    };
    for (const Case c : {Case{"HARBOUR.ZZT", 21}, Case{"GALLERY.ZZT", 2}, Case{"COTTAGE.ZZT", 1}}) {
        const Result<ProgramListing> read = listWorldMusic(testWorld(c.file));
        ASSERT_TRUE(read.ok()) << c.file;
        const ProgramListing &l = *read;
        EXPECT_EQ(l.programs.size(), c.programs) << c.file;
        for (std::size_t i = 0; i < l.programs.size(); ++i) {
            EXPECT_EQ(l.programs[i].number, static_cast<int>(i) + 1);
            bool music = false;
            for (const auto &line : l.programs[i].lines)
                music = music || music::playArgument(line) || line.rfind("#play", 0) == 0;
            EXPECT_TRUE(music) << c.file << " " << i;
        }
    }
    // The object at the gate of HARBOUR.
    const Result<ProgramListing> read = listWorldMusic(testWorld("HARBOUR.ZZT"));
    ASSERT_TRUE(read.ok()) << read.message();
    const ProgramListing &harbour = *read;
    ASSERT_FALSE(harbour.programs.empty());
    EXPECT_EQ(harbour.programs[0].board, 1);
    EXPECT_EQ(positionText(harbour.programs[0]), "30,15");
    EXPECT_EQ(harbour.programs[0].name, "Harbour of Tunes");
}

// The listing says how far its predictions are, and leaves them out when cancelled.
TEST(ZztImport, ListingReportsProgressAndStopsWhenCancelled) {
    std::atomic<int> reports{0};
    std::atomic<bool> cancel{false};
    const Result<ProgramListing> all =
        listWorldMusic(testWorld("HARBOUR.ZZT"), 2, JobControl([&](double) { ++reports; }, &cancel));
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(reports.load(), static_cast<int>(all->programs.size()));
    cancel = true;
    const Result<ProgramListing> stopped =
        listWorldMusic(testWorld("HARBOUR.ZZT"), 2, JobControl([&](double) { ++reports; }, &cancel));
    ASSERT_TRUE(stopped.ok());
    EXPECT_EQ(stopped->programs.size(), all->programs.size());
    for (const MusicProgram &p : stopped->programs) EXPECT_EQ(p.seconds, 0);
}

TEST(ZztImport, DamagedWorldsGiveTheDumpersMessages) {
    for (const test::DamagedWorld &damaged : test::damagedWorlds()) {
        SCOPED_TRACE(damaged.file);
        const Bytes &bytes = damaged.bytes;
        const Result<ProgramListing> read = listWorldMusic(bytes);
        const WorldDump dump = dumpWorld(bytes);
        EXPECT_EQ(read.ok(), dump.readable);
        // An unreadable world's one problem is why.
        const ProgramListing l = read ? *read : ProgramListing{{}, {read.message()}};
        // Every problem the dumper reports, the listing reports too.
        for (const std::string &s : dump.skipped)
            EXPECT_NE(std::find(l.problems.begin(), l.problems.end(), s), l.problems.end()) << s;
        test::FakeSound sound;
        for (const MusicProgram &p : l.programs) {
            Song song = newSong(EditorState{});
            applyImport(song, songFromProgram(p.lines));
        }
    }
    // Its two lines of 62 triplets each queue whole (248 bytes), every note 256 ticks long,
    // the first a tick after the object's turn.
    const Result<ProgramListing> triplets = listWorldMusic(test::tripletsWorld().bytes);
    ASSERT_TRUE(triplets.ok());
    ASSERT_EQ(triplets->programs.size(), 1u);
    EXPECT_EQ(triplets->programs[0].dropped, 0);
    EXPECT_NEAR(triplets->programs[0].seconds, (1 + 2 * 62 * 256) / music::kTicksPerSecond, 1e-6);
    EXPECT_FALSE(listWorldMusic(Bytes{1, 2, 3}).ok());
    EXPECT_FALSE(listBoardMusic(Bytes{0xFF, 0x7F, 0}).ok());
}

TEST(ZztImport, BoardFileListsItsObject) {
    zzt::Board board;
    // Element 0 of a board is the player, so the object under test has to be element 1.
    board.elements.resize(2);
    board.elements[0] = {};
    board.elements[0].x = 1;
    board.elements[0].y = 1;
    board.setTile(1, 1, {zzt::element::Player, 0x1F});
    board.elements[1].x = 5;
    board.elements[1].y = 6;
    board.elements[1].cycle = 3;
    board.elements[1].program = "@tune\r#play cde\r#restart\r";
    // The length is a field of its own and has to agree with the text: 6, 10 and 9 characters with
    // their line ends make 25.
    board.elements[1].programLength = static_cast<std::int16_t>(board.elements[1].program.size());
    // The tile says what kind of thing stands there, so it needs the same position as the element
    // that holds the program.
    board.setTile(5, 6, {zzt::element::Object, 0x0F});
    const Result<ProgramListing> read = listBoardMusic(zzt::encodeBoardFile(board));
    ASSERT_TRUE(read.ok()) << read.message();
    const ProgramListing &l = *read;
    ASSERT_EQ(l.programs.size(), 1u);
    EXPECT_EQ(l.programs[0].name, "tune");
    EXPECT_EQ(positionText(l.programs[0]), "5,6");
    // The \r after #restart ends the third line and does not start an empty fourth one.
    EXPECT_EQ(l.programs[0].lines, (Lines{"@tune", "#play cde", "#restart"}));
    // Three notes at the default length of one tick, about 55 ms, make 0.165 seconds, so 0.1
    // leaves some room.
    EXPECT_GT(l.programs[0].seconds, 0.1);

    const ImportedSong s = songFromProgram(l.programs[0].lines);
    EXPECT_EQ(s.lines, Lines{"#play cde"});
    EXPECT_EQ(s.musicLoop, kTrue);
}

// A program on an object of another cycle than a song's is timed, listed and imported as
// its world plays it: the song starts with a #cycle line where the cycle differs.
TEST(ZztImport, ObjectsOfAnyCycleKeepTheirTiming) {
    const Result<ProgramListing> read = listWorldMusic(testWorld("HARBOUR.ZZT"));
    ASSERT_TRUE(read.ok()) << read.message();
    std::vector<MusicProgram> programs = read->programs;
    // A made object of each cycle that matters, one whose program sets its own cycle first.
    for (const auto &[cycle, program] :
         std::vector<std::pair<int, Lines>>{{1, {"@fast", "#play cdefgab", "/i", "#play ccc", "#end"}},
                                            {9, {"@slow", "#play cdefgab", "/i", "#play ccc", "#end"}},
                                            {1, {"@own", "#cycle 2", "#play cdefgab", "/i", "#play ccc", "#end"}}}) {
        zzt::Board b;
        b.elements.resize(2);
        b.elements[0].x = 30;
        b.elements[0].y = 12;
        b.setTile(30, 12, {zzt::element::Player, 0x1F});
        b.elements[1].x = 10;
        b.elements[1].y = 5;
        b.elements[1].cycle = static_cast<std::int16_t>(cycle);
        for (const std::string &line : program) b.elements[1].program += line + "\r";
        b.elements[1].programLength = static_cast<std::int16_t>(b.elements[1].program.size());
        b.setTile(10, 5, {zzt::element::Object, 0x0F});
        const Result<ProgramListing> made = listWorldMusic(zzt::encodeWorld("MADE", {b}));
        ASSERT_TRUE(made.ok() && made->programs.size() == 1u);
        EXPECT_EQ(made->programs[0].cycle, cycle);
        programs.push_back(made->programs[0]);
    }
    int others = 0;
    test::FakeSound sound;
    for (const MusicProgram &p : programs) {
        SCOPED_TRACE("program " + std::to_string(p.number) + " @" + p.name + " cycle " + std::to_string(p.cycle));
        music::SimOptions inWorld;
        inWorld.cycle = p.cycle;
        const music::SongAnalysis played = music::analyzeSong(p.lines, inWorld);
        EXPECT_DOUBLE_EQ(p.seconds, music::tickToSeconds(played.endTick));
        const ImportedSong imported = songFromProgram(p.lines, p.cycle);
        const bool setsItself = p.lines.size() > 1 && music::cycleValue(p.lines[1]) > 0;
        const bool cycleLine = p.cycle != 3 && p.cycle > 0 && !setsItself;
        others += cycleLine;
        EXPECT_EQ(imported.cycleLine, cycleLine ? p.cycle : 0);
        if (cycleLine) {
            ASSERT_FALSE(imported.lines.empty());
            EXPECT_EQ(imported.lines.front(), "#cycle " + std::to_string(p.cycle));
            ASSERT_FALSE(imported.notes().empty());
            EXPECT_NE(imported.notes().front().find("#cycle " + std::to_string(p.cycle)), std::string::npos);
        }
        // The song, timed as the composer times it, plays as the world did.
        Editor editor(sound, AppPaths("/nonexistent"));
        Song song = editor.newSong();
        applyImport(song, imported);
        const Lines exported = textLines(objectProgram(song, editor.state.objectName, ProgramForm::Text));
        const music::SongAnalysis composed = music::analyzeSong(exported);
        EXPECT_EQ(composed.endTick, played.endTick);
        EXPECT_EQ(composed.notes.size(), played.notes.size());
    }
    EXPECT_GE(others, 2);
}
