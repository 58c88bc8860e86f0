/*
 * Checks the path from a song to an exported file: a Song is turned into program text, and that
 * text is either written as a plain text file or appended to a board template. The helpers build
 * the song from fixed names, and read finished boards back through the board reader so that byte
 * checks and parsed checks back each other up. The template's layout is pinned first, because the
 * board tests rely on its offsets. Refusal cases then check both the message and what is left on
 * disk. Each test that writes uses its own temporary folder.
 */
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "editor/editorstate.h"
#include "testutil.h"
#include "zzt/board.h"
#include "zzt/music/simulator.h"

#include <gtest/gtest.h>

using namespace cbx;
using namespace cbx::test;

namespace {

// The names and loop a song is exported with.
struct Names {
    std::string objectName, songTitle, songAuthor;
    // Decides the closing line: -1 gives "#restart", 0 gives "#end", and the positive values tried
    // here (1 and 5) add no closing line.
    std::int16_t musicLoop = 0;
};

Names stateOf(std::int16_t loop) {
    Names s;
    s.objectName = "Music";
    s.songTitle = "(Untitled)";
    s.songAuthor = "Unknown";
    s.musicLoop = loop;
    return s;
}

// The program of a song of `lines` and `current` with the state's names and loop.
std::string programOf(const Names &s, std::vector<std::string> lines, std::string current, ProgramForm form) {
    // The parameters are taken by value, so moving them into the song leaves a caller's list
    // intact for the next case in its loop.
    Song song;
    song.title = s.songTitle;
    song.author = s.songAuthor;
    song.lines = std::move(lines);
    song.currentLine = std::move(current);
    song.musicLoop = s.musicLoop;
    return objectProgram(song, s.objectName, form);
}

// CBX_APP_DIR has to be defined by the build as the folder holding cbx.dat, so the tests run
// against the real template.
std::filesystem::path templatePath() { return std::filesystem::path(CBX_APP_DIR) / "cbx.dat"; }

// Reads an exported board with our own board reader and checks it is one whole board.
zzt::Board readBack(const Bytes &file) {
    // A failed read is reported but does not stop the calling test; it gets an empty board, so
    // callers must check the element count before using an element.
    auto back = zzt::readBoardFile(file);
    EXPECT_TRUE(back) << back.message();
    if (!back) return {};
    // The size word does not count its own two bytes: a 363-byte file stores 361.
    EXPECT_EQ(back->sizeWord, file.size() - 2);
    EXPECT_EQ(back->bytesAfterSizeWord, file.size() - 2);
    return back->board;
}

} // namespace

TEST(ObjectProgram, Forms) {
    const std::vector<std::string> list = {"@Music", "#PLAY cde", "/i/i/i/i"};
    struct Case {
        std::int16_t loop;
        ProgramForm form;
        std::string expected;
    };
    // Both forms share one order: object name, title, author, the list from its second entry, the
    // current line, then the loop's closing line. Text ends lines with CR LF, Board with CR alone.
    const Case cases[] = {
        {-1, ProgramForm::Text,
         "@Music\r\n'(Untitled)\r\n'By Unknown\r\n#PLAY cde\r\n/i/i/i/i\r\n#PLAY fg\r\n#restart\r\n"},
        {0, ProgramForm::Text, "@Music\r\n'(Untitled)\r\n'By Unknown\r\n#PLAY cde\r\n/i/i/i/i\r\n#PLAY fg\r\n#end\r\n"},
        {5, ProgramForm::Text, "@Music\r\n'(Untitled)\r\n'By Unknown\r\n#PLAY cde\r\n/i/i/i/i\r\n#PLAY fg\r\n"},
        {-1, ProgramForm::Board, "@Music\r'(Untitled)\r'By Unknown\r#PLAY cde\r/i/i/i/i\r#PLAY fg\r#restart\r"},
        {0, ProgramForm::Board, "@Music\r'(Untitled)\r'By Unknown\r#PLAY cde\r/i/i/i/i\r#PLAY fg\r#end\r"},
        {1, ProgramForm::Board, "@Music\r'(Untitled)\r'By Unknown\r#PLAY cde\r/i/i/i/i\r#PLAY fg\r"},
    };
    for (const Case &c : cases) EXPECT_EQ(programOf(stateOf(c.loop), list, "#PLAY fg", c.form), c.expected);
    // A current line with no notes adds nothing to the text.
    for (const char *empty : {"#PLAY ", "#play  ", ""})
        EXPECT_EQ(programOf(stateOf(0), list, empty, ProgramForm::Text),
                  "@Music\r\n'(Untitled)\r\n'By Unknown\r\n#PLAY cde\r\n/i/i/i/i\r\n#end\r\n")
            << empty;
}

