// A song put into real worlds: a new object on an empty tile, a replaced program, and the
// refusals (a taken tile, a missing board, a damaged world, ZZT's limits), each leaving the
// world as it was; every other board and the header byte for byte; the object plays as the
// song does.

#include "tools/worlddump.h"
#include "game/put.h"
#include "zzt/boardlayout.h"
#include "zzt/music/analysis.h"
#include "zzt/world.h"
#include "fixtures.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace cbx;
namespace fs = std::filesystem;
using cbx::test::fixture;
using Lines = std::vector<std::string>;

namespace {
// Lines end in a bare CR, as in a ZZT program. The first one, "@Music\r", is the name line, which
// a replaced object does not take over. The closing "#end\r" is cut to "#en\r" further down to get
// a song one byte shorter.
const std::string kSong = "@Music\r'A tune\r'By Me\r#PLAY icdefg\r/i/i/i\r#PLAY q+c-x\r/i\r#PLAY \r#end\r";
// Three different values, so that a mix-up of character, colour and cycle would show in the
// checks.
const ObjectLook kLook{2, 0x0E, 3};

// A song reduced to what is heard: start tick, length and note of each analyzed note. Two programs
// with different names or remarks compare equal as long as they play alike.
std::vector<std::tuple<std::int64_t, int, int>> sounds(const std::string &program) {
    std::vector<std::tuple<std::int64_t, int, int>> out;
    for (const auto &n : music::analyzeSong(programLines(program)).notes) out.emplace_back(n.tick, n.ticks, n.note);
    return out;
}

// The bytes of board `index` (size word included).
Bytes boardBytes(const Bytes &file, const zzt::World &w, int index) {
    // Matched by the board's own index, not by its place in the list. The size word takes 2 bytes
    // and does not count itself: at offset 512 with a size word of 100 the copy runs from 512 up
    // to 614, 102 bytes.
    for (const auto &wb : w.boards)
        if (wb.index == index)
            return Bytes(file.begin() + static_cast<std::ptrdiff_t>(wb.offset),
                         file.begin() + static_cast<std::ptrdiff_t>(wb.offset + 2 + wb.sizeWord));
    // No such board gives empty bytes, which equal no real board, as that has at least its size
    // word.
    return {};
}

// The first empty tile of a board with no status element on it.
std::pair<int, int> emptyTile(const zzt::Board &b) {
    // Tiles count from 1, and the scan goes along each row from the top, so the same world gives
    // the same tile on each run.
    for (int y = 1; y <= zzt::kBoardHeight; ++y)
        for (int x = 1; x <= zzt::kBoardWidth; ++x) {
            // An empty tile is not enough: a status element can stand on one, and an object put
            // there would share its place.
            bool standing = false;
            for (const auto &e : b.elements) standing |= e.x == x && e.y == y;
            if (b.tileAt(x, y).element == zzt::element::Empty && !standing) return {x, y};
        }
    // 0,0 lies outside the tiles and so means "none"; the caller checks x > 0 before it uses the
    // pair.
    return {0, 0};
}

// Binary mode keeps CR and control bytes as they are. A file that cannot be opened reads as empty,
// so a missing backup fails the comparison with the original.
Bytes slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(Put, IntoRealWorlds) {
    struct Case {
        const char *world;
        int board;
        int replace; // a music program number as --list gives it; 0: a new object
    };
    // In the replacing rows the board is -1 and serves just the trace text: the program's number
    // decides the board.
    const Case cases[] = {{"worlds/TOWN.ZZT", 1, 0},
                          {"worlds/DEMO.ZZT", 0, 0},
                          {"worlds/TUTORIAL.ZZT", 1, 0},
                          {"worlds/TOWN.ZZT", -1, 5},
                          {"worlds/TOWN.ZZT", -1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.world) + " board " + std::to_string(c.board) + " replace " +
                     std::to_string(c.replace));
        test::TempDir dir;
        const Bytes original = fixture(c.world);
        ASSERT_FALSE(original.empty());
        const fs::path path = dir / "WORLD.ZZT";
        // The stream is a temporary, closed at the end of this statement, so the whole world is on
        // disk before putSongIntoFile opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(original.data()), static_cast<std::streamsize>(original.size()));
        const auto before = zzt::readWorld(original);
        ASSERT_TRUE(before);
        PutSpot spot;
        std::string oldName;
        // Replacing starts from a program number and takes the whole spot from musicProgramSpot;
        // spot.replace is then an index into that board's elements.
        if (c.replace > 0) {
            auto found = musicProgramSpot(original, c.replace);
            ASSERT_TRUE(found) << found.message();
            spot = *found;
            for (const auto &wb : before->boards)
                if (wb.index == spot.board) oldName = wb.board.elements[static_cast<std::size_t>(spot.replace)].program;
            // Just the name line is kept, its CR included: "@Bard\r#PLAY c\r" gives "@Bard\r". A
            // program that does not begin with '@' has no name to keep and gives an empty string.
            oldName = oldName.front() == '@' ? oldName.substr(0, oldName.find('\r') + 1) : "";
        } else {
            // For a new object spot.replace stays at its default, and only the board and the tile
            // are filled in.
            spot.board = c.board;
            for (const auto &wb : before->boards)
                if (wb.index == c.board) std::tie(spot.x, spot.y) = emptyTile(wb.board);
            ASSERT_GT(spot.x, 0);
        }
        const auto done = putSongIntoFile(path, kSong, kLook, spot);
        ASSERT_TRUE(done) << done.message();
        EXPECT_EQ(slurp(backupPathOf(path)), original);
        const Bytes now = slurp(path);
        // The result carries the same bytes that went to disk, so either can be used for the
        // checks that follow.
        EXPECT_EQ(now, done->world);
        const auto after = zzt::readWorld(now);
        ASSERT_TRUE(after);
        // A world can be read and still list problems, so a successful read alone would not show
        // that the boards are whole.
        EXPECT_TRUE(after->problems.empty());
        ASSERT_EQ(after->boards.size(), before->boards.size());
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + 512, now.begin())) << "the header changed";
        for (const auto &wb : before->boards)
            if (wb.index != spot.board) {
                // Each side uses offsets from its own parse: the changed board may grow or shrink
                // and move the boards behind it, while their bytes must stay the same.
                EXPECT_EQ(boardBytes(now, *after, wb.index), boardBytes(original, *before, wb.index)) << wb.index;
            }
        // Board and object are pointers into `after`, which has to outlive them. The object is
        // looked up where the result says the song went.
        const zzt::Board *board = nullptr;
        for (const auto &wb : after->boards)
            if (wb.index == spot.board) board = &wb.board;
        ASSERT_NE(board, nullptr);
        const zzt::StatusElement *object = nullptr;
        for (const auto &e : board->elements)
            if (e.x == done->x && e.y == done->y) object = &e;
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(board->tileAt(object->x, object->y).element,
                  c.replace > 0 ? board->tileAt(object->x, object->y).element : zzt::element::Object);
        // A new object takes the song unchanged, name line included, and its look is split up:
        // character in p1, cycle in the element, colour in the tile below it.
        if (c.replace == 0) {
            EXPECT_EQ(object->program, kSong);
            EXPECT_EQ(object->p1, kLook.character);
            EXPECT_EQ(object->cycle, kLook.cycle);
            EXPECT_EQ(board->tileAt(object->x, object->y).colour, kLook.colour);
            EXPECT_EQ(static_cast<int>(board->elements.size()), done->elements);
        } else {
            // The object keeps its name line and takes the rest of the song's program.
            EXPECT_EQ(object->program, oldName + kSong.substr(kSong.find('\r') + 1));
            // The old position pointed into the old program; the new one has to run from its first
            // byte.
            EXPECT_EQ(object->instructionPosition, 0);
        }
        EXPECT_EQ(sounds(object->program), sounds(kSong));
        // Without this, two empty note lists would pass the comparison above.
        EXPECT_FALSE(sounds(kSong).empty());
    }
}

