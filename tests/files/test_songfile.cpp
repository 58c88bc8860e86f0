#include "files/songfile.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cbx;
using namespace cbx::test;
using namespace cbx::songfile;

namespace {

// The numbers have easily seen encodings: 2 becomes 02 00, 4 becomes 04 00 and -1 becomes FF FF.
Song songOf(std::vector<std::string> lines, std::string current = "#PLAY cde") {
    Song s;
    s.title = "Tune";
    s.author = "Me";
    s.lines = std::move(lines);
    s.currentLine = std::move(current);
    s.spareOctave = 2;
    s.lineOctave = 4;
    s.musicLoop = -1;
    return s;
}

// Builds the expected bytes of a stored text: a 16-bit count, low byte first, then the characters.
// "Tune" gives 04 00 and four letters, 6 bytes in all; "A" gives 01 00 41 00, padded to 4.
Bytes counted(std::string_view text) {
    Bytes b(std::max<std::size_t>(4, 2 + text.size()), 0); // short texts: the count's upper half
    ByteWriter w(b, 0);
    w.u16(static_cast<std::uint16_t>(text.size()));
    w.text(text);
    return b;
}

} // namespace

TEST(SongFile, FixedFieldsAtTheirOffsets) {
    Bytes file;
    encodeSong(songOf({"@Music", "#PLAY abc", "/i/i"}), file);
    EXPECT_EQ(slice(file, 0, 6), counted("Tune"));
    EXPECT_EQ(slice(file, 32, 4), counted("Me"));
    EXPECT_EQ(slice(file, 69, 2), (Bytes{3, 0}));
    EXPECT_EQ(slice(file, 74, 2), (Bytes{2, 0}));
    EXPECT_EQ(slice(file, 79, 2), (Bytes{4, 0}));
    EXPECT_EQ(slice(file, 84, 2), (Bytes{0xFF, 0xFF}));
    // Gaps stay zero in a fresh file.
    for (std::size_t at : {6u, 31u, 36u, 68u, 71u, 73u, 76u, 78u, 81u, 83u, 86u, 120u, 188u})
        EXPECT_EQ(file[at], 0) << at;
}

// The current line starts at 189 + 50 * max(n, 1) for n lines. Three lines fill the slots at 189
// and 239, leave 289 empty and put the current line at 339; none and one both give 239.
TEST(SongFile, SlotsByLineCount) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::size_t> lineSlots; // offsets of code lines 1..n-1
        std::size_t currentAt;
        std::vector<std::size_t> unwritten; // slot offsets that stay zero
    };
    const Case cases[] = {
        {{}, {}, 239, {189}},
        {{"@Music"}, {}, 239, {189}},
        {{"@Music", "#PLAY cxx", "/i/i/i"}, {189, 239}, 339, {289}},
    };
    for (const Case &c : cases) {
        Bytes file;
        encodeSong(songOf(c.lines), file);
        SCOPED_TRACE(c.lines.size());
        EXPECT_EQ(slice(file, 69, 2), (Bytes{static_cast<std::uint8_t>(c.lines.size()), 0}));
        for (std::size_t k = 0; k < c.lineSlots.size(); ++k)
            EXPECT_EQ(slice(file, c.lineSlots[k], 2 + c.lines[k + 1].size()), counted(c.lines[k + 1]));
        EXPECT_EQ(slice(file, c.currentAt, 11), counted("#PLAY cde"));
        // The file ends with the current line's last character: 2 count bytes and the 9 of "#PLAY
        // cde", so three lines make 350 bytes.
        EXPECT_EQ(file.size(), c.currentAt + 2 + 9);
        for (std::size_t at : c.unwritten)
            for (std::size_t i = at; i < at + kSlotSize; ++i) ASSERT_EQ(file[i], 0) << i;
        // Line 0 is nowhere in the file.
        if (!c.lines.empty()) {
            const std::string all(file.begin(), file.end());
            EXPECT_EQ(all.find("@Music"), std::string::npos);
        }
    }
}

TEST(SongFile, ShortTitles) {
    for (auto [title, expected] :
         {std::pair<std::string, Bytes>{"", {0, 0, 0, 0}}, std::pair<std::string, Bytes>{"A", {1, 0, 0x41, 0}}}) {
        Song s = songOf({"@Music"});
        s.title = title;
        s.author = title;
        Bytes file(400, 0x55); // the upper half is written even over old bytes
        encodeSong(s, file);
        EXPECT_EQ(slice(file, 0, 4), expected);
        EXPECT_EQ(slice(file, 32, 4), expected);
        // Four bytes are written for a text of none or one character, and the fifth keeps its old
        // value.
        EXPECT_EQ(file[4], 0x55);
    }
}