TEST(ObjectProgram, LineZeroIsNeverUsedAndEmptyFieldsStay) {
    Names s = stateOf(0);
    s.objectName = s.songTitle = s.songAuthor = "";
    // "#PLAY a" sits at index 0 and must vanish, while the blank name, title and author still
    // produce their lines.
    EXPECT_EQ(programOf(s, {"#PLAY a", "#PLAY b"}, "#PLAY ", ProgramForm::Text),
              "@\r\n'\r\n'By \r\n#PLAY b\r\n#end\r\n");
    // In the board form the noteless "#PLAY " is kept, unlike in the text form above.
    EXPECT_EQ(programOf(s, {}, "#PLAY ", ProgramForm::Board), "@\r'\r'By \r#PLAY \r#end\r");
}

TEST(TextExport, SixLinesReplaceALongerFile) {
    TempDir dir;
    const auto path = dir / "song.txt";
    // The old content is longer than the new text, so a write without truncation would leave a
    // tail of z's.
    save(path, Bytes(500, 'z'));
    ASSERT_TRUE(
        writeTextFile(path, programOf(stateOf(-1), {"@Music", "#PLAY c", "/i/i/i/i"}, "#PLAY ", ProgramForm::Text)));
    EXPECT_EQ(load(path), bytesOf("@Music\r\n'(Untitled)\r\n'By Unknown\r\n#PLAY c\r\n/i/i/i/i\r\n#restart\r\n"));
    // The folder "nowhere" does not exist, so the file cannot be created, and the message must
    // name it.
    const Status refused = writeTextFile(dir / "nowhere" / "x.txt", "a");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message().find("x.txt"), std::string::npos) << refused.message();
}

TEST(BoardTemplate, IsTheBoardTheExportNeeds) {
    // The program goes right after byte 362, which works because the music object is the last
    // thing in the template and its program is empty.
    const Bytes file = load(templatePath());
    ASSERT_EQ(file.size(), 363u);
    EXPECT_EQ(ByteReader(file, 0).u16(), 361);
    EXPECT_EQ(ByteReader(file, 353).u16(), 0); // the music object's program length
    for (std::size_t i = 355; i < 363; ++i) EXPECT_EQ(file[i], 0) << i;

    const zzt::Board b = readBack(file);
    EXPECT_EQ(zzt::countRuns(b), 52);
    // Fatal on purpose: the lines below index the list and call back() on it.
    ASSERT_EQ(b.elements.size(), 2u);
    EXPECT_NE(b.name.find("Cantobox"), std::string::npos);

    const zzt::StatusElement &player = b.elements[0];
    EXPECT_EQ(b.tileAt(player.x, player.y).element, zzt::element::Player);
    EXPECT_EQ(b.info.reentryX, player.x);
    EXPECT_EQ(b.info.reentryY, player.y);

    const zzt::StatusElement &music = b.elements.back();
    const zzt::Tile tile = b.tileAt(music.x, music.y);
    EXPECT_EQ(tile.element, zzt::element::Object);
    // The low four bits hold the foreground and the high four the background, so 0x0E would pass
    // both checks and 0x1E would fail the second.
    EXPECT_GE(tile.colour & 0x0F, 8) << "a bright colour";
    EXPECT_EQ(tile.colour & 0xF0, 0) << "on black";
    EXPECT_EQ(music.p1, 14) << "shows a note";
    EXPECT_EQ(music.p2, 0) << "unlocked";
    EXPECT_GT(music.cycle, 0);
    // The previewer times the object by its place in the list and its cycle.
    EXPECT_EQ(static_cast<int>(b.elements.size()) - 1, cbx::music::kTemplateElementIndex);
    // If the template's cycle changes, the simulator's default must change with it, or previews
    // will run at a different speed from the exported board.
    EXPECT_EQ(music.cycle, cbx::music::SimOptions{}.cycle);
    EXPECT_EQ(music.instructionPosition, 0);
    EXPECT_EQ(music.programLength, 0);
    EXPECT_EQ(music.follower, -1);
    EXPECT_EQ(music.leader, -1);
    // Only the player and the object stand on status tiles.
    int statusTiles = 0;
    for (const zzt::Tile &t : b.tiles)
        statusTiles += t.element == zzt::element::Player || t.element == zzt::element::Object;
    EXPECT_EQ(statusTiles, 2);
}