// Every refusal names what is wrong, and the world and its neighbours stay as they were.
TEST(Put, RefusalsLeaveTheWorldUntouched) {
    // A board one status element short of ZZT's most, and one a few bytes short of its limit.
    zzt::Board crowded;
    // The resize alone fills the board: 151 elements, the player among them, so one new object
    // makes the 152 of the refusal below.
    crowded.elements.resize(zzt::kMaxStatusElements);
    for (std::size_t i = 0; i < crowded.elements.size(); ++i) {
        // Sixty to a row: element 0 stands at 1,1, element 60 at 1,2 and the last, 150, at 31,3.
        // Tile 30,20 stays free, so the count is the only ground for refusal.
        crowded.elements[i].x = static_cast<std::uint8_t>(1 + i % 60);
        crowded.elements[i].y = static_cast<std::uint8_t>(1 + i / 60);
    }
    crowded.setTile(1, 1, {zzt::element::Player, 0x1F});
    zzt::Board full;
    full.elements.resize(2);
    full.elements[0].x = full.elements[0].y = 1;
    full.setTile(1, 1, {zzt::element::Player, 0x1F});
    full.elements[1].x = 2;
    full.elements[1].y = 1;
    full.setTile(2, 1, {zzt::element::Object, 0x0F});
    full.elements[1].program = "@big\r";
    full.elements[1].programLength = 5;
    // Measured, then padded so that the song comes to one byte over.
    const auto measured = putSong(zzt::encodeWorld("MADE", {full}), kSong, kLook, {0, 30, 20, -1});
    ASSERT_TRUE(measured) << measured.message();
    // The padding is limit - measured + 1. Had the measured board 700 bytes, 19,301 x's would
    // bring it with the song to 20,001.
    full.elements[1].program += std::string(zzt::kBoardDataLimit - measured->boardBytes + 1, 'x');
    // The length is kept beside the text and has to follow each change of it; below 20,000 it fits
    // the 16-bit field.
    full.elements[1].programLength = static_cast<std::int16_t>(full.elements[1].program.size());
    const Bytes made = zzt::encodeWorld("MADE", {crowded, full});

    struct Case {
        const char *name;
        Bytes world;
        PutSpot spot;
        const char *says;
    };
    // A spot reads board, x, y, replaced element, with -1 for a new object. Board 34 and column 61
    // are each the first value past the end, and each row has one thing wrong, so the message
    // shows which check spoke.
    const Case cases[] = {
        {"a taken tile",
         fixture("worlds/TOWN.ZZT"),
         {1, 2, 2, -1},
         "the tile 2,2 of board 1 is taken (breakable wall)"},
        {"a missing board", fixture("worlds/TOWN.ZZT"), {34, 30, 10, -1}, "has no board 34 (its boards are 0 to 33)"},
        {"off the board", fixture("worlds/TOWN.ZZT"), {1, 61, 10, -1}, "has no tile 61,10"},
        {"not a music program", fixture("worlds/TOWN.ZZT"), {1, 0, 0, 0}, "has no status element 0"},
        {"a damaged world", fixture("damaged/CR15.ZZT"), {0, 30, 10, -1}, "is damaged: board 1 cut short"},
        {"no world", Bytes{'h', 'i'}, {0, 30, 10, -1}, "is no ZZT world"},
        {"too many status elements",
         made,
         {0, 30, 20, -1},
         "board 0 would have 152 status elements, 1 over ZZT's most of 151"},
        {"a board over its limit",
         made,
         {1, 30, 20, -1},
         "board 1 would be 20,001 bytes, 1 over ZZT's limit of 20,000"},
    };
    for (const Case &c : cases) {
        test::TempDir dir;
        const fs::path path = dir / "WORLD.ZZT";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(c.world.data()), static_cast<std::streamsize>(c.world.size()));
        const auto done = putSongIntoFile(path, kSong, kLook, c.spot);
        ASSERT_FALSE(done) << c.name;
        // The path has to be in the message along with the reason, so a user with several worlds
        // knows which one was refused.
        EXPECT_NE(done.message().find(path.string() + ": "), std::string::npos) << c.name << ": " << done.message();
        EXPECT_NE(done.message().find(c.says), std::string::npos) << c.name << ": " << done.message();
        EXPECT_EQ(slurp(path), c.world) << c.name;
        // A refusal must come without a backup too, as nothing was replaced.
        EXPECT_FALSE(fs::exists(backupPathOf(path))) << c.name;
    }
    // One byte less fits.
    const auto fits = putSong(made, kSong.substr(0, kSong.size() - 2) + "\r", kLook, {1, 30, 20, -1});
    EXPECT_TRUE(fits) << fits.message();
    if (fits) {
        EXPECT_EQ(fits->boardBytes, 20000u);
    }
}