// Writing over a longer file changes only the bytes the song uses. The current line takes 239 to
// 247, so 248 is the first byte after it; the other offsets lie in the gaps between fields and in
// the unused slot.
TEST(SongFile, ShortSongOverLongFileKeepsLengthAndTail) {
    TempDir dir;
    const auto path = dir / "song.cbx";
    const Bytes before(1000, 0xAA);
    save(path, before);
    const Song s = songOf({"@Music"}, "#PLAY c");
    ASSERT_TRUE(writeSongFile(path, s).ok());
    const Bytes after = load(path);
    ASSERT_EQ(after.size(), 1000u);
    for (std::size_t at : {71u, 73u, 76u, 81u, 86u, 188u, 189u, 238u, 248u, 999u}) EXPECT_EQ(after[at], 0xAA) << at;
    EXPECT_EQ(slice(after, 239, 9), counted("#PLAY c"));

    auto back = readSongFile(path, "@Other");
    ASSERT_TRUE(back) << back.message();
    // The 752 old bytes after the current line do not make the song incomplete.
    EXPECT_TRUE(back->complete()) << back->problem;
    EXPECT_EQ(back->song.lines, std::vector<std::string>{"@Other"});
    EXPECT_EQ(back->song.currentLine, "#PLAY c");
    EXPECT_EQ(back->song.title, "Tune");
}

TEST(SongFile, RoundTripRebuildsLineZero) {
    // The first text is lost on purpose: decoding puts "@Music" in its place.
    Song s = songOf({"whatever", "#PLAY +c-d", "/i", "#PLAY x"}, "#PLAY tc");
    s.musicLoop = 7; // any value comes back as it was
    Bytes file;
    encodeSong(s, file);
    const auto r = decodeSong(file, "@Music");
    ASSERT_TRUE(r.complete()) << r.problem;
    EXPECT_EQ(r.song.lines, (std::vector<std::string>{"@Music", "#PLAY +c-d", "/i", "#PLAY x"}));
    EXPECT_EQ(r.song.currentLine, "#PLAY tc");
    EXPECT_EQ(r.song.title, "Tune");
    EXPECT_EQ(r.song.author, "Me");
    EXPECT_EQ(r.song.spareOctave, 2);
    EXPECT_EQ(r.song.lineOctave, 4);
    EXPECT_EQ(r.song.musicLoop, 7);
    EXPECT_EQ(r.linesRead, 3);
}

TEST(SongFile, LineOctaveOutsideThePianoComesBackAsThree) {
    // 0 and 6 are the values just outside the kept range of 1 to 5. The replacement is silent: the
    // song still counts as complete.
    for (std::int16_t stored : {std::int16_t{0}, std::int16_t{6}, std::int16_t{-1}, std::int16_t{30000}}) {
        Song s = songOf({"@Music"});
        s.lineOctave = stored;
        Bytes file;
        encodeSong(s, file);
        const auto r = decodeSong(file, "@Music");
        EXPECT_TRUE(r.complete()) << stored;
        EXPECT_EQ(r.song.lineOctave, 3) << stored;
    }
    for (std::int16_t stored : {std::int16_t{1}, std::int16_t{5}}) {
        Song s = songOf({"@Music"});
        s.lineOctave = stored;
        Bytes file;
        encodeSong(s, file);
        EXPECT_EQ(decodeSong(file, "@Music").song.lineOctave, stored);
    }
}