TEST(BoardExport, SmallestSongIs410Bytes) {
    TempDir dir;
    const auto path = dir / "song.brd";
    save(path, Bytes(2000, 0x77)); // replaced completely
    const std::string t = programOf(stateOf(-1), {"@Music"}, "#PLAY ", ProgramForm::Board);
    // 7 + 12 + 12 + 7 + 9 bytes: name, title, author, the empty "#PLAY " and "#restart", each with
    // its CR.
    ASSERT_EQ(t.size(), 47u);
    const auto r = writeBoardFile(templatePath(), path, t);
    ASSERT_TRUE(r.ok()) << r.message();
    const Bytes file = load(path);
    const Bytes templ = load(templatePath());
    ASSERT_EQ(file.size(), 410u);
    // 410 - 2 = 408 = 0x0198, stored low byte first.
    EXPECT_EQ(slice(file, 0, 2), (Bytes{0x98, 0x01}));
    EXPECT_EQ(slice(file, 353, 2), (Bytes{0x2F, 0x00}));
    // Apart from the size word and the program length, the template's bytes must pass through
    // unchanged.
    EXPECT_EQ(slice(file, 2, 351), slice(templ, 2, 351));
    EXPECT_EQ(slice(file, 355, 8), slice(templ, 355, 8));
    EXPECT_EQ(slice(file, 363, 47), bytesOf(t));
    for (std::size_t i = 363; i < file.size(); ++i) EXPECT_NE(file[i], '\n');

    const zzt::Board b = readBack(file);
    ASSERT_EQ(b.elements.size(), 2u);
    EXPECT_EQ(*zzt::programOf(b, 1), t);
}

TEST(BoardExport, ProgramsUpToZztsLimitReadBack) {
    TempDir dir;
    for (std::size_t length : {1u, 300u, 19639u}) {
        SCOPED_TRACE(length);
        std::string t;
        while (t.size() < length) t += "#PLAY cdefgab\r";
        // Cuts the repeated 14-byte line to fit and ends it with a CR. For 300, 22 copies make 308
        // bytes, cut to 299 plus the CR; for 1, only the CR remains.
        t.resize(length - 1);
        t += '\r';
        const auto path = dir / "big.brd";
        ASSERT_TRUE(writeBoardFile(templatePath(), path, t).ok());
        const Bytes file = load(path);
        EXPECT_EQ(file.size(), 363 + length);
        // At the limit this is 361 + 19639 = 20000.
        EXPECT_EQ(ByteReader(file, 0).u16(), 361 + length);
        EXPECT_EQ(ByteReader(file, 353).u16(), length);
        const zzt::Board b = readBack(file);
        ASSERT_EQ(b.elements.size(), 2u);
        EXPECT_EQ(b.elements.back().program, t);
    }
}

TEST(BoardExport, OverTheLimitNothingIsWritten) {
    TempDir dir;
    // One byte over the longest program accepted above.
    const std::string t(19640, 'c');
    const auto fresh = dir / "new.brd";
    auto r = writeBoardFile(templatePath(), fresh, t);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find("19,640"), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("19,639"), std::string::npos) << r.message();
    EXPECT_FALSE(std::filesystem::exists(fresh));

    const auto old = dir / "old.brd";
    // A refused export must also leave an existing file as it was, so the length has to be checked
    // before the target is opened for writing.
    save(old, Bytes(50, 1));
    EXPECT_FALSE(writeBoardFile(templatePath(), old, t).ok());
    EXPECT_EQ(load(old), Bytes(50, 1));
}

TEST(BoardExport, BadTemplatesAreRefused) {
    TempDir dir;
    save(dir / "short.dat", Bytes(100, 0));
    struct Case {
        const char *templ;
        const char *mentions;
    };
    // One template cannot be opened and the other is too short; each message must say which
    // problem it met.
    for (const Case &c : {Case{"missing.dat", "missing.dat"}, Case{"short.dat", "100 bytes"}}) {
        const auto target = dir / "song.brd";
        auto r = writeBoardFile(dir / c.templ, target, "@Music\r");
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message().find("19,639"), std::string::npos) << r.message(); // not refused for its length
        EXPECT_NE(r.message().find(c.mentions), std::string::npos) << r.message();
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

TEST(BoardExport, TheTemplateItselfIsNeverTheTarget) {
    TempDir dir;
    const Bytes templ = load(templatePath());
    save(dir / "cbx.dat", templ);
    // The extra "." makes the two paths differ as text while naming the same file, so comparing
    // the strings alone would not catch it.
    auto r = writeBoardFile(dir / "cbx.dat", dir / "." / "cbx.dat", "@Music\r");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find("template"), std::string::npos) << r.message();
    EXPECT_EQ(load(dir / "cbx.dat"), templ);
}