TEST(Put, TemplateLookAndTileLayer) {
    // Our own board template gives the new object its character, colour and cycle.
    zzt::Board t;
    // The player is element 0 and the object element 1, with different colours, so a look taken
    // from the wrong element would fail.
    t.elements.resize(2);
    t.elements[0].x = 30;
    t.elements[0].y = 12;
    t.setTile(30, 12, {zzt::element::Player, 0x1F});
    t.elements[1].x = 30;
    t.elements[1].y = 5;
    t.elements[1].p1 = 14;
    t.elements[1].cycle = 2;
    t.setTile(30, 5, {zzt::element::Object, 0x0D});
    const auto look = lookOfTemplate(zzt::encodeBoardFile(t));
    ASSERT_TRUE(look);
    EXPECT_EQ(look->character, 14);
    EXPECT_EQ(look->colour, 0x0D);
    EXPECT_EQ(look->cycle, 2);
    EXPECT_FALSE(lookOfTemplate(Bytes{1, 2, 3}));

    // The layout must agree with the encoder: the tile layer runs from byte 51 up to infoAt, both
    // elements are found, and the last one ends where the data ends. With one byte less the layout
    // is refused, not returned short.
    const Bytes data = zzt::encodeBoardData(t);
    const auto layout = zzt::layoutOf(data.data(), data.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(zzt::encodeTiles(t),
              Bytes(data.begin() + 51, data.begin() + static_cast<std::ptrdiff_t>(layout->infoAt)));
    EXPECT_EQ(layout->elementAt.size(), 2u);
    EXPECT_EQ(layout->elementsEnd, data.size());
    EXPECT_FALSE(zzt::layoutOf(data.data(), data.size() - 1));
}