TEST(SongFile, TextsThatDoNotFitAreRefusedAndTheFileStays) {
    struct Case {
        const char *what;
        Song song;
        SongRoomProblem::Field field;
        std::size_t length, room;
        const char *mentions;
    };
    // Starts from a song that fits and makes one change, so each case has a single text that is
    // too long.
    auto with = [](auto change) {
        Song s = songOf({"@Music", "#PLAY c", "/i"});
        change(s);
        return s;
    };
    using F = SongRoomProblem::Field;
    const Case cases[] = {
        {"title", with([](Song &s) { s.title = std::string(31, 't'); }), F::Title, 31, 30, "title is 31"},
        {"author", with([](Song &s) { s.author = std::string(36, 'a'); }), F::Author, 36, 35, "room for 35"},
        {"line", with([](Song &s) { s.lines[1] = "#PLAY " + std::string(45, 'c'); }), F::Line, 51, 48, "Code line 2"},
        {"last line", with([](Song &s) { s.lines[2] = std::string(49, 'i'); }), F::Line, 49, 48, "room for 48"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto problem = findRoomProblem(c.song);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->length, c.length);
        EXPECT_EQ(problem->room, c.room);

        const auto existing = dir / "old.cbx";
        const Bytes before(300, 0x11);
        save(existing, before);
        auto r = writeSongFile(existing, c.song);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.message().find(c.mentions), std::string::npos) << r.message();
        EXPECT_EQ(load(existing), before);

        const auto fresh = dir / "new.cbx";
        // The refusal comes before the file is created, so not even an empty one is left behind.
        EXPECT_FALSE(writeSongFile(fresh, c.song).ok());
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
}

TEST(SongFile, TextsAtTheirRoomFitExactly) {
    // The current line comes after the last slot, so it has nothing behind it to run into.
    Song s = songOf({"@Music", std::string(48, 'c')}, std::string(200, 'x')); // current line: no room limit
    s.title = std::string(30, 't');
    s.author = std::string(35, 'a');
    EXPECT_FALSE(findRoomProblem(s));
    Bytes file;
    encodeSong(s, file);
    const auto r = decodeSong(file, "@Music");
    ASSERT_TRUE(r.complete()) << r.problem;
    EXPECT_EQ(r.song.title, s.title);
    EXPECT_EQ(r.song.author, s.author);
    EXPECT_EQ(r.song.lines, s.lines);
    EXPECT_EQ(r.song.currentLine, s.currentLine);
}

TEST(SongFile, DamagedFilesStopWhereTheyBreak) {
    Bytes good;
    encodeSong(songOf({"@Music", "#PLAY a", "#PLAY b", "#PLAY c"}), good); // current line at 389
    // Overwrites two bytes in a copy of the good file without changing its length.
    auto patched = [&](std::size_t at, std::int16_t v) {
        Bytes b = good;
        ByteWriter(b, at).i16(v);
        return b;
    };
    auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    struct Case {
        const char *what;
        Bytes file;
        // The last part that was read whole; everything from the next part on is missing from the
        // result.
        SongPart restored;
        int linesRead;
    };
    const Case cases[] = {
        {"empty file", {}, SongPart::Nothing, 0},
        {"one byte", {4}, SongPart::Nothing, 0},
        {"negative title length", patched(0, -1), SongPart::Nothing, 0},
        {"title past the end", cut(5), SongPart::Nothing, 0},
        {"ends in the author", cut(35), SongPart::Title, 0},
        {"negative author length", patched(32, -300), SongPart::Title, 0},
        {"ends before the loop flag", cut(85), SongPart::Author, 0},
        {"negative line count", patched(69, -2), SongPart::Fields, 0},
        // Reads every slot the file holds (the unwritten one and the current line too), then stops.
        {"line count past the slots", patched(69, 30000), SongPart::Fields, 5},
        {"negative line length", patched(239, -5), SongPart::Fields, 1},
        {"line past the end", cut(245), SongPart::Fields, 1},
        {"current line missing", cut(389), SongPart::Lines, 3},
        {"overlong current line", patched(389, 32000), SongPart::Lines, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = decodeSong(c.file, "@Music");
        EXPECT_EQ(r.restored, c.restored);
        EXPECT_EQ(r.linesRead, c.linesRead);
        // The name line is there even when nothing could be read, and the lines read before the
        // break are kept.
        EXPECT_EQ(static_cast<int>(r.song.lines.size()), 1 + c.linesRead);
        EXPECT_FALSE(r.complete());
        EXPECT_FALSE(r.problem.empty());
    }
    EXPECT_TRUE(decodeSong(good, "@Music").complete());
}

TEST(SongFile, UnreadableAndUnwritablePathsSayWhy) {
    TempDir dir;
    const auto missing = readSongFile(dir / "missing.cbx", "@Music");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message().find("missing.cbx"), std::string::npos) << missing.message();

    const Song fits = songOf({"@Music"});
    const auto r = writeSongFile(dir / "no-such-folder" / "song.cbx", fits);
    EXPECT_FALSE(r.ok());
    // The song fits, so the failure above comes from the missing folder and not from the room
    // check.
    EXPECT_FALSE(findRoomProblem(fits));
    EXPECT_NE(r.message().find("song.cbx"), std::string::npos) << r.message();
}
